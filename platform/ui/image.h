#pragma once
// A UI picture: a sprite stretched over its rectangle, or a plain colour without one.
// Images are what pointer hit tests find; one with raycastTarget off lets pointers through.

#include "platform/core/component.h"
#include "platform/data/asset_ref.h"
#include "platform/core/color.h"
#include "platform/render/sprite.h"

namespace hk {

class RenderService;
class TypeRegistry;

class Image : public Component {
public:
    /// Level data: _color, _sprite, _raycastTarget.
    static void RegisterType(TypeRegistry& r);

    Image() = default;
    explicit Image(Color color) : _color(color) {}

    const Color& color() const { return _color; }
    void SetColor(Color c) { _color = c; }
    /// Changes the alpha only; the RGB stays.
    void SetAlpha(float alpha) { _color.a = alpha; }
    /// Empty: a plain colour.
    const AssetRef<Sprite>& sprite() const { return _sprite; }
    void SetSprite(AssetRef<Sprite> sprite) { _sprite = std::move(sprite); }
    /// A sprite made in code; stored once, shared after that.
    void SetSprite(Sprite sprite) { _sprite = std::make_shared<Sprite>(std::move(sprite)); }
    bool raycastTarget() const { return _raycastTarget; }
    void SetRaycastTarget(bool on) { _raycastTarget = on; }

    /// Draws over the parallelogram given by three corners in output pixels.
    void DrawAt(RenderService& service, Vec2 bottomLeft, Vec2 bottomRight, Vec2 topLeft) const;

private:
    Color _color = Color::White();
    AssetRef<Sprite> _sprite;
    bool _raycastTarget = true;
};

}  // namespace hk
