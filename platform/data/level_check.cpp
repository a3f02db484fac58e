/*
 * Runs the whole level data check and stops at the first failure, passing its message up through
 * `error`. The registry is verified first because all later reading relies on its descriptions.
 * Listed scenes follow, then a sorted walk of the folder that picks a check by each document's
 * top-level keys, and Tiled maps come last.
 */
#include "platform/data/level_check.h"

#include "platform/data/asset_library.h"
#include "platform/data/json_text.h"
#include "platform/data/scene_list.h"
#include "platform/data/tiled_map_check.h"

#include "platform/settings/atomic_file.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <vector>

namespace hk {

namespace fs = std::filesystem;
using nlohmann::json;

bool CheckLevelData(const fs::path& assetRoot, std::string& error, const TypeRegistry& registry,
                    std::string_view sceneList, const std::function<void(AssetLibrary&)>& loaders) {
    error.clear();
    if (!registry.Verify(error)) return false;
    AssetLibrary assets(assetRoot, registry);
    if (loaders) loaders(assets);
    else assets.SetPathsOnly();
    SceneList list;
    if (!list.Load(assets, sceneList, error)) return false;
    for (const std::string& scene : list.paths())
        if (!assets.CheckLevelFile(scene, error)) return false;

    std::vector<fs::path> files;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(assetRoot, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec))
        if (it->is_regular_file() && it->path().extension() == ".json") files.push_back(it->path());
    // Directory iteration has no set order; sorting makes the same bad file the first one reported
    // on every run.
    std::sort(files.begin(), files.end());

    // Normalized so that a list given as "scenes/./scenes.json" still equals the walk's
    // "scenes/scenes.json" and is skipped; list.Load has already read it.
    const std::string listPath = fs::path(std::string(sceneList)).lexically_normal().generic_string();
    for (const fs::path& file : files) {
        const std::string relative = file.lexically_relative(assetRoot).generic_string();
        if (relative == listPath) continue;
        // Confinement first: a link out of the folder is never opened.
        fs::path resolved;
        if (!assets.ResolvePath(relative, resolved, error)) {
            error = assets.DisplayName(relative) + ": " + error;
            return false;
        }
        std::string text, why;
        if (ReadRegularFile(resolved, text, why, kMaxLevelFileBytes) != FileReadResult::Ok) {
            error = assets.DisplayName(relative) + ": cannot be read" + (why.empty() ? "" : " (" + why + ")");
            return false;
        }
        json doc;
        // Syntax is checked before the kind is known, so even a .json file that is neither level
        // nor data asset must parse.
        if (!ParseJsonText(text, assets.DisplayName(relative), doc, error)) return false;
        if (!doc.is_object()) continue;
        // "objects" is tested first, so a document with both keys is checked as a level file.
        if (doc.contains("objects")) {
            if (!assets.CheckLevelFile(relative, error)) return false;
        } else if (doc.contains("type")) {
            if (!assets.CheckDataFile(relative, error)) return false;
        }
    }
    return CheckTiledMaps(assetRoot, error);  // the maps the level tool reads
}

}  // namespace hk
