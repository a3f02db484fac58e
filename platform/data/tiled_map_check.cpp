/*
 * Checks Tiled maps field by field, then compares the level data built from them with the tile
 * shapes found on the way. MapChecker reads one map: header, properties, tilesets, then layers,
 * since layers are judged by the size and tile ids stored before them. Tilesets also fill a table
 * of solid heights by sprite, shared across maps. LevelShapeChecker walks the level JSON with the
 * finished table and measures the colliders under each tile layer against it. A failed check
 * writes the error string and returns false, which callers pass straight up, so the first fault
 * ends the run.
 */
#include "platform/data/tiled_map_check.h"

#include "platform/data/json_text.h"
#include "platform/settings/atomic_file.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <exception>
#include <map>
#include <vector>

namespace hk {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Bit 31, the horizontal flip, is in neither mask, so it is accepted and then dropped: 0x80000005
// reads as tile 5, while 0x40000005 is refused for its flip bit.
constexpr uint64_t kOtherFlips = 0x70000000u, kGidMask = 0x0FFFFFFFu;
// Far beyond any level of ours, and small enough that nothing derived from them overflows.
constexpr int64_t kMaxSide = 100000;            // cells across or down
constexpr int64_t kMaxCells = int64_t{1} << 24;  // cells in a layer
constexpr int64_t kMaxTilePx = 4096;
constexpr size_t kMaxFileBytes = size_t{32} << 20;

// Members read by their type; a member of another type reads as absent only where that is meant.
const json* Entry(const json& node, const char* key) {
    // A node that is not an object has no members, so callers can look into unchecked list items
    // directly and get null.
    if (!node.is_object()) return nullptr;
    const auto it = node.find(key);
    return it == node.end() ? nullptr : &*it;
}

// Accepts only numbers stored as integers, so 12.0 is refused. hi must not be negative, because it
// is also compared as unsigned. out may hold the rejected number when this returns false.
bool WholeIn(const json* v, int64_t lo, int64_t hi, int64_t& out) {
    if (!v || !v->is_number_integer()) return false;
    // An unsigned value beyond the signed range would turn negative in the conversion below, so it
    // is compared with hi while still unsigned.
    if (v->is_number_unsigned() && v->get<uint64_t>() > static_cast<uint64_t>(hi)) return false;
    out = v->get<int64_t>();
    return out >= lo && out <= hi;
}

bool Finite(const json* v, double& out) {
    if (!v || !v->is_number()) return false;
    out = v->get<double>();
    return std::isfinite(out);
}

// The solid shape a tileset gives a sprite: how high its collider stands in a cell, and the
// tile it came from.
struct TileShape {
    double height = 0;  // in cells; 0 for a tile that is not solid
    std::string where;  // file and JSON path of the tile
    std::string file;   // the tileset's file, as errors name it
};
using TileShapes = std::map<std::string, TileShape>;  // by sprite, as the level data names it

std::string Number(double v) { return fmt::format("{:g}", v); }

// Checks a single map. _gids is never cleared, so a second map needs a new checker or it would
// accept the first one's tile ids.
class MapChecker {
public:
    // error and shapes are kept by reference and must outlive the checker. The caller owns shapes
    // so that solid heights carry over from one map to the next.
    MapChecker(const fs::path& root, std::string& error, TileShapes& shapes)
        : _root(root), _error(error), _shapes(shapes) {
        std::error_code ec;
        // Inside compares resolved paths, so the root needs its links resolved too; otherwise
        // files under a linked asset folder would seem to lie outside it.
        _realRoot = fs::weakly_canonical(root, ec);
        if (ec) _realRoot = root.lexically_normal();
    }

