#pragma once
// The developer check of all level data, for `--check` and tools.

#include "platform/data/type_registry.h"

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace hk {

class AssetLibrary;

/// Checks the registry, the scene list, every scene in it with everything it references, then every
/// other .json file under `assetRoot` that is a scene, template ({"objects": ...}) or data asset
/// ({"type": ...}), in path order, then every Tiled map (.tmj) and its tilesets; other .json files are
/// left to their own tools.
/// Stops at the first bad file: false, with `error` naming the file and the JSON path.
/// Without `loaders` asset paths are only checked; with it, it plugs in the loaders (images,
/// sounds) so that every asset is loaded as the game would load it.
bool CheckLevelData(const std::filesystem::path& assetRoot, std::string& error,
                    const TypeRegistry& registry = TypeRegistry::Global(),
                    std::string_view sceneList = "scenes/scenes.json",
                    const std::function<void(AssetLibrary&)>& loaders = {});

}  // namespace hk
