#include "platform/data/tiled_map_check.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <map>
#include <sstream>
#include <vector>

namespace hk {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

constexpr uint64_t kOtherFlips = 0x70000000u, kGidMask = 0x0FFFFFFFu;

// The solid shape a tileset gives a sprite: how high its collider stands in a cell, and the
// tile it came from.
struct TileShape {
    double height = 0;  // in cells; 0 for a tile that is not solid
    std::string where;  // file and JSON path of the tile
    std::string file;   // the tileset's file, as errors name it
};
using TileShapes = std::map<std::string, TileShape>;  // by sprite, as the level data names it

std::string Number(double v) { return fmt::format("{:g}", v); }

class MapChecker {
public:
    MapChecker(const fs::path& root, std::string& error, TileShapes& shapes)
        : _root(root), _error(error), _shapes(shapes) {}

    bool Map(const fs::path& file) {
        json doc;
        if (!Read(file, doc)) return false;
        _file = Display(file);
        if (!doc.is_object()) return Fail("", "not a JSON object");
        if (doc.value("orientation", "") != "orthogonal") return Fail("/orientation", "only orthogonal maps are read");
        if (doc.value("infinite", false)) return Fail("/infinite", "the map must be finite");
        for (const char* key : {"width", "height", "tilewidth", "tileheight"})
            if (!doc.contains(key) || !doc[key].is_number_integer() || doc[key].get<int64_t>() <= 0)
                return Fail(std::string("/") + key, "a positive whole number is required");
        _width = doc["width"].get<int64_t>();
        _height = doc["height"].get<int64_t>();
        _tilePx = doc["tileheight"].get<int64_t>();
        if (doc["tilewidth"].get<int64_t>() != _tilePx) return Fail("/tilewidth", "tiles must be square");
        std::map<std::string, const json*> props;
        if (!Properties(doc, "", props)) return false;
        for (const char* key : {"originX", "topY"})
            if (!props.contains(key) || !props[key]->is_number())
                return Fail("/properties", std::string("the number property ") + key + " is required");
        if (!doc.contains("tilesets") || !doc["tilesets"].is_array()) return Fail("/tilesets", "a list is required");
        for (size_t i = 0; i < doc["tilesets"].size(); ++i)
            if (!Tileset(file, doc["tilesets"][i], "/tilesets/" + std::to_string(i))) return false;
        if (!doc.contains("layers") || !doc["layers"].is_array()) return Fail("/layers", "a list is required");
        for (size_t i = 0; i < doc["layers"].size(); ++i)
            if (!Layer(doc["layers"][i], "/layers/" + std::to_string(i))) return false;
        return true;
    }

private:
    bool Fail(const std::string& where, const std::string& what) {
        _error = _file + (where.empty() ? "" : " at " + where) + ": " + what;
        return false;
    }
    std::string Display(const fs::path& file) const {
        // As the other level data errors name files: the asset folder's name, then the path in it.
        fs::path root = _root.lexically_normal();
        if (root.filename().empty()) root = root.parent_path();
        const fs::path rel = file.lexically_normal().lexically_relative(root);
        return (rel.empty() || *rel.begin() == "..") ? file.generic_string() : (root.filename() / rel).generic_string();
    }
    bool Read(const fs::path& file, json& doc) {
        std::ifstream in(file, std::ios::binary);
        if (!in) {
            _error = Display(file) + ": cannot be read";
            return false;
        }
        std::ostringstream text;
        text << in.rdbuf();
        try {
            doc = json::parse(text.str());
        } catch (const json::parse_error& e) {
            _error = Display(file) + ": " + e.what();
            return false;
        }
        return true;
    }
    bool Properties(const json& node, const std::string& where, std::map<std::string, const json*>& out) {
        if (!node.contains("properties")) return true;
        const json& list = node["properties"];
        if (!list.is_array()) return Fail(where + "/properties", "a list is required");
        for (size_t i = 0; i < list.size(); ++i) {
            const json& p = list[i];
            if (!p.is_object() || !p.contains("name") || !p["name"].is_string() || !p.contains("value"))
                return Fail(where + "/properties/" + std::to_string(i), "a property needs a name and a value");
            out[p["name"].get<std::string>()] = &p["value"];
        }
        return true;
    }
    bool Tileset(const fs::path& mapFile, const json& ref, const std::string& where) {
        if (!ref.is_object() || !ref.contains("firstgid") || !ref["firstgid"].is_number_integer() ||
            ref["firstgid"].get<int64_t>() < 1)
            return Fail(where + "/firstgid", "a whole number from 1 is required");
        const int64_t first = ref["firstgid"].get<int64_t>();
        json external;
        const json* ts = &ref;
        std::string outer = _file, at = where;
        if (ref.contains("source")) {
            if (!ref["source"].is_string()) return Fail(where + "/source", "a file name is required");
            const fs::path file = (mapFile.parent_path() / ref["source"].get<std::string>()).lexically_normal();
            const fs::path inside = file.lexically_relative(_root.lexically_normal());
            if (inside.empty() || *inside.begin() == "..")
                return Fail(where + "/source", "the tileset leaves the asset folder");
            if (!Read(file, external)) return false;
            _file = Display(file);
            ts = &external;
            at.clear();
        }
        if (!ts->is_object() || !ts->contains("tiles") || !(*ts)["tiles"].is_array())
            return Fail(at + "/tiles", "an image collection of tiles is required");
        const json& tiles = (*ts)["tiles"];
        for (size_t i = 0; i < tiles.size(); ++i) {
            const json& t = tiles[i];
            const std::string tw = at + "/tiles/" + std::to_string(i);
            if (!t.is_object() || !t.contains("id") || !t["id"].is_number_integer() || t["id"].get<int64_t>() < 0)
                return Fail(tw + "/id", "a whole number from 0 is required");
            std::map<std::string, const json*> props;
            if (!Properties(t, tw, props)) return false;
            if (!props.contains("sprite") || !props["sprite"]->is_string())
                return Fail(tw + "/properties", "the string property sprite is required");
            std::string sprite = props["sprite"]->get<std::string>();
            if (const auto hash = sprite.rfind('#'); hash != std::string::npos) sprite.resize(hash);
            std::error_code ec;
            if (sprite.empty() || !fs::is_regular_file(_root / sprite, ec))
                return Fail(tw + "/properties", "the sprite " + props["sprite"]->get<std::string>() + " is not there");
            if (!t.contains("imageheight") || !t["imageheight"].is_number() || t["imageheight"].get<double>() <= 0 ||
                t["imageheight"].get<double>() > static_cast<double>(_tilePx))
                return Fail(tw + "/imageheight", "a picture no taller than the map's cells is required");
            double height = 0;
            if (!SolidHeight(t, props, tw, height)) return false;
            const std::string spriteName = props["sprite"]->get<std::string>();
            const TileShape shape{height, _file + " at " + tw, _file};
            if (const auto [known, added] = _shapes.emplace(spriteName, shape); !added && known->second.height != height)
                return Fail(tw + "/objectgroup", "the level data knows a tile by its sprite, and " + known->second.where +
                                                     " draws " + spriteName + " with another solid shape");
            _gids.push_back(first + t["id"].get<int64_t>());
        }
        std::sort(_gids.begin(), _gids.end());
        _file = outer;
        return true;
    }
    // A solid tile's one collision shape (Tiled's collision editor): an unturned rectangle a cell
    // wide, standing on the picture's bottom, which Tiled draws on the cell's bottom.
    bool SolidHeight(const json& t, std::map<std::string, const json*>& props, const std::string& tw, double& height) {
        static const json kNone = json::array();
        const json* group = t.contains("objectgroup") && t["objectgroup"].is_object() ? &t["objectgroup"] : nullptr;
        const json& shapes = group && group->contains("objects") && (*group)["objects"].is_array() ? (*group)["objects"] : kNone;
        const bool solid = !props.contains("solid") || !props["solid"]->is_boolean() || props["solid"]->get<bool>();
        height = 0;
        if (!solid) return shapes.empty() || Fail(tw + "/objectgroup", "a tile whose solid is false has no collision shape");
        if (shapes.size() != 1)
            return Fail(tw + "/objectgroup", "a solid tile needs its solid shape: one rectangle drawn in Tiled's collision editor");
        const json& r = shapes[0];
        for (const char* key : {"ellipse", "point", "polygon", "polyline", "text"})
            if (r.contains(key) && r[key] != false) return Fail(tw + "/objectgroup/objects/0", "the solid shape must be a rectangle");
        for (const char* key : {"x", "y", "width", "height"})
            if (!r.contains(key) || !r[key].is_number())
                return Fail(tw + "/objectgroup/objects/0", std::string("the solid shape needs a number ") + key);
        if (r.value("rotation", 0.0) != 0) return Fail(tw + "/objectgroup/objects/0", "the solid shape must not be turned");
        const double x = r["x"].get<double>(), y = r["y"].get<double>(), w = r["width"].get<double>(), h = r["height"].get<double>();
        const double cell = static_cast<double>(_tilePx);
        if (x != 0 || w != cell || h <= 0 || h > cell || y + h != t["imageheight"].get<double>())
            return Fail(tw + "/objectgroup/objects/0", "the solid shape must be a cell wide (" + Number(cell) +
                                                           "), at most a cell high and stand on the picture's bottom (imageheight " +
                                                           Number(t["imageheight"].get<double>()) + ")");
        height = h / cell;
        return true;
    }
    bool Layer(const json& layer, const std::string& where) {
        if (!layer.is_object() || !layer.contains("type") || !layer["type"].is_string())
            return Fail(where + "/type", "a layer type is required");
        std::map<std::string, const json*> props;
        if (!Properties(layer, where, props)) return false;
        const std::string type = layer["type"].get<std::string>();
        if (type == "objectgroup") {
            if (!layer.contains("objects") || !layer["objects"].is_array()) return Fail(where + "/objects", "a list is required");
            for (size_t i = 0; i < layer["objects"].size(); ++i) {
                const json& o = layer["objects"][i];
                const std::string ow = where + "/objects/" + std::to_string(i);
                if (!o.is_object() || !o.contains("x") || !o["x"].is_number() || !o.contains("y") || !o["y"].is_number())
                    return Fail(ow, "an object needs x and y");
                if (o.contains("rotation") && (!o["rotation"].is_number() || o["rotation"].get<double>() != 0))
                    return Fail(ow + "/rotation", "objects are not turned in our maps");
                std::map<std::string, const json*> oprops;
                if (!Properties(o, ow, oprops)) return false;
            }
            return true;
        }
        if (type != "tilelayer") return Fail(where + "/type", "layer type " + type + " is not read");
        if (layer.value("width", int64_t{0}) != _width || layer.value("height", int64_t{0}) != _height)
            return Fail(where, "a tile layer must be as large as the map");
        if (layer.value("offsetx", 0.0) != 0 || layer.value("offsety", 0.0) != 0)
            return Fail(where, "layer offsets are not used by our maps");
        if (!layer.contains("data") || !layer["data"].is_array() ||
            layer["data"].size() != static_cast<size_t>(_width * _height))
            return Fail(where + "/data", "a list of width x height cells (uncompressed) is required");
        const json& data = layer["data"];
        for (size_t i = 0; i < data.size(); ++i) {
            const std::string cw = where + "/data/" + std::to_string(i);
            if (!data[i].is_number_unsigned() || data[i].get<uint64_t>() > 0xFFFFFFFFu) return Fail(cw, "not a tile id");
            const uint64_t raw = data[i].get<uint64_t>();
            if (raw & kOtherFlips) return Fail(cw, "only horizontal flips are drawn");
            const int64_t gid = static_cast<int64_t>(raw & kGidMask);
            if (gid != 0 && !std::binary_search(_gids.begin(), _gids.end(), gid))
                return Fail(cw, "tile id " + std::to_string(gid) + " is in no tileset");
        }
        return true;
    }

