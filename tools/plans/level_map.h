#pragma once
// What the level map (assets/maps/level.tmj) says about the run's road: each stage's extent, the
// knight's spawn and the achievement places. Replays and the route finder judge a crossing by it.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace hk {

struct StageExtent {
    float x0 = 0, x1 = 0;  // world x of its left and right edges
};

struct AchievementPlace {
    std::string name;
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // world rectangle
    int form = -1;                          // the form it asks for
};

struct LevelMap {
    std::vector<StageExtent> stages;
    std::vector<AchievementPlace> places;
    float spawnX = 0, spawnY = 0;

    /// False with `error` naming the file when it cannot be read.
    static std::optional<LevelMap> Read(const std::filesystem::path& path, std::string& error);
};

}  // namespace hk
