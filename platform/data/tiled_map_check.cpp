#include "platform/data/tiled_map_check.h"

#include "platform/data/json_text.h"
#include "platform/settings/atomic_file.h"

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

constexpr uint64_t kOtherFlips = 0x70000000u, kGidMask = 0x0FFFFFFFu;
// Far beyond any level of ours, and small enough that nothing derived from them overflows.
constexpr int64_t kMaxSide = 100000;            // cells across or down
constexpr int64_t kMaxCells = int64_t{1} << 24;  // cells in a layer
constexpr int64_t kMaxTilePx = 4096;
constexpr size_t kMaxFileBytes = size_t{32} << 20;

// Members read by their type; a member of another type reads as absent only where that is meant.
const json* Member(const json& node, const char* key) {
    if (!node.is_object()) return nullptr;
    const auto it = node.find(key);
    return it == node.end() ? nullptr : &*it;
}

bool WholeIn(const json* v, int64_t lo, int64_t hi, int64_t& out) {
    if (!v || !v->is_number_integer()) return false;
    if (v->is_number_unsigned() && v->get<uint64_t>() > static_cast<uint64_t>(hi)) return false;
    out = v->get<int64_t>();
    return out >= lo && out <= hi;
}

bool Finite(const json* v, double& out) {
    if (!v || !v->is_number()) return false;
    out = v->get<double>();
    return std::isfinite(out);
}

class MapChecker {
public:
    MapChecker(const fs::path& root, std::string& error) : _root(root), _error(error) {
        std::error_code ec;
        _realRoot = fs::weakly_canonical(root, ec);
        if (ec) _realRoot = root.lexically_normal();
    }

