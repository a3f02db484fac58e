#pragma once
// The scenes of the game by build index, read from a data file.

#include "platform/data/asset_library.h"

#include <string>
#include <string_view>
#include <vector>

namespace hk {

/// File format: {"scenes": ["scenes/title.json", "scenes/level1.json", ...]}; build index 0 is the first.
/// A scene is named by its path ("scenes/level1.json"), its path without ".json", or its bare file
/// name ("level1"); bare names must therefore be unique.
class SceneList {
public:
    SceneList() = default;
    explicit SceneList(std::vector<std::string> paths) : _paths(std::move(paths)) {}

    /// Reads the list and checks that every scene file exists inside the asset folder.
    bool Load(const AssetLibrary& assets, std::string_view path, std::string& error);

    int size() const { return static_cast<int>(_paths.size()); }
    /// Path of the scene at `buildIndex`; empty when out of range.
    const std::string& PathAt(int buildIndex) const;
    /// Build index of the scene named by a path or bare name, or -1.
    int IndexOf(std::string_view nameOrPath) const;
    const std::vector<std::string>& paths() const { return _paths; }

private:
    std::vector<std::string> _paths;
};

}  // namespace hk