    fs::path _root;
    std::string& _error;
    TileShapes& _shapes;
    std::string _file;
    int64_t _width = 0, _height = 0, _tilePx = 0;
    std::vector<int64_t> _gids;
};

struct Point {
    double x = 0, y = 0;
};

// A position's x and y, or (0, 0).
Point PositionOf(const json& o) {
    if (!o.is_object() || !o.contains("transform") || !o["transform"].is_object() || !o["transform"].contains("position"))
        return {};
    const json& p = o["transform"]["position"];
    if (!p.is_array() || p.size() < 2 || !p[0].is_number() || !p[1].is_number()) return {};
    return {p[0].get<double>(), p[1].get<double>()};
}

const json& Member(const json& o, const char* key) {
    static const json kNull;
    return o.is_object() && o.contains(key) ? o[key] : kNull;
}

struct Box {
    double x0, y0, x1, y1;
    double Area() const { return std::max(0.0, x1 - x0) * std::max(0.0, y1 - y0); }
    Box Clip(const Box& o) const { return {std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)}; }
};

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
    bool Tilemap(const json& o, const json& c, const std::string& file, Point at) {
        const json &tiles = Member(c, "_tiles"), &cells = Member(c, "_cells");
        const json &jw = Member(c, "_width"), &jh = Member(c, "_height"), &js = Member(c, "_cellSize");
        if (!tiles.is_array() || !cells.is_array() || !jw.is_number_integer() || !jh.is_number_integer()) return true;
        const int64_t w = jw.get<int64_t>(), h = jh.get<int64_t>();
        const double size = js.is_number() ? js.get<double>() : 1.0;
        if (w <= 0 || h <= 0 || cells.size() != static_cast<size_t>(w * h)) return true;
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
                const double ox = p.x + (offset ? off[0].get<double>() : 0), oy = p.y + (offset ? off[1].get<double>() : 0);
                if (type == "PolygonCollider") {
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
                const int64_t k = v.is_number_integer() ? std::abs(v.get<int64_t>()) : 0;
                if (k == 0 || k > static_cast<int64_t>(palette.size())) continue;
                const TileShape& shape = *palette[static_cast<size_t>(k - 1)];
                const double x0 = static_cast<double>(col) * size, y0 = static_cast<double>(h - 1 - row) * size;
                const Box square{x0, y0, x0 + size, y0 + size};
                double covered = 0, top = y0;
                for (const Box& b : boxes) {
                    const Box in = b.Clip(square);
                    if (in.Area() <= 0) continue;
                    covered += in.Area();
                    top = std::max(top, in.y1);
                }
                inCells += covered;
                const double want = shape.height * size;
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

bool ReadJson(const fs::path& file, json& doc) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    std::ostringstream text;
    text << in.rdbuf();
    doc = json::parse(text.str(), nullptr, false);
    return !doc.is_discarded();
}

}  // namespace

bool CheckTiledMap(const fs::path& assetRoot, const fs::path& map, std::string& error) {
    TileShapes shapes;
    return MapChecker(assetRoot, error, shapes).Map(map);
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
    std::sort(maps.begin(), maps.end());
    std::sort(levels.begin(), levels.end());
    TileShapes shapes;
    for (const fs::path& map : maps)
        if (!MapChecker(assetRoot, error, shapes).Map(map)) return false;
    if (shapes.empty()) return true;
    fs::path root = assetRoot.lexically_normal();
    if (root.filename().empty()) root = root.parent_path();
    LevelShapeChecker check(shapes, error);
    for (const fs::path& file : levels) {
        json doc;
        // Level data that does not read was named by the level data check already.
        if (!ReadJson(file, doc) || !doc.is_object() || !doc.contains("objects")) continue;
        const std::string shown = (root.filename() / file.lexically_normal().lexically_relative(root)).generic_string();
        if (!check.Objects(doc["objects"], shown, {})) return false;
    }
    return true;
}

}  // namespace hk