    // The header comes first because later steps rely on it: tile shapes are measured against
    // _tilePx, and layers against _width and _height.
    bool Map(const fs::path& file) {
        json doc;
        _file = Display(file);
        if (!Read(file, doc)) return false;
        if (!doc.is_object()) return Fail("", "not a JSON object");
        const json* orientation = Entry(doc, "orientation");
        if (!orientation || *orientation != "orthogonal") return Fail("/orientation", "only orthogonal maps are read");
        // A missing member counts as finite; a present one must be exactly false.
        if (const json* infinite = Entry(doc, "infinite"); infinite && *infinite != false)
            return Fail("/infinite", "the map must be finite (false)");
        if (!WholeIn(Entry(doc, "width"), 1, kMaxSide, _width))
            return Fail("/width", "a whole number from 1 to " + std::to_string(kMaxSide) + " is required");
        if (!WholeIn(Entry(doc, "height"), 1, kMaxSide, _height))
            return Fail("/height", "a whole number from 1 to " + std::to_string(kMaxSide) + " is required");
        // Each side may reach 100000, which together would allow 10^10 cells. The product still
        // fits in 64 bits, so it can be computed before it is limited to 16777216.
        if (_width * _height > kMaxCells) return Fail("/width", "the map has more than " + std::to_string(kMaxCells) + " cells");
        if (!WholeIn(Entry(doc, "tileheight"), 1, kMaxTilePx, _tilePx))
            return Fail("/tileheight", "a whole number from 1 to " + std::to_string(kMaxTilePx) + " is required");
        int64_t tileWidth = 0;
        if (!WholeIn(Entry(doc, "tilewidth"), 1, kMaxTilePx, tileWidth))
            return Fail("/tilewidth", "a whole number from 1 to " + std::to_string(kMaxTilePx) + " is required");
        // From here _tilePx serves as both the width and the height of a cell.
        if (tileWidth != _tilePx) return Fail("/tilewidth", "tiles must be square");
        std::map<std::string, const json*> props;
        if (!Properties(doc, "", props)) return false;
        for (const char* key : {"originX", "topY"}) {
            double v = 0;
            // The contains test must come first, since indexing the map with a missing key would
            // insert a null pointer.
            if (!props.contains(key) || !Finite(props[key], v) || std::fabs(v) > 1e6)
                return Fail("/properties", std::string("the number property ") + key + " (within a million) is required");
        }
        const json* tilesets = Entry(doc, "tilesets");
        if (!tilesets || !tilesets->is_array()) return Fail("/tilesets", "a list is required");
        // Tilesets must be read before the layers, whose cells are looked up in the ids collected
        // here.
        for (size_t i = 0; i < tilesets->size(); ++i)
            if (!Tileset(file, (*tilesets)[i], "/tilesets/" + std::to_string(i))) return false;
        const json* layers = Entry(doc, "layers");
        if (!layers || !layers->is_array()) return Fail("/layers", "a list is required");
        for (size_t i = 0; i < layers->size(); ++i)
            if (!Layer((*layers)[i], "/layers/" + std::to_string(i))) return false;
        return true;
    }

private:
    // Returns false so that a check can report and leave in one statement. The message names
    // whatever _file holds at that moment, which is why Tileset switches it.
    bool Fail(const std::string& where, const std::string& what) {
        _error = _file + (where.empty() ? "" : " at " + where) + ": " + what;
        return false;
    }
    std::string Display(const fs::path& file) const {
        // As the other level data errors name files: the asset folder's name, then the path in it.
        fs::path root = _root.lexically_normal();
        // A root written with a trailing slash, such as assets/, has an empty filename; its parent
        // path is the same folder with its name.
        if (root.filename().empty()) root = root.parent_path();
        const fs::path rel = file.lexically_normal().lexically_relative(root);
        // With the root /game/assets, the file /game/assets/maps/a.tmj is shown as
        // assets/maps/a.tmj. A file outside the root keeps its whole path.
        return (rel.empty() || *rel.begin() == "..") ? file.generic_string() : (root.filename() / rel).generic_string();
    }
    // Inside the asset folder by its path and by what its links lead to.
    bool Inside(const fs::path& file) const {
        // The relative path is empty when the two paths cannot be related, and starts with .. when
        // the file lies above or beside the root.
        const fs::path lexical = file.lexically_normal().lexically_relative(_root.lexically_normal());
        if (lexical.empty() || *lexical.begin() == "..") return false;
        std::error_code ec;
        // The weak form accepts a path whose last parts do not exist, so a missing file still
        // counts as inside and can be reported as missing by the caller.
        const fs::path real = fs::weakly_canonical(file, ec);
        if (ec) return false;
        const fs::path inside = real.lexically_relative(_realRoot);
        return !inside.empty() && *inside.begin() != "..";
    }
    bool Read(const fs::path& file, json& doc) {
        // Errors here use the file's own name, not _file, which still names the map while an
        // external tileset is being opened.
        const std::string name = Display(file);
        if (!Inside(file)) {
            _error = name + ": the file leaves the asset folder";
            return false;
        }
        std::string text, why;
        switch (ReadRegularFile(file, text, why, kMaxFileBytes)) {
            case FileReadResult::Ok: break;
            // Replaces the reason, then shares the message below with the other failures.
            case FileReadResult::Missing: why = "it is not there"; [[fallthrough]];
            default: _error = name + ": cannot be read (" + why + ")"; return false;
        }
        return ParseJsonText(text, name, doc, _error);
    }
    // Turns Tiled's list of name and value pairs into a lookup by name. The pointers lead into
    // node, so its document must outlive out. A missing list is valid and adds no entries; if a
    // name is repeated, the last value wins.
    bool Properties(const json& node, const std::string& where, std::map<std::string, const json*>& out) {
        const json* list = Entry(node, "properties");
        if (!list) return true;
        if (!list->is_array()) return Fail(where + "/properties", "a list is required");
        for (size_t i = 0; i < list->size(); ++i) {
            const json& p = (*list)[i];
            const json* name = Entry(p, "name");
            if (!name || !name->is_string() || !Entry(p, "value"))
                return Fail(where + "/properties/" + std::to_string(i), "a property needs a name and a value");
            out[name->get<std::string>()] = Entry(p, "value");
        }
        return true;
    }
    // Reads a tileset embedded in the map or held in a file of its own, and adds its tiles to
    // _gids and _shapes. The tiles are checked the same way in both cases; only the document and
    // the prefix of the error paths differ.
    bool Tileset(const fs::path& mapFile, const json& ref, const std::string& where) {
        int64_t first = 0;
        if (!WholeIn(Entry(ref, "firstgid"), 1, static_cast<int64_t>(kGidMask), first))
            return Fail(where + "/firstgid", "a whole number from 1 to " + std::to_string(kGidMask) + " is required");
        // Declared out here because ts and the property pointers refer into it until the function
        // ends.
        json external;
        const json* ts = &ref;
        // While an external tileset is read, _file names that file and at is empty, since its JSON
        // paths start from its own root. The map's name is put back at the end; after a failure it
        // need not be, as the check stops there.
        std::string outer = _file, at = where;
        if (const json* source = Entry(ref, "source")) {
            if (!source->is_string()) return Fail(where + "/source", "a file name is required");
            // The source is relative to the map's folder: ../tiles/a.tsj named by maps/m.tmj
            // becomes tiles/a.tsj.
            const fs::path file = (mapFile.parent_path() / source->get<std::string>()).lexically_normal();
            // Read tests this as well, but failing here names the map and the reference that leads
            // out of the folder.
            if (!Inside(file)) return Fail(where + "/source", "the tileset leaves the asset folder");
            if (!Read(file, external)) return false;
            _file = Display(file);
            ts = &external;
            at.clear();
        }
        const json* tiles = Entry(*ts, "tiles");
        if (!tiles || !tiles->is_array()) return Fail(at + "/tiles", "an image collection of tiles is required");
        for (size_t i = 0; i < tiles->size(); ++i) {
            const json& t = (*tiles)[i];
            const std::string tw = at + "/tiles/" + std::to_string(i);
            int64_t id = 0;
            // The limit shrinks with firstgid so that their sum stays within kGidMask: with
            // firstgid 100 the highest id is 268435355.
            if (!WholeIn(Entry(t, "id"), 0, static_cast<int64_t>(kGidMask) - first, id))
                return Fail(tw + "/id", "a whole number from 0 that keeps the tile's id below 2^28 is required");
            std::map<std::string, const json*> props;
            if (!Properties(t, tw, props)) return false;
            if (!props.contains("sprite") || !props["sprite"]->is_string())
                return Fail(tw + "/properties", "the string property sprite is required");
            std::string sprite = props["sprite"]->get<std::string>();
            // Only the part before the last # is a file name: hero.png#3 is looked up as hero.png.
            // The whole string remains the key in _shapes, as the level data uses it.
            if (const auto hash = sprite.rfind('#'); hash != std::string::npos) sprite.resize(hash);
            std::error_code ec;
            // Absolute paths are refused on their own because joining one to _root would discard
            // the root.
            if (sprite.empty() || fs::path(sprite).is_absolute() || !Inside(_root / sprite))
                return Fail(tw + "/properties", "the sprite " + props["sprite"]->get<std::string>() + " is not in the asset folder");
            if (!fs::is_regular_file(_root / sprite, ec))
                return Fail(tw + "/properties", "the sprite " + props["sprite"]->get<std::string>() + " is not there");
            double height = 0;
            // Must come before SolidHeight, which reads imageheight without testing it again.
            if (!Finite(Entry(t, "imageheight"), height) || height <= 0 || height > static_cast<double>(_tilePx))
                return Fail(tw + "/imageheight", "a picture no taller than the map's cells is required");
            double solidHeight = 0;
            if (!SolidHeight(t, props, tw, solidHeight)) return false;
            const std::string spriteName = props["sprite"]->get<std::string>();
            const TileShape shape{solidHeight, _file + " at " + tw, _file};
            // emplace keeps the first entry for a sprite, so a tileset used by several maps passes
            // as long as the heights agree. They are compared in cells, so 8 of 32 pixels equals 4
            // of 16.
            if (const auto [known, added] = _shapes.emplace(spriteName, shape); !added && known->second.height != solidHeight)
                return Fail(tw + "/objectgroup", "the level data knows a tile by its sprite, and " + known->second.where +
                                                     " draws " + spriteName + " with another solid shape");
            // The id that cells use is the tileset's first plus the tile's own: firstgid 101 and
            // id 4 give 105.
            _gids.push_back(first + id);
        }
        // Layer finds ids by binary search, which needs the list sorted across the tilesets read
        // so far.
        std::sort(_gids.begin(), _gids.end());
        _file = outer;
        return true;
    }
    // A solid tile's one collision shape (Tiled's collision editor): an unturned rectangle a cell
    // wide, standing on the picture's bottom, which Tiled draws on the cell's bottom.
    bool SolidHeight(const json& t, std::map<std::string, const json*>& props, const std::string& tw, double& height) {
        static const json kNone = json::array();
        const json* group = Entry(t, "objectgroup");
        if (group && !group->is_object()) group = nullptr;
        const json* listed = group ? Entry(*group, "objects") : nullptr;
        // A missing or malformed group reads as having no shapes: a solid tile then fails the
        // count below, and one that is not solid passes. kNone is static so that this reference
        // stays valid.
        const json& shapes = listed && listed->is_array() ? *listed : kNone;
        // Tiles are solid by default. Only a boolean false turns that off; the string "false"
        // leaves the tile solid.
        const bool solid = !props.contains("solid") || !props["solid"]->is_boolean() || props["solid"]->get<bool>();
        height = 0;
        if (!solid) return shapes.empty() || Fail(tw + "/objectgroup", "a tile whose solid is false has no collision shape");
        if (shapes.size() != 1)
            return Fail(tw + "/objectgroup", "a solid tile needs its solid shape: one rectangle drawn in Tiled's collision editor");
        const json& r = shapes[0];
        if (!r.is_object()) return Fail(tw + "/objectgroup/objects/0", "the solid shape must be a rectangle");
        // A rectangle is recognised by the absence of the other kinds' markers; a marker that is
        // present must be false.
        for (const char* key : {"ellipse", "point", "polygon", "polyline", "text"})
            if (const json* k = Entry(r, key); k && *k != false)
                return Fail(tw + "/objectgroup/objects/0", "the solid shape must be a rectangle");
        double x = 0, y = 0, w = 0, h = 0, rotation = 0;
        for (const auto& [key, out] : {std::pair<const char*, double*>{"x", &x}, {"y", &y}, {"width", &w}, {"height", &h}})
            if (!Finite(Entry(r, key), *out))
                return Fail(tw + "/objectgroup/objects/0", std::string("the solid shape needs a number ") + key);
        if (const json* turn = Entry(r, "rotation"); turn && (!Finite(turn, rotation) || rotation != 0))
            return Fail(tw + "/objectgroup/objects/0", "the solid shape must not be turned");
        const double cell = static_cast<double>(_tilePx);
        // Tileset has already checked that this is a positive number no larger than the cell.
        const double picture = Entry(t, "imageheight")->get<double>();
        // y runs down from the picture's top, so y + h is the rectangle's lower edge. With cells
        // and picture of 32 pixels, a shape with x 0, y 16, width 32 and height 16 ends at 32 and
        // gives a height of 0.5. The comparisons are exact, so a shape that is off by a fraction
        // of a pixel fails.
        if (x != 0 || w != cell || h <= 0 || h > cell || y + h != picture)
            return Fail(tw + "/objectgroup/objects/0", "the solid shape must be a cell wide (" + Number(cell) +
                                                           "), at most a cell high and stand on the picture's bottom (imageheight " +
                                                           Number(picture) + ")");
        height = h / cell;
        return true;
    }
    // Accepts object layers and tile layers. Other types, including groups, are refused rather
    // than skipped, so their content cannot go unchecked.
    bool Layer(const json& layer, const std::string& where) {
        const json* typeNode = Entry(layer, "type");
        if (!typeNode || !typeNode->is_string()) return Fail(where + "/type", "a layer type is required");
        std::map<std::string, const json*> props;
        if (!Properties(layer, where, props)) return false;
        const std::string type = typeNode->get<std::string>();
        if (type == "objectgroup") {
            const json* objects = Entry(layer, "objects");
            if (!objects || !objects->is_array()) return Fail(where + "/objects", "a list is required");
            for (size_t i = 0; i < objects->size(); ++i) {
                const json& o = (*objects)[i];
                const std::string ow = where + "/objects/" + std::to_string(i);
                double x = 0, y = 0, rotation = 0;
                if (!Finite(Entry(o, "x"), x) || !Finite(Entry(o, "y"), y))
                    return Fail(ow, "an object needs x and y");
                if (const json* r = Entry(o, "rotation"); r && (!Finite(r, rotation) || rotation != 0))
                    return Fail(ow + "/rotation", "objects are not turned in our maps");
                for (const char* key : {"width", "height"}) {
                    double v = 0;
                    if (const json* m = Entry(o, key); m && (!Finite(m, v) || v < 0))
                        return Fail(ow + "/" + key, "a size from 0 is required");
                }
                // Only the form of the properties is checked; their names and values are not
                // examined here.
                std::map<std::string, const json*> oprops;
                if (!Properties(o, ow, oprops)) return false;
            }
            return true;
        }
        if (type != "tilelayer") return Fail(where + "/type", "layer type " + type.substr(0, 40) + " is not read");
        int64_t w = 0, h = 0;
        if (!WholeIn(Entry(layer, "width"), 1, kMaxSide, w) || !WholeIn(Entry(layer, "height"), 1, kMaxSide, h) ||
            w != _width || h != _height)
            return Fail(where, "a tile layer must be as large as the map (whole numbers)");
        for (const char* key : {"offsetx", "offsety"}) {
            double v = 0;
            if (const json* m = Entry(layer, key); m && (!Finite(m, v) || v != 0))
                return Fail(where + "/" + key, "layer offsets are not used by our maps");
        }
        const json* data = Entry(layer, "data");
        // The list check also refuses encoded data, which Tiled stores as a string. Map has
        // limited the product, so the multiplication cannot overflow.
        if (!data || !data->is_array() || data->size() != static_cast<size_t>(_width * _height))
            return Fail(where + "/data", "a list of width x height cells (uncompressed) is required");
        for (size_t i = 0; i < data->size(); ++i) {
            const json& cell = (*data)[i];
            const std::string cw = where + "/data/" + std::to_string(i);
            // Refuses negative numbers and fractions, and values beyond 32 bits, before the flag
            // bits are read.
            if (!cell.is_number_unsigned() || cell.get<uint64_t>() > 0xFFFFFFFFu) return Fail(cw, "not a tile id");
            const uint64_t raw = cell.get<uint64_t>();
            if (raw & kOtherFlips) return Fail(cw, "only horizontal flips are drawn");
            const int64_t gid = static_cast<int64_t>(raw & kGidMask);
            // Zero marks an empty cell and belongs to no tileset.
            if (gid != 0 && !std::binary_search(_gids.begin(), _gids.end(), gid))
                return Fail(cw, "tile id " + std::to_string(gid) + " is in no tileset");
        }
        return true;
    }

