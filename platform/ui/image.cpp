/*
 * Draws the image as one quad in _color; a sprite without a texture becomes plain colour too.
 */
#include "platform/ui/image.h"

#include "platform/render/render_service.h"

namespace hk {

void Image::DrawAt(RenderService& service, Vec2 bl, Vec2 br, Vec2 tl) const {
    if (_sprite && _sprite->texture) service.painter().DrawQuad(_sprite->texture.get(), _sprite->rect, bl, br, tl, _color);
    else service.painter().DrawQuad(nullptr, {}, bl, br, tl, _color);
}

}  // namespace hk
