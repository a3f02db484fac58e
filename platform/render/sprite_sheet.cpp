/*
 * Reads a JSON sheet that gives each picture's drawn size, pivot, scale and optional named slices,
 * and turns these into the pivots and scales a sprite needs. Load must succeed first; its helpers
 * throw SheetError with the path of the bad value, and Load turns that into an error string. Place
 * and PlaceSlice then look entries up by file name and adjust them to the size the picture was
 * really loaded at.
 */
#include "platform/render/sprite_sheet.h"

#include "platform/data/json_text.h"

#include <fmt/format.h>
#include "platform/settings/atomic_file.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace hk {

using nlohmann::json;

namespace {

struct SheetError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Escapes a key for use in a slash-separated path, as JSON Pointer does: "a/b~c" gives "a~1b~0c".
// Going character by character keeps the "~" written for a slash from being escaped again.
std::string Escaped(std::string_view token) {
    std::string out;
    for (char c : token) {
        if (c == '~') out += "~0";
        else if (c == '/') out += "~1";
        else out += c;
    }
    return out;
}

// The replace handler matters: by default dump throws on invalid UTF-8, and that exception is not
// a SheetError, so Load's handler would not take it.
std::string Shown(const json& v) {
    std::string s = v.dump(-1, ' ', false, json::error_handler_t::replace);
    return s.size() > 40 ? s.substr(0, 40) + "..." : s;
}

// Pixel pairs and scales must be positive except a pivot, which may sit on an edge or outside.
Vec2 ReadPair(const json& v, bool positive, const std::string& at) {
    Vec2 out;
    // The order counts: the array and length tests guard the indexing, and the sign test runs only
    // once both numbers have been converted.
    const bool ok = v.is_array() && v.size() == 2 && JsonToFloat(v[0], out.x) && JsonToFloat(v[1], out.y) &&
                    (!positive || (out.x > 0 && out.y > 0));
    if (!ok) throw SheetError(fmt::format("{}: expected {}[x, y] pixels, got {}", at, positive ? "positive " : "", Shown(v)));
    return out;
}

float ReadScale(const json& v, const std::string& at) {
    float f = 0;
    // Written as !(f > 0) so that NaN is refused along with zero and negatives; sizes in units are
    // later divided by this scale.
    if (!JsonToFloat(v, f) || !(f > 0)) throw SheetError(fmt::format("{}: expected a positive number, got {}", at, Shown(v)));
    return f;
}

}  // namespace

bool SpriteSheet::Load(const std::filesystem::path& file, std::string_view displayName, std::string& error) {
    std::string text, why;
    if (ReadRegularFile(file, text, why, kMaxLevelFileBytes) != FileReadResult::Ok) {
        error = fmt::format("{}: cannot be read{}", displayName, why.empty() ? "" : " (" + why + ")");
        return false;
    }
    // A file that cannot be read returns before this and leaves the earlier entries in place.
    // Failures from here on leave the sheet empty or holding the entries read before the bad one.
    _entries.clear();
    _pixelsPerUnit = kDefaultPixelsPerUnit;
    json doc;
    if (!ParseJsonText(text, displayName, doc, error)) return false;
    try {
        if (!doc.is_object()) throw SheetError("/: expected an object with \"sprites\"");
        for (const auto& [key, value] : doc.items())
            if (key != "pixelsPerUnit" && key != "sprites") throw SheetError(fmt::format("/{}: unknown key", Escaped(key)));
        // Read ahead of the sprites, because each entry starts from this scale wherever the key
        // stands in the file.
        if (const auto ppu = doc.find("pixelsPerUnit"); ppu != doc.end()) _pixelsPerUnit = ReadScale(*ppu, "/pixelsPerUnit");
        const auto sprites = doc.find("sprites");
        if (sprites == doc.end() || !sprites->is_object()) throw SheetError("/sprites: expected an object of sprites by file name");
        for (const auto& [name, node] : sprites->items()) {
            const std::string at = "/sprites/" + Escaped(name);
            if (!node.is_object()) throw SheetError(fmt::format("{}: expected {{\"size\", \"pivot\"}}, got {}", at, Shown(node)));
            Entry e;
            e.pixelsPerUnit = _pixelsPerUnit;
            // Keys may come in any order, so presence is noted here and checked after the loop.
            bool hasSize = false, hasPivot = false;
            for (const auto& [key, v] : node.items()) {
                if (key == "size") {
                    e.size = ReadPair(v, true, at + "/size");
                    hasSize = true;
                } else if (key == "pivot") {
                    e.pivotPixels = ReadPair(v, false, at + "/pivot");
                    hasPivot = true;
                } else if (key == "pixelsPerUnit") {
                    e.pixelsPerUnit = ReadScale(v, at + "/pixelsPerUnit");
                } else if (key == "slices") {
                    if (!v.is_object()) throw SheetError(fmt::format("{}/slices: expected an object of slices by name", at));
                    for (const auto& [sliceName, sliceNode] : v.items()) {
                        const std::string sat = at + "/slices/" + Escaped(sliceName);
                        // On a value that is not an object, find returns end() instead of
                        // throwing, so both lookups can precede the type test.
                        const auto rect = sliceNode.find("rect");
                        const auto pivot = sliceNode.find("pivot");
                        if (!sliceNode.is_object() || rect == sliceNode.end() || pivot == sliceNode.end() ||
                            !rect->is_array() || rect->size() != 4)
                            throw SheetError(fmt::format("{}: expected {{\"rect\": [x, y, w, h], \"pivot\": [x, y]}}", sat));
                        Slice slice;
                        // The rectangle is split in two because its origin may be zero while its
                        // width and height must be positive.
                        slice.origin = ReadPair(json::array({(*rect)[0], (*rect)[1]}), false, sat + "/rect");
                        slice.size = ReadPair(json::array({(*rect)[2], (*rect)[3]}), true, sat + "/rect");
                        slice.pivotPixels = ReadPair(*pivot, false, sat + "/pivot");
                        e.slices.emplace(sliceName, slice);
                    }
                } else {
                    throw SheetError(fmt::format("{}/{}: unknown key", at, Escaped(key)));
                }
            }
            if (!hasSize) throw SheetError(at + "/size: missing");
            if (!hasPivot) throw SheetError(at + "/pivot: missing");
            _entries.emplace(name, e);
        }
    } catch (const SheetError& e) {
        error = fmt::format("{}: {}", displayName, e.what());
        return false;
    }
    return true;
}

