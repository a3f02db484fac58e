#pragma once
// The developer check of all level data, for `--check` and tools.

#include "platform/data/type_registry.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace hk {

/// Checks the registry, the scene list, every scene in it with everything it references, then every
/// other .json file under `assetRoot` that is a scene, template ({"objects": ...}) or data asset
/// ({"type": ...}), in path order, then every Tiled map (.tmj) and its tilesets; other .json files are
/// left to their own tools.
/// Stops at the first bad file: false, with `error` naming the file and the JSON path.
bool CheckLevelData(const std::filesystem::path& assetRoot, std::string& error,
                    const TypeRegistry& registry = TypeRegistry::Global(),
                    std::string_view sceneList = "scenes/scenes.json");

}  // namespace hk
