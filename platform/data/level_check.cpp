#include "platform/data/level_check.h"

#include "platform/data/asset_library.h"
#include "platform/data/scene_list.h"
#include "platform/data/tiled_map_check.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <vector>

namespace hk {

namespace fs = std::filesystem;
using nlohmann::json;

bool CheckLevelData(const fs::path& assetRoot, std::string& error, const TypeRegistry& registry,
                    std::string_view sceneList) {
    error.clear();
    if (!registry.Verify(error)) return false;
    AssetLibrary assets(assetRoot, registry);
    assets.SetPathsOnly();
    SceneList list;
    if (!list.Load(assets, sceneList, error)) return false;
    for (const std::string& scene : list.paths())
        if (!assets.CheckLevelFile(scene, error)) return false;

    std::vector<fs::path> files;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(assetRoot, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec))
        if (it->is_regular_file() && it->path().extension() == ".json") files.push_back(it->path());
    std::sort(files.begin(), files.end());

    const std::string listPath = fs::path(std::string(sceneList)).lexically_normal().generic_string();
    for (const fs::path& file : files) {
        const std::string relative = file.lexically_relative(assetRoot).generic_string();
        if (relative == listPath) continue;
        std::ifstream in(file, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        const json doc = json::parse(text.str(), nullptr, false);
        if (doc.is_discarded()) {
            // Parsing again through the loader words the error with its position.
            if (!assets.CheckLevelFile(relative, error)) return false;
            continue;
        }
        if (!doc.is_object()) continue;
        if (doc.contains("objects")) {
            if (!assets.CheckLevelFile(relative, error)) return false;
        } else if (doc.contains("type")) {
            if (!assets.CheckDataFile(relative, error)) return false;
        }
    }
    return CheckTiledMaps(assetRoot, error);  // the maps the level tool reads
}

}  // namespace hk
