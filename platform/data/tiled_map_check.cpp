/*
 * Checks Tiled JSON maps against the subset accepted here and stops at the first fault. The map's
 * header comes first, then its tilesets, then its layers: tile pictures are measured against the
 * header's cell height, and layer cells are looked up among the tile ids the tilesets gave. A
 * failing step writes the file and the reason into the caller's error string and returns false,
 * which its callers only pass on. The folder check runs the same single-map check over a sorted
 * list of files.
 */
#include "platform/data/tiled_map_check.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <map>
#include <sstream>
#include <vector>

namespace hk {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// A cell holds flip flags in its top four bits and the tile id in the lower 28. The horizontal
// flag, 0x80000000, is in neither mask: 0x80000005 passes the flip test and gives id 5, while
// 0x40000005 is refused.
constexpr uint64_t kOtherFlips = 0x70000000u, kGidMask = 0x0FFFFFFFu;

// The state of one map's check. Tile ids pile up in _gids and are not cleared, so each map needs
// its own instance; the error string belongs to the caller and must outlive it.
class MapChecker {
public:
    MapChecker(const fs::path& root, std::string& error) : _root(root), _error(error) {}

    bool Map(const fs::path& file) {
        json doc;
        if (!Read(file, doc)) return false;
        // Set only now because Read names the file in its own errors; from here on Fail uses it.
        _file = Display(file);
        if (!doc.is_object()) return Fail("", "not a JSON object");
        if (doc.value("orientation", "") != "orthogonal") return Fail("/orientation", "only orthogonal maps are read");
        if (doc.value("infinite", false)) return Fail("/infinite", "the map must be finite");
        // A number written as 32.0 is parsed as floating point and refused, even though its value
        // is whole.
        for (const char* key : {"width", "height", "tilewidth", "tileheight"})
            if (!doc.contains(key) || !doc[key].is_number_integer() || doc[key].get<int64_t>() <= 0)
                return Fail(std::string("/") + key, "a positive whole number is required");
        _width = doc["width"].get<int64_t>();
        _height = doc["height"].get<int64_t>();
        _tilePx = doc["tileheight"].get<int64_t>();
        if (doc["tilewidth"].get<int64_t>() != _tilePx) return Fail("/tilewidth", "tiles must be square");
        // The pointers lead into doc, so they are good only while it lives and is not changed.
        std::map<std::string, const json*> props;
        if (!Properties(doc, "", props)) return false;
        for (const char* key : {"originX", "topY"})
            if (!props.contains(key) || !props[key]->is_number())
                return Fail("/properties", std::string("the number property ") + key + " is required");
        if (!doc.contains("tilesets") || !doc["tilesets"].is_array()) return Fail("/tilesets", "a list is required");
        // Must run before the layers, whose cells are searched for among the ids collected here.
        for (size_t i = 0; i < doc["tilesets"].size(); ++i)
            if (!Tileset(file, doc["tilesets"][i], "/tilesets/" + std::to_string(i))) return false;
        if (!doc.contains("layers") || !doc["layers"].is_array()) return Fail("/layers", "a list is required");
        for (size_t i = 0; i < doc["layers"].size(); ++i)
            if (!Layer(doc["layers"][i], "/layers/" + std::to_string(i))) return false;
        return true;
    }

private:
    // Returns false so that a check can report and leave in one statement. The result reads like
    // "assets/a.tmj at /layers/0/type: a layer type is required"; an empty path leaves out the
    // "at" part.
    bool Fail(const std::string& where, const std::string& what) {
        _error = _file + (where.empty() ? "" : " at " + where) + ": " + what;
        return false;
    }
    std::string Display(const fs::path& file) const {
        // As the other level data errors name files: the asset folder's name, then the path in it.
        fs::path root = _root.lexically_normal();
        // A root written with a trailing slash has an empty last part; its parent path is the same
        // folder with a usable name.
        if (root.filename().empty()) root = root.parent_path();
        const fs::path rel = file.lexically_normal().lexically_relative(root);
        // With root game/assets, the file game/assets/maps/a.tmj shows as assets/maps/a.tmj. A
        // file outside the root keeps its path as given.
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
    // Indexes a node's property list by name. A missing list is fine and leaves the map as it was;
    // of two properties with the same name the later one wins. The pointers lead into node.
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
    // Handles a tileset embedded in the map as well as one in a file of its own: ts points at
    // whichever holds the tiles, while firstgid comes from the map's entry in both cases.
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
            // The source is relative to the map's folder. For root/maps/a.tmj, ../tiles/t.tsj
            // becomes root/tiles/t.tsj and is accepted, while ../../t.tsj comes out above the root
            // and is refused.
            const fs::path file = (mapFile.parent_path() / ref["source"].get<std::string>()).lexically_normal();
            const fs::path inside = file.lexically_relative(_root.lexically_normal());
            if (inside.empty() || *inside.begin() == "..")
                return Fail(where + "/source", "the tileset leaves the asset folder");
            if (!Read(file, external)) return false;
            // Errors now have to name the tileset file, and their JSON paths start again at its
            // top, hence the cleared prefix below.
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
            // Only the part before the last # is a file: art/tree.png#trunk looks for
            // art/tree.png. The message below still shows the full name.
            if (const auto hash = sprite.rfind('#'); hash != std::string::npos) sprite.resize(hash);
            // With an error code, a failed file query counts as a missing sprite instead of
            // throwing.
            std::error_code ec;
            if (sprite.empty() || !fs::is_regular_file(_root / sprite, ec))
                return Fail(tw + "/properties", "the sprite " + props["sprite"]->get<std::string>() + " is not there");
            if (!t.contains("imageheight") || !t["imageheight"].is_number() || t["imageheight"].get<double>() <= 0 ||
                t["imageheight"].get<double>() > static_cast<double>(_tilePx))
                return Fail(tw + "/imageheight", "a picture no taller than the map's cells is required");
            // Layers use map-wide ids: with firstgid 101, tile 7 is cell value 108. Ids are listed
            // one by one because a tileset's own ids may have gaps.
            _gids.push_back(first + t["id"].get<int64_t>());
        }
        // Layer searches this list by halving, so it has to be in order once the last tileset is
        // in.
        std::sort(_gids.begin(), _gids.end());
        // Back to the map for the errors that follow. The failing returns above skip this, since
        // the whole check ends with them.
        _file = outer;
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
                // The values are not used; the call only checks that the list is well formed.
                std::map<std::string, const json*> oprops;
                if (!Properties(o, ow, oprops)) return false;
            }
            return true;
        }
        if (type != "tilelayer") return Fail(where + "/type", "layer type " + type + " is not read");
        // A missing size reads as 0 and fails here, since the map's own sizes are at least 1.
        if (layer.value("width", int64_t{0}) != _width || layer.value("height", int64_t{0}) != _height)
            return Fail(where, "a tile layer must be as large as the map");
        if (layer.value("offsetx", 0.0) != 0 || layer.value("offsety", 0.0) != 0)
            return Fail(where, "layer offsets are not used by our maps");
        // Tiled writes compressed or base64 data as a string, which fails the list test. A 20 x 10
        // map needs exactly 200 entries.
        if (!layer.contains("data") || !layer["data"].is_array() ||
            layer["data"].size() != static_cast<size_t>(_width * _height))
            return Fail(where + "/data", "a list of width x height cells (uncompressed) is required");
        const json& data = layer["data"];
        for (size_t i = 0; i < data.size(); ++i) {
            const std::string cw = where + "/data/" + std::to_string(i);
            // Negative and fractional numbers are not unsigned in the parsed JSON, so they stop
            // here, before the bit tests.
            if (!data[i].is_number_unsigned() || data[i].get<uint64_t>() > 0xFFFFFFFFu) return Fail(cw, "not a tile id");
            const uint64_t raw = data[i].get<uint64_t>();
            if (raw & kOtherFlips) return Fail(cw, "only horizontal flips are drawn");
            const int64_t gid = static_cast<int64_t>(raw & kGidMask);
            // Id 0 is an empty cell and belongs to no tileset.
            if (gid != 0 && !std::binary_search(_gids.begin(), _gids.end(), gid))
                return Fail(cw, "tile id " + std::to_string(gid) + " is in no tileset");
        }
        return true;
    }

    fs::path _root;
    std::string& _error;
    // Display name of the file being checked, for Fail; Tileset switches it for a while.
    std::string _file;
    int64_t _width = 0, _height = 0, _tilePx = 0;
    std::vector<int64_t> _gids;
};

}  // namespace

bool CheckTiledMap(const fs::path& assetRoot, const fs::path& map, std::string& error) {
    // A fresh checker for each map keeps one map's tile ids from vouching for another's cells.
    return MapChecker(assetRoot, error).Map(map);
}

bool CheckTiledMaps(const fs::path& assetRoot, std::string& error) {
    std::vector<fs::path> maps;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(assetRoot, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec))
        if (it->is_regular_file() && it->path().extension() == ".tmj") maps.push_back(it->path());
    // Directory order is unspecified; sorting makes the first reported fault the same on each run.
    std::sort(maps.begin(), maps.end());
    for (const fs::path& map : maps)
        if (!CheckTiledMap(assetRoot, map, error)) return false;
    return true;
}

}  // namespace hk