    bool Map(const fs::path& file) {
        json doc;
        _file = Display(file);
        if (!Read(file, doc)) return false;
        if (!doc.is_object()) return Fail("", "not a JSON object");
        const json* orientation = Member(doc, "orientation");
        if (!orientation || *orientation != "orthogonal") return Fail("/orientation", "only orthogonal maps are read");
        if (const json* infinite = Member(doc, "infinite"); infinite && *infinite != false)
            return Fail("/infinite", "the map must be finite (false)");
        if (!WholeIn(Member(doc, "width"), 1, kMaxSide, _width))
            return Fail("/width", "a whole number from 1 to " + std::to_string(kMaxSide) + " is required");
        if (!WholeIn(Member(doc, "height"), 1, kMaxSide, _height))
            return Fail("/height", "a whole number from 1 to " + std::to_string(kMaxSide) + " is required");
        if (_width * _height > kMaxCells) return Fail("/width", "the map has more than " + std::to_string(kMaxCells) + " cells");
        if (!WholeIn(Member(doc, "tileheight"), 1, kMaxTilePx, _tilePx))
            return Fail("/tileheight", "a whole number from 1 to " + std::to_string(kMaxTilePx) + " is required");
        int64_t tileWidth = 0;
        if (!WholeIn(Member(doc, "tilewidth"), 1, kMaxTilePx, tileWidth))
            return Fail("/tilewidth", "a whole number from 1 to " + std::to_string(kMaxTilePx) + " is required");
        if (tileWidth != _tilePx) return Fail("/tilewidth", "tiles must be square");
        std::map<std::string, const json*> props;
        if (!Properties(doc, "", props)) return false;
        for (const char* key : {"originX", "topY"}) {
            double v = 0;
            if (!props.contains(key) || !Finite(props[key], v) || std::fabs(v) > 1e6)
                return Fail("/properties", std::string("the number property ") + key + " (within a million) is required");
        }
        const json* tilesets = Member(doc, "tilesets");
        if (!tilesets || !tilesets->is_array()) return Fail("/tilesets", "a list is required");
        for (size_t i = 0; i < tilesets->size(); ++i)
            if (!Tileset(file, (*tilesets)[i], "/tilesets/" + std::to_string(i))) return false;
        const json* layers = Member(doc, "layers");
        if (!layers || !layers->is_array()) return Fail("/layers", "a list is required");
        for (size_t i = 0; i < layers->size(); ++i)
            if (!Layer((*layers)[i], "/layers/" + std::to_string(i))) return false;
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
    // Inside the asset folder by its path and by what its links lead to.
    bool Inside(const fs::path& file) const {
        const fs::path lexical = file.lexically_normal().lexically_relative(_root.lexically_normal());
        if (lexical.empty() || *lexical.begin() == "..") return false;
        std::error_code ec;
        const fs::path real = fs::weakly_canonical(file, ec);
        if (ec) return false;
        const fs::path inside = real.lexically_relative(_realRoot);
        return !inside.empty() && *inside.begin() != "..";
    }
    bool Read(const fs::path& file, json& doc) {
        const std::string name = Display(file);
        if (!Inside(file)) {
            _error = name + ": the file leaves the asset folder";
            return false;
        }
        std::string text, why;
        switch (ReadRegularFile(file, text, why, kMaxFileBytes)) {
            case FileReadResult::Ok: break;
            case FileReadResult::Missing: why = "it is not there"; [[fallthrough]];
            default: _error = name + ": cannot be read (" + why + ")"; return false;
        }
        return ParseJsonText(text, name, doc, _error);
    }
    bool Properties(const json& node, const std::string& where, std::map<std::string, const json*>& out) {
        const json* list = Member(node, "properties");
        if (!list) return true;
        if (!list->is_array()) return Fail(where + "/properties", "a list is required");
        for (size_t i = 0; i < list->size(); ++i) {
            const json& p = (*list)[i];
            const json* name = Member(p, "name");
            if (!name || !name->is_string() || !Member(p, "value"))
                return Fail(where + "/properties/" + std::to_string(i), "a property needs a name and a value");
            out[name->get<std::string>()] = Member(p, "value");
        }
        return true;
    }
    bool Tileset(const fs::path& mapFile, const json& ref, const std::string& where) {
        int64_t first = 0;
        if (!WholeIn(Member(ref, "firstgid"), 1, static_cast<int64_t>(kGidMask), first))
            return Fail(where + "/firstgid", "a whole number from 1 to " + std::to_string(kGidMask) + " is required");
        json external;
        const json* ts = &ref;
        std::string outer = _file, at = where;
        if (const json* source = Member(ref, "source")) {
            if (!source->is_string()) return Fail(where + "/source", "a file name is required");
            const fs::path file = (mapFile.parent_path() / source->get<std::string>()).lexically_normal();
            if (!Inside(file)) return Fail(where + "/source", "the tileset leaves the asset folder");
            if (!Read(file, external)) return false;
            _file = Display(file);
            ts = &external;
            at.clear();
        }
        const json* tiles = Member(*ts, "tiles");
        if (!tiles || !tiles->is_array()) return Fail(at + "/tiles", "an image collection of tiles is required");
        for (size_t i = 0; i < tiles->size(); ++i) {
            const json& t = (*tiles)[i];
            const std::string tw = at + "/tiles/" + std::to_string(i);
            int64_t id = 0;
            if (!WholeIn(Member(t, "id"), 0, static_cast<int64_t>(kGidMask) - first, id))
                return Fail(tw + "/id", "a whole number from 0 that keeps the tile's id below 2^28 is required");
            std::map<std::string, const json*> props;
            if (!Properties(t, tw, props)) return false;
            if (!props.contains("sprite") || !props["sprite"]->is_string())
                return Fail(tw + "/properties", "the string property sprite is required");
            std::string sprite = props["sprite"]->get<std::string>();
            if (const auto hash = sprite.rfind('#'); hash != std::string::npos) sprite.resize(hash);
            std::error_code ec;
            if (sprite.empty() || fs::path(sprite).is_absolute() || !Inside(_root / sprite))
                return Fail(tw + "/properties", "the sprite " + props["sprite"]->get<std::string>() + " is not in the asset folder");
            if (!fs::is_regular_file(_root / sprite, ec))
                return Fail(tw + "/properties", "the sprite " + props["sprite"]->get<std::string>() + " is not there");
            double height = 0;
            if (!Finite(Member(t, "imageheight"), height) || height <= 0 || height > static_cast<double>(_tilePx))
                return Fail(tw + "/imageheight", "a picture no taller than the map's cells is required");
            _gids.push_back(first + id);
        }
        std::sort(_gids.begin(), _gids.end());
        _file = outer;
        return true;
    }
    bool Layer(const json& layer, const std::string& where) {
        const json* typeNode = Member(layer, "type");
        if (!typeNode || !typeNode->is_string()) return Fail(where + "/type", "a layer type is required");
        std::map<std::string, const json*> props;
        if (!Properties(layer, where, props)) return false;
        const std::string type = typeNode->get<std::string>();
        if (type == "objectgroup") {
            const json* objects = Member(layer, "objects");
            if (!objects || !objects->is_array()) return Fail(where + "/objects", "a list is required");
            for (size_t i = 0; i < objects->size(); ++i) {
                const json& o = (*objects)[i];
                const std::string ow = where + "/objects/" + std::to_string(i);
                double x = 0, y = 0, rotation = 0;
                if (!Finite(Member(o, "x"), x) || !Finite(Member(o, "y"), y))
                    return Fail(ow, "an object needs x and y");
                if (const json* r = Member(o, "rotation"); r && (!Finite(r, rotation) || rotation != 0))
                    return Fail(ow + "/rotation", "objects are not turned in our maps");
                for (const char* key : {"width", "height"}) {
                    double v = 0;
                    if (const json* m = Member(o, key); m && (!Finite(m, v) || v < 0))
                        return Fail(ow + "/" + key, "a size from 0 is required");
                }
                std::map<std::string, const json*> oprops;
                if (!Properties(o, ow, oprops)) return false;
            }
            return true;
        }
        if (type != "tilelayer") return Fail(where + "/type", "layer type " + type.substr(0, 40) + " is not read");
        int64_t w = 0, h = 0;
        if (!WholeIn(Member(layer, "width"), 1, kMaxSide, w) || !WholeIn(Member(layer, "height"), 1, kMaxSide, h) ||
            w != _width || h != _height)
            return Fail(where, "a tile layer must be as large as the map (whole numbers)");
        for (const char* key : {"offsetx", "offsety"}) {
            double v = 0;
            if (const json* m = Member(layer, key); m && (!Finite(m, v) || v != 0))
                return Fail(where + "/" + key, "layer offsets are not used by our maps");
        }
        const json* data = Member(layer, "data");
        if (!data || !data->is_array() || data->size() != static_cast<size_t>(_width * _height))
            return Fail(where + "/data", "a list of width x height cells (uncompressed) is required");
        for (size_t i = 0; i < data->size(); ++i) {
            const json& cell = (*data)[i];
            const std::string cw = where + "/data/" + std::to_string(i);
            if (!cell.is_number_unsigned() || cell.get<uint64_t>() > 0xFFFFFFFFu) return Fail(cw, "not a tile id");
            const uint64_t raw = cell.get<uint64_t>();
            if (raw & kOtherFlips) return Fail(cw, "only horizontal flips are drawn");
            const int64_t gid = static_cast<int64_t>(raw & kGidMask);
            if (gid != 0 && !std::binary_search(_gids.begin(), _gids.end(), gid))
                return Fail(cw, "tile id " + std::to_string(gid) + " is in no tileset");
        }
        return true;
    }

    fs::path _root, _realRoot;
    std::string& _error;
    std::string _file;
    int64_t _width = 0, _height = 0, _tilePx = 0;
    std::vector<int64_t> _gids;
};

}  // namespace

bool CheckTiledMap(const fs::path& assetRoot, const fs::path& map, std::string& error) {
    try {
        return MapChecker(assetRoot, error).Map(map);
    } catch (const std::exception& e) {  // a value of a kind nothing above foresaw: still an error, not an abort
        error = map.generic_string() + ": " + e.what();
        return false;
    }
}

bool CheckTiledMaps(const fs::path& assetRoot, std::string& error) {
    std::vector<fs::path> maps;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(assetRoot, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec))
        if (it->is_regular_file() && it->path().extension() == ".tmj") maps.push_back(it->path());
    std::sort(maps.begin(), maps.end());
    for (const fs::path& map : maps)
        if (!CheckTiledMap(assetRoot, map, error)) return false;
    return true;
}

}  // namespace hk
