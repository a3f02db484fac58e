#pragma once
// A swappable look for a renderer: a tint and, optionally, a texture that replaces the sprite's.

#include "platform/render/color.h"
#include "platform/render/texture.h"

#include <memory>
#include <string>

namespace hk {

struct Material {
    std::string name;
    Color tint = Color::White();        // multiplies the renderer's own colour
    std::shared_ptr<Texture> texture;   // may be null: keep the sprite's; else drawn whole over the sprite's area
};

}  // namespace hk
