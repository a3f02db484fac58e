#pragma once
// Draws a sprite at its transform: position, rotation about z, scale (a parent's scale
// stretches it too) and the mirror of a 180° turn about y. Keeps its sprite until told otherwise.
// Sprites are shared assets: setting one from level data or an animation copies no pixels.

#include "platform/data/asset_ref.h"
#include "platform/core/color.h"
#include "platform/render/renderer.h"
#include "platform/render/sprite.h"

namespace hk {

class TypeRegistry;

class SpriteRenderer : public Renderer {
public:
    /// Level data: _sprite, _color, _flipX and the Renderer fields.
    static void RegisterType(TypeRegistry& r);

    SpriteRenderer() = default;
    explicit SpriteRenderer(Sprite sprite) { SetSprite(std::move(sprite)); }

    /// The sprite drawn; an empty one (nothing drawn) without a sprite.
    const Sprite& sprite() const;
    /// The shared sprite and the path it came from; empty without one or for a sprite made in code.
    const AssetRef<Sprite>& spriteAsset() const { return _sprite; }
    /// Copy-assigned, so an animation switching frames reuses the path's storage (no allocation).
    void SetSprite(const AssetRef<Sprite>& sprite) {
        if (!(_sprite == sprite)) _sprite = sprite;
    }
    /// A sprite made in code; stored once, shared after that.
    void SetSprite(Sprite sprite);
    const Color& color() const { return _color; }
    void SetColor(Color c) { _color = c; }
    /// Changes the alpha only; the RGB stays.
    void SetAlpha(float alpha) { _color.a = alpha; }
    /// Mirrors the sprite about its pivot.
    bool flipX() const { return _flipX; }
    void SetFlipX(bool flip) { _flipX = flip; }
    /// Size in world units as drawn, without the transform's scale.
    Vec2 size() const { return sprite().size(); }

    void Draw(RenderService& service, const Camera& camera) override;

private:
    AssetRef<Sprite> _sprite;  // may be empty
    Color _color = Color::White();
    bool _flipX = false;
};

}  // namespace hk
