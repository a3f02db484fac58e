#pragma once
// Draws a sprite at its transform: position, rotation about z, scale (a parent's scale
// stretches it too) and the mirror of a 180° turn about y. Keeps its sprite until told otherwise.

#include "platform/render/color.h"
#include "platform/render/renderer.h"
#include "platform/render/sprite.h"

namespace hk {

class SpriteRenderer : public Renderer {
public:
    SpriteRenderer() = default;
    explicit SpriteRenderer(Sprite sprite) : _sprite(std::move(sprite)) {}

    const Sprite& sprite() const { return _sprite; }
    void SetSprite(Sprite sprite) { _sprite = std::move(sprite); }
    const Color& color() const { return _color; }
    void SetColor(Color c) { _color = c; }
    /// Changes the alpha only; the RGB stays.
    void SetAlpha(float alpha) { _color.a = alpha; }
    /// Mirrors the sprite about its pivot.
    bool flipX() const { return _flipX; }
    void SetFlipX(bool flip) { _flipX = flip; }
    /// Size in world units as drawn, without the transform's scale.
    Vec2 size() const { return _sprite.size(); }

    void Draw(RenderService& service, const Camera& camera) override;

private:
    Sprite _sprite;
    Color _color = Color::White();
    bool _flipX = false;
};

}  // namespace hk
