#pragma once
// A picture's declared size, read before decoding: a small file may declare a huge picture
// (a 200000 x 200000 SVG asks for 160 GB), and the decoder would try to allocate it.

#include <cstdint>
#include <string>

namespace hk {

inline constexpr int64_t kMaxImageSide = 16384;          // pixels
inline constexpr int64_t kMaxImagePixels = 64LL << 20;   // 256 MB as RGBA

/// False, with `why`, when the PNG or SVG at `path` declares a size past the limits. Other
/// formats and sizes that cannot be read are left to the decoder.
bool ImageWithinLimits(const std::string& path, std::string& why);

}  // namespace hk
