#pragma once
// What a replay's header (the plan's first line, which the recorded replay keeps) says of it:
// - "# crossing: stage S form F": a practice run begun at stage F, the knight put down at the
//   start of stage S (see crossing_start.h);
// - "# full run" (", within N s"): the game from its first frame to the run's end, within 3:00
//   of run time or the time named;
// - "# from the title": the game from its first frame, to show a place is reachable;
// - "unlocks NAME, NAME..." on that line: achievements the replay must unlock;
// - "through \"NAME\"": an achievement place of the level map a crossing's knight passes through;
// - "meets every enemy": every enemy the replay comes upon must notice the knight and give chase;
// - "to its reward and back out": the side cave's reward (the ember trail) earned, and the knight
//   back in the open level on the stage it went in from.

#include <filesystem>
#include <istream>
#include <optional>
#include <string>
#include <vector>

namespace hk {

struct ReplayHeader {
    static constexpr double kFullRunLimit = 180;  // seconds: TIME_SUB_3 within reach

    bool fullRun = false;
    bool fromTitle = false;  // played from the game's first frame (a full run is too)
    int stage = 0, form = 0;  // a crossing's
    double limit = kFullRunLimit;  // a full run's run time at most, seconds
    std::vector<std::string> unlocks;
    std::string through;
    bool meetsEnemies = false;
    bool rewardAndOut = false;

    /// Reads lines up to the first that names the kind of replay; a crossing of stage 0 with
    /// form 0 when none does.
    static ReplayHeader Read(std::istream& in);
    /// The same from a file; nothing when it cannot be read.
    static std::optional<ReplayHeader> Read(const std::filesystem::path& file);
};

}  // namespace hk