    fs::path _root, _realRoot;
    std::string& _error;
    TileShapes& _shapes;
    // The file that Fail names: the map, or the external tileset being read.
    std::string _file;
    // Size of the map in cells, and the side of a cell in pixels; set by Map before tilesets and
    // layers are read.
    int64_t _width = 0, _height = 0, _tilePx = 0;
    // Ids of the tiles in the tilesets read so far, sorted at the end of each one.
    std::vector<int64_t> _gids;
};

struct Point {
    double x = 0, y = 0;
};

// A position's x and y, or (0, 0).
Point PositionOf(const json& o) {
    // Each level is tested before it is indexed, because indexing a const json object with a
    // missing key is undefined.
    if (!o.is_object() || !o.contains("transform") || !o["transform"].is_object() || !o["transform"].contains("position"))
        return {};
    const json& p = o["transform"]["position"];
    if (!p.is_array() || p.size() < 2 || !p[0].is_number() || !p[1].is_number()) return {};
    return {p[0].get<double>(), p[1].get<double>()};
}

// Gives a shared null for a missing member or a node that is not an object, so results can be
// compared or looked into without a test. The reference is valid while o lives.
const json& Member(const json& o, const char* key) {
    static const json kNull;
    return o.is_object() && o.contains(key) ? o[key] : kNull;
}

// An axis-aligned box by its lower and upper corners. Clipping boxes that do not meet gives
// crossed corners: 0 to 1 clipped by 2 to 3 runs from 2 to 1. Area therefore clamps each side at
// zero, or two negative sides would multiply to a positive area.
struct Box {
    double x0, y0, x1, y1;
    double Area() const { return std::max(0.0, x1 - x0) * std::max(0.0, y1 - y0); }
    Box Clip(const Box& o) const { return {std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)}; }
};

