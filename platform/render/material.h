#pragma once
// A swappable look for a renderer: a tint and, optionally, a texture that replaces the sprite's.
// In level data a material is a data asset file of its own:
//   {"type": "Material", "_name": "glow", "_tint": [1, 0.8, 0.2, 1], "_texture": "sprites/glow.svg"}

#include "platform/data/asset_ref.h"
#include "platform/core/color.h"
#include "platform/render/texture.h"

#include <string>

namespace hk {

struct Material {
    std::string name;
    Color tint = Color::White();   // multiplies the renderer's own colour
    AssetRef<Texture> texture;     // may be empty: keep the sprite's; else drawn whole over the sprite's area
};

}  // namespace hk
