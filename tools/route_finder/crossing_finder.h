#pragma once
// One crossing from nothing: the search (route_search.h) finds lines, the fastest is kept as
// found, the few fastest are made kinder to play (line_tuner.h) and the most forgiving of them
// kept too; both are measured as players play them, and so is the committed line when given.

#include "tools/plans/plan.h"
#include "tools/route_finder/line_tuner.h"
#include "tools/route_finder/route_game.h"
#include "tools/route_finder/route_search.h"

#include <optional>
#include <string>
#include <vector>

namespace hk {

struct FoundLine {
    std::string plan;    // its text
    std::string replay;  // its recording
    bool replays = false;  // the recording, played back, reaches the goal
    Forgiveness forgiveness;
};

struct CrossingResult {
    RouteStart start;
    SearchStats search;      // all its searches, the forgiving ones too
    double findSeconds = 0;  // the search from nothing alone, to its fastest line
    std::vector<std::string> obstacles;  // names, in order
    std::optional<FoundLine> fastest, forgiving, committed;
};

struct FinderOptions {
    SearchOptions search;
    std::vector<int> jitters{1, 2, 3, 6};
    int trials = 40;
    uint64_t seed = 1;
    int tuned = 4;            // how many of each forgiving search's fastest lines are made kinder
    std::vector<int> forgivingJitters{3, 6};  // the forgiving searches' player timing, in frames
    std::string committedPlan;  // the committed line's plan, to measure beside them
    std::string assets;
    bool tune = true;
    bool measure = true;  // false: lines are only played once and recorded (a quick check)
    std::string partialPlan;  // the full run's rounds so far are written here after each round
    std::string resumePlan;   // a full run's rounds found before, played before the search goes on
};

/// False with `error` when the game does not start there.
bool FindCrossing(const RouteStart& start, const FinderOptions& options, CrossingResult& result, std::string& error);

}  // namespace hk