// The pointer leads into _entries, which Load clears, so it must not be kept across a Load.
const SpriteSheet::Entry* SpriteSheet::Find(std::string_view fileName) const {
    const auto it = _entries.find(fileName);
    return it == _entries.end() ? nullptr : &it->second;
}

void SpriteSheet::Place(std::string_view fileName, Vec2 loaded, Vec2& pivot, float& pixelsPerUnit) const {
    const Entry* e = Find(fileName);
    if (!e) {
        pivot = {0.5f, 0.5f};
        pixelsPerUnit = _pixelsPerUnit;
        return;
    }
    // Converts pixels from the top-left into fractions from the bottom-left: in a 200x100 picture,
    // (50, 80) becomes (0.25, 0.2). Loaded 400 wide at 100 pixels per unit, the same picture gets
    // 200, so it stays 2 units wide.
    pivot = {e->pivotPixels.x / e->size.x, 1 - e->pivotPixels.y / e->size.y};
    // A picture loaded larger than drawn has more pixels per unit, not a larger size.
    pixelsPerUnit = loaded.x > 0 ? e->pixelsPerUnit * loaded.x / e->size.x : e->pixelsPerUnit;
}

// Returns false with the outputs untouched when the picture or the slice is not listed; unlike
// Place, it has no fallback.
bool SpriteSheet::PlaceSlice(std::string_view fileName, std::string_view slice, Vec2 loaded, Vec2& origin, Vec2& size,
                             Vec2& pivot, float& pixelsPerUnit) const {
    const Entry* e = Find(fileName);
    if (!e) return false;
    const auto it = e->slices.find(slice);
    if (it == e->slices.end()) return false;
    const Slice& s = it->second;
    // Slices are given in drawn pixels; a picture loaded at another size scales them.
    const Vec2 scale = loaded.x > 0 ? loaded / e->size : Vec2(1);
    // For a 200x100 entry loaded at 400x200, the scale is 2, so an origin of (10, 20) moves to
    // (20, 40).
    origin = s.origin * scale;
    size = s.size * scale;
    // A slice's pivot counts from the slice's own top-left corner, not the picture's. Being a
    // ratio, it needs no scaling.
    pivot = {s.pivotPixels.x / s.size.x, 1 - s.pivotPixels.y / s.size.y};
    pixelsPerUnit = e->pixelsPerUnit * scale.x;
    return true;
}

std::vector<std::string> SpriteSheet::names() const {
    std::vector<std::string> out;
    out.reserve(_entries.size());
    for (const auto& [name, entry] : _entries) out.push_back(name);
    return out;
}

}  // namespace hk
