#pragma once
// How the pictures of one sprite folder are cut: the folder's sprites.json,
//
//   {"pixelsPerUnit": 100,
//    "sprites": {"knight_idle_0.svg": {"size": [80, 120], "pivot": [40, 120]}, ...}}
//
// "size" is the picture's drawn size and "pivot" is in pixels from its top-left, as the art is
// made; a sprite may give its own "pixelsPerUnit" (default: the sheet's, else 100). A picture
// that loads at another size keeps its size in world units and its pivot. A picture the sheet
// does not list is centred at the sheet's pixels per unit.
//
// A picture that holds several frames lists them as slices, each a rectangle of the picture
// in drawn pixels from its top-left with a pivot in pixels from the slice's top-left:
//   "knight_sheet.svg": {"size": [320, 120], "pivot": [0, 0],
//                        "slices": {"walk_0": {"rect": [0, 0, 80, 120], "pivot": [40, 120]}}}
// Level data names a slice as "sprites/knight_sheet.svg#walk_0".

#include "platform/core/math.h"

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace hk {

class SpriteSheet {
public:
    static constexpr float kDefaultPixelsPerUnit = 100;
    /// The sheet's file name in its sprite folder.
    static constexpr const char* kFileName = "sprites.json";

    struct Slice {
        Vec2 origin{0, 0};       // drawn pixels, top-left of the slice in the picture
        Vec2 size{0, 0};
        Vec2 pivotPixels{0, 0};  // from the slice's top-left
    };
    struct Entry {
        Vec2 size{0, 0};         // pixels, as drawn
        Vec2 pivotPixels{0, 0};  // from the top-left
        float pixelsPerUnit = kDefaultPixelsPerUnit;
        std::map<std::string, Slice, std::less<>> slices;
    };

    /// Reads the sheet in `file`; false with an error naming `displayName` and the JSON path.
    bool Load(const std::filesystem::path& file, std::string_view displayName, std::string& error);

    /// The pivot (0..1, bottom-left origin) and pixels per unit for picture `fileName` loaded at `loaded` pixels.
    void Place(std::string_view fileName, Vec2 loaded, Vec2& pivot, float& pixelsPerUnit) const;
    /// Where slice `slice` of picture `fileName` lies in the picture as loaded (`loaded` pixels),
    /// with its pivot (0..1, bottom-left origin) and pixels per unit; false if there is no such slice.
    bool PlaceSlice(std::string_view fileName, std::string_view slice, Vec2 loaded, Vec2& origin, Vec2& size,
                    Vec2& pivot, float& pixelsPerUnit) const;
    /// The entry for `fileName`, or null.
    const Entry* Find(std::string_view fileName) const;
    /// Every listed file name, sorted.
    std::vector<std::string> names() const;
    float pixelsPerUnit() const { return _pixelsPerUnit; }

private:
    float _pixelsPerUnit = kDefaultPixelsPerUnit;
    std::map<std::string, Entry, std::less<>> _entries;
};

}  // namespace hk
