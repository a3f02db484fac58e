// The developer check of a Tiled map: any bytes as the map (or, after a leading 'T', as its
// tileset) end in a pass or an error naming the file, never in an abort, a hang or a read
// out of the asset folder.

#include "fuzz_check.h"
#include "fuzz_scratch.h"
#include "platform/data/tiled_map_check.h"

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>
#include <string_view>

namespace {

constexpr std::string_view kTileset =
    R"({"tiles": [{"id": 0, "imageheight": 32, "properties": [{"name": "sprite", "value": "sprites/tile.svg"}],
                   "objectgroup": {"objects": [{"x": 0, "y": 0, "width": 32, "height": 32}]}},
                  {"id": 1, "imageheight": 16, "properties": [{"name": "sprite", "value": "sprites/tile.svg#top50"}],
                   "objectgroup": {"objects": [{"x": 0, "y": 0, "width": 32, "height": 16}]}}]})";
constexpr std::string_view kMap = R"({"orientation": "orthogonal", "width": 3, "height": 2, "tilewidth": 32,
    "tileheight": 32, "properties": [{"name": "originX", "value": -1}, {"name": "topY", "value": 2}],
    "tilesets": [{"firstgid": 1, "source": "terrain.tsj"}],
    "layers": [{"type": "tilelayer", "name": "Terrain", "width": 3, "height": 2, "data": [0, 0, 0, 1, 2, 2147483649]},
               {"type": "objectgroup", "objects": [{"x": 10, "y": 5}]}]})";

void Write(const std::filesystem::path& p, std::string_view text) {
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary).write(text.data(), static_cast<std::streamsize>(text.size()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    // One asset folder for every input: only the map and its tileset change.
    static const std::filesystem::path root = [] {
        const std::filesystem::path r = hk::fuzz::FreshScratch() / "assets";
        Write(r / "sprites/tile.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10"/>)");
        return r;
    }();
    const bool tileset = !input.empty() && input.front() == 'T';
    if (tileset) input.remove_prefix(1);
    Write(root / "maps/terrain.tsj", tileset ? input : kTileset);
    Write(root / "maps/level.tmj", tileset ? kMap : input);
    std::string error;
    if (hk::CheckTiledMap(root, root / "maps/level.tmj", error)) return 0;
    // Only files in the folder are ever read, so every error names one there.
    HK_FUZZ_CHECK(error.starts_with("assets/"), "an error that names no file of the folder: %s", error.c_str());
    return 0;
}
