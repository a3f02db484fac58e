/*
 * Turns the level map's JSON into world coordinates for the stages, the achievement places and the
 * spawn. Map-wide properties give the world origin, then each object of the object layers is
 * sorted by its kind. Any JSON error on the way, from bad syntax to an absent key, ends the read
 * with a message instead of an exception.
 */
#include "tools/plans/level_map.h"

#include <nlohmann/json.hpp>

#include <fstream>

namespace hk {

std::optional<LevelMap> LevelMap::Read(const std::filesystem::path& path, std::string& error) {
    using nlohmann::json;
    std::ifstream in(path);
    if (!in) {
        error = path.string() + ": cannot be read";
        return std::nullopt;
    }
    try {
        const json map = json::parse(in);
        float originX = 0, topY = 0;
        for (const json& p : map.at("properties")) {
            if (p.at("name") == "originX") originX = p.at("value").get<float>();
            if (p.at("name") == "topY") topY = p.at("value").get<float>();
        }
        // Object positions are divided by the tile width, so one tile is one world unit.
        const float px = map.at("tilewidth").get<float>();
        LevelMap out;
        for (const json& layer : map.at("layers")) {
            if (layer.at("type") != "objectgroup") continue;
            for (const json& o : layer.at("objects")) {
                const std::string kind = o.value("class", o.value("type", ""));
                const float x = originX + o.at("x").get<float>() / px;
                const std::vector<json> props = o.value("properties", std::vector<json>{});
                if (kind == "Spawn") {
                    out.spawnX = x;
                    // Map y grows downwards and world y upwards: with topY 10 and 16-pixel tiles,
                    // y = 32 becomes 8.
                    out.spawnY = topY - o.at("y").get<float>() / px;
                }
                if (kind == "AchievementTrigger") {
                    // The object's lower edge, y + height, gives y0, which keeps y0 below y1.
                    AchievementPlace place{o.at("name"), x,
                                           topY - (o.at("y").get<float>() + o.at("height").get<float>()) / px,
                                           x + o.at("width").get<float>() / px, topY - o.at("y").get<float>() / px};
                    for (const json& p : props)
                        if (p.at("name") == "requiredSwordLength") place.form = p.at("value").get<int>();
                    out.places.push_back(place);
                }
                if (kind != "Stage") continue;
                int index = -1;
                for (const json& p : props)
                    if (p.at("name") == "index") index = p.at("value").get<int>();
                // A stage without an index is skipped, as it has no slot to go to.
                if (index < 0) continue;
                // Stages may come in any order: index 3 grows the list to 4, and slots not yet
                // filled hold 0, 0.
                if (out.stages.size() <= static_cast<size_t>(index)) out.stages.resize(static_cast<size_t>(index) + 1);
                out.stages[static_cast<size_t>(index)] = {x, x + o.at("width").get<float>() / px};
            }
        }
        return out;
    } catch (const json::exception& e) {
        error = path.string() + ": " + e.what();
        return std::nullopt;
    }
}

}  // namespace hk