// Absorbs rounding in the sums below; used for both lengths and areas.
constexpr double kSlack = 1e-4;

// The level data made from the maps keeps each tile layer as a TilemapRenderer (its cells name
// sprites) with its solid cells merged into child boxes. Those boxes must cover each cell as
// high as the tileset's shape for its sprite, and nothing else: otherwise the tileset's shapes
// were changed after the level data was made, and the level would move when it is made again.
// A box where level ground runs on into the next part of the level is a polygon instead: it
// counts by its bounds, and what of it reaches past the layer's own cells (under the next
// part's ground, bevelled) is the join's.
class LevelShapeChecker {
public:
    LevelShapeChecker(const TileShapes& shapes, std::string& error) : _shapes(shapes), _error(error) {}

    // Walks the object tree depth first, adding up positions. Rotation and scale are not read, and
    // the sum at serves only to place a cell in the error message. Entries of an unexpected form
    // are passed over, not reported.
    bool Objects(const json& objects, const std::string& file, Point at) {
        if (!objects.is_array()) return true;
        for (const json& o : objects) {
            if (!o.is_object()) continue;
            const Point p = PositionOf(o), here{at.x + p.x, at.y + p.y};
            const json& components = Member(o, "components");
            if (components.is_array())
                for (const json& c : components)
                    if (Member(c, "type") == "TilemapRenderer" && !Tilemap(o, c, file, here)) return false;
            if (!Objects(Member(o, "children"), file, here)) return false;
        }
        return true;
    }

private:
    // Compares one tile layer with its child colliders, in the layer's own coordinates. It works
    // in two passes: each cell must be covered to its tile's height, then the colliders' total
    // area must not exceed what was found in those cells. Layers it cannot judge, such as those
    // with tiles from elsewhere, pass.
    bool Tilemap(const json& o, const json& c, const std::string& file, Point at) {
        const json &tiles = Member(c, "_tiles"), &cells = Member(c, "_cells");
        const json &jw = Member(c, "_width"), &jh = Member(c, "_height"), &js = Member(c, "_cellSize");
        if (!tiles.is_array() || !cells.is_array() || !jw.is_number_integer() || !jh.is_number_integer()) return true;
        const int64_t w = jw.get<int64_t>(), h = jh.get<int64_t>();
        const double size = js.is_number() ? js.get<double>() : 1.0;
        if (w <= 0 || h <= 0 || cells.size() != static_cast<size_t>(w * h)) return true;
        // Keeps the order of _tiles, because cells refer to tiles by position.
        std::vector<const TileShape*> palette;
        for (const json& t : tiles) {
            const auto known = t.is_string() ? _shapes.find(t.get<std::string>()) : _shapes.end();
            if (known == _shapes.end()) return true;  // not made from our tilesets
            palette.push_back(&known->second);
        }
        std::vector<Box> boxes;
        std::vector<bool> joins;  // a polygon's bounds, which may reach past the layer's cells
        const json& children = Member(o, "children");
        for (const json& child : children.is_array() ? children : json::array()) {
            const Point p = PositionOf(child);
            const json& components = Member(child, "components");
            if (!components.is_array()) continue;
            for (const json& cc : components) {
                const json& type = Member(cc, "type");
                if (type != "BoxCollider" && type != "PolygonCollider") continue;
                const json &sz = Member(cc, "_size"), &off = Member(cc, "_offset");
                const bool offset = off.is_array() && off.size() >= 2 && off[0].is_number() && off[1].is_number();
                // Relative to the layer object, like the cells, so the layer's position in the
                // level does not matter here.
                const double ox = p.x + (offset ? off[0].get<double>() : 0), oy = p.y + (offset ? off[1].get<double>() : 0);
                if (type == "PolygonCollider") {
                    // Starts inside out so that the first usable point sets every side. With no
                    // usable points x0 stays above x1, and the polygon is dropped below.
                    Box b{1e300, 1e300, -1e300, -1e300};
                    for (const json& q : Member(cc, "_points").is_array() ? Member(cc, "_points") : json::array()) {
                        if (!q.is_array() || q.size() < 2 || !q[0].is_number() || !q[1].is_number()) continue;
                        b = {std::min(b.x0, ox + q[0].get<double>()), std::min(b.y0, oy + q[1].get<double>()),
                             std::max(b.x1, ox + q[0].get<double>()), std::max(b.y1, oy + q[1].get<double>())};
                    }
                    if (b.x0 < b.x1) boxes.push_back(b), joins.push_back(true);
                    continue;
                }
                const bool sized = sz.is_array() && sz.size() >= 2 && sz[0].is_number() && sz[1].is_number();
                // A missing or malformed size counts as 1 by 1. Halves are used because the
                // position is the box's centre: a size of 4 by 1 at (2, 0.5) spans 0 to 4 and 0 to
                // 1.
                const double hw = (sized ? sz[0].get<double>() : 1) / 2, hh = (sized ? sz[1].get<double>() : 1) / 2;
                boxes.push_back({ox - hw, oy - hh, ox + hw, oy + hh});
                joins.push_back(false);
            }
        }
        if (boxes.empty()) return true;  // a layer that does not collide
        const json& name = Member(o, "name");
        const std::string object = file + ", object \"" + (name.is_string() ? name.get<std::string>() : "?") + "\"";
        double inCells = 0;
        for (int64_t row = 0; row < h; ++row) {
            for (int64_t col = 0; col < w; ++col) {
                const json& v = cells[static_cast<size_t>(row * w + col)];
                // The sign is ignored, so 3 and -3 both mean the third tile, palette[2]. Cells
                // with no tile are skipped; a box lying over one shows up in the total below.
                const int64_t k = v.is_number_integer() ? std::abs(v.get<int64_t>()) : 0;
                if (k == 0 || k > static_cast<int64_t>(palette.size())) continue;
                const TileShape& shape = *palette[static_cast<size_t>(k - 1)];
                // Rows are stored from the top while y grows upwards: in a layer of 3 rows with
                // cell size 1, row 0 has its bottom at y 2.
                const double x0 = static_cast<double>(col) * size, y0 = static_cast<double>(h - 1 - row) * size;
                const Box square{x0, y0, x0 + size, y0 + size};
                double covered = 0, top = y0;
                for (const Box& b : boxes) {
                    const Box in = b.Clip(square);
                    if (in.Area() <= 0) continue;
                    // Overlapping boxes are counted twice, so an overlap inside a solid cell fails
                    // the area test.
                    covered += in.Area();
                    top = std::max(top, in.y1);
                }
                inCells += covered;
                const double want = shape.height * size;
                // Area alone would accept a box in the wrong place. For a height of 0.5 and cell
                // size 1, a box filling the upper half covers the right 0.5, but its top is at 1
                // and the cell fails. A tile that is not solid wants 0, so a box over it fails by
                // area.
                if (std::abs(covered - want * size) > kSlack || (covered > 0 && std::abs(top - y0 - want) > kSlack)) {
                    _error = shape.where + ": its solid shape (" + Number(shape.height) + " of a cell high) is not the " +
                             "level data's: in " + object + " the cell at " + Number(at.x + x0) + ", " + Number(at.y + y0) +
                             " collides " + Number((top - y0) / size) +
                             " high; make the level data again (python3 tools/levels/make_levels.py) or mend the shape";
                    return false;
                }
            }
        }
        double all = 0;
        const Box grid{0, 0, static_cast<double>(w) * size, static_cast<double>(h) * size};
        // Three full cells of size 1 under a box 4 wide give 3 in cells but 4 in all, so the extra
        // cell is reported. A polygon is clipped to the grid first: its part beyond the layer is
        // allowed, its part over empty cells is not.
        for (size_t i = 0; i < boxes.size(); ++i) all += joins[i] ? boxes[i].Clip(grid).Area() : boxes[i].Area();
        if (all - inCells > kSlack) {
            _error = object + ": collides where it has no tiles; make the level data again (python3 tools/levels/make_levels.py)";
            return false;
        }
        return true;
    }

