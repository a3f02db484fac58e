/*
 * Lays the sprite out in local units around its pivot, drops it if a bounding circle is out of
 * view, then projects three corners to output pixels and passes them to the service's painter. A
 * material tints the colour, and its texture replaces the sprite's picture while the sprite still
 * sets the quad's size.
 */
#include "platform/render/sprite_renderer.h"

#include "platform/core/transform.h"
#include "platform/render/render_service.h"

#include <algorithm>

namespace hk {

const Sprite& SpriteRenderer::sprite() const {
    // Static, so the reference returned without a sprite stays valid after the call.
    static const Sprite kNone;
    return _sprite ? *_sprite : kNone;
}

void SpriteRenderer::SetSprite(Sprite sprite) { _sprite = std::make_shared<Sprite>(std::move(sprite)); }

void SpriteRenderer::Draw(RenderService& service, const Camera& camera) {
    if (!_sprite || _sprite->rect.w <= 0 || _sprite->rect.h <= 0) return;
    const Sprite& sprite = *_sprite;
    const Vec2 size = sprite.size();
    float x0 = -sprite.pivot.x * size.x, x1 = x0 + size.x;
    const float y0 = -sprite.pivot.y * size.y, y1 = y0 + size.y;
    // Local x 0 is the pivot, so negating both edges mirrors about it: -0.5..1.5 becomes
    // 0.5..-1.5, and x0 > x1 carries the flip to the painter.
    if (_flipX) {
        x0 = -x0;
        x1 = -x1;
    }
    const Mat4& m = transform().localToWorldMatrix();
    // Cull on a circle around the sprite before projecting its corners.
    const Vec2 centre{m * glm::vec4((x0 + x1) * 0.5f, (y0 + y1) * 0.5f, 0, 1)};
    const float reach = 0.5f * glm::length(size) *
                        std::max(glm::length(Vec3(m[0])), std::max(glm::length(Vec3(m[1])), 1e-6f));
    if (!service.InView(camera, centre, reach)) return;
    const auto project = [&](float x, float y) { return service.WorldToOutput(camera, Vec3(m * glm::vec4(x, y, 0, 1))); };
    const Material* mat = material().get();
    const Color c = mat ? _color * mat->tint : _color;
    if (mat && mat->texture) {
        const Texture& t = *mat->texture;
        const Rect whole{0, 0, static_cast<float>(t.width()), static_cast<float>(t.height())};
        service.painter().DrawQuad(&t, whole, project(x0, y0), project(x1, y0), project(x0, y1), c);
        return;
    }
    service.painter().DrawQuad(sprite.texture.get(), sprite.rect, project(x0, y0), project(x1, y0), project(x0, y1), c);
}

}  // namespace hk
