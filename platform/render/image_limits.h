#pragma once
// A picture's declared size, read before decoding: a small file may declare a huge picture
// (a 200000 x 200000 SVG asks for 160 GB), and the decoder would try to allocate it. And
// picture files read as regular files only: a FIFO or a device in a picture's place would
// block the start or never end.

#include <cstdint>
#include <string>

struct SDL_Surface;

namespace hk {

inline constexpr int64_t kMaxImageSide = 16384;          // pixels
inline constexpr int64_t kMaxImagePixels = 64LL << 20;   // 256 MB as RGBA

inline constexpr size_t kMaxImageFileBytes = size_t{128} << 20;

/// False, with `why`, when the PNG or SVG at `path` declares a size past the limits, or when
/// something other than a regular file is there. Other formats, sizes that cannot be read and
/// a missing file are left to the decoder.
bool ImageWithinLimits(const std::string& path, std::string& why);

/// Decodes the picture file at `path` (its type by its extension, else by its bytes) from a
/// regular file of at most kMaxImageFileBytes. Null with `why`.
SDL_Surface* LoadImageFile(const std::string& path, std::string& why);

}  // namespace hk