    const TileShapes& _shapes;
    std::string& _error;
};

// Gives only false on failure, with no reason, because the caller skips such files. Nesting is
// tested before parsing, which also bounds the recursion in LevelShapeChecker::Objects.
bool ReadJson(const fs::path& file, json& doc) {
    std::string text, why;
    if (ReadRegularFile(file, text, why, kMaxLevelFileBytes) != FileReadResult::Ok || JsonNestsTooDeep(text)) return false;
    // With exceptions turned off, bad JSON comes back as a discarded value instead of a throw.
    doc = json::parse(text, nullptr, false);
    return !doc.is_discarded();
}

}  // namespace

bool CheckTiledMap(const fs::path& assetRoot, const fs::path& map, std::string& error) {
    // A table for this call alone, so a sprite's shape is compared only among this map's tilesets,
    // and no level data is checked.
    TileShapes shapes;
    try {
        return MapChecker(assetRoot, error, shapes).Map(map);
    } catch (const std::exception& e) {  // a value of a kind nothing here foresaw: still an error, not an abort
        error = map.generic_string() + ": " + e.what();
        return false;
    }
}

bool CheckTiledMaps(const fs::path& assetRoot, std::string& error) {
    std::vector<fs::path> maps, levels;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(assetRoot, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        if (!it->is_regular_file()) continue;
        if (it->path().extension() == ".tmj") maps.push_back(it->path());
        if (it->path().extension() == ".json") levels.push_back(it->path());
    }
    // Directory order is unspecified; sorting makes the same fault come first on each run, and
    // fixes which tile's shape is recorded first for a sprite.
    std::sort(maps.begin(), maps.end());
    std::sort(levels.begin(), levels.end());
    // Shared by the maps, so two of them cannot give one sprite different solid heights.
    TileShapes shapes;
    for (const fs::path& map : maps) {
        try {
            if (!MapChecker(assetRoot, error, shapes).Map(map)) return false;
        } catch (const std::exception& e) {
            error = map.generic_string() + ": " + e.what();
            return false;
        }
    }
    // Without a tile from the maps there is no shape to compare level data with.
    if (shapes.empty()) return true;
    fs::path root = assetRoot.lexically_normal();
    // Drops a trailing slash as Display does, so that the folder's name appears in the errors.
    if (root.filename().empty()) root = root.parent_path();
    LevelShapeChecker check(shapes, error);
    for (const fs::path& file : levels) {
        json doc;
        // Level data that does not read was named by the level data check already.
        if (!ReadJson(file, doc) || !doc.is_object() || !doc.contains("objects")) continue;
        const std::string shown = (root.filename() / file.lexically_normal().lexically_relative(root)).generic_string();
        // Top-level objects start from the origin; their children add to it on the way down.
        if (!check.Objects(doc["objects"], shown, {})) return false;
    }
    return true;
}

}  // namespace hk
