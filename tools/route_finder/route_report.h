#pragma once
// The route finder's report: for each crossing, how long the search took, the times of the
// fastest and of the most forgiving line (and of the committed one), how often the forgiving
// line succeeds as players play it, its narrowest press window at each obstacle, and where its
// failures gather. Written as Markdown for people and as JSON for tools (level_render --reach
// marks the press windows from it).

#include "tools/route_finder/crossing_finder.h"

#include <string>
#include <vector>

namespace hk {

struct FullRunResult {
    bool found = false;
    double runTime = 0;          // seconds of run time to the run's end
    double committedRunTime = 0;  // the committed full run's, 0 when unknown
    double searchSeconds = 0;
    std::vector<double> roundSeconds;  // of each round's search
    std::string plan, replay;
    std::vector<std::string> rounds;  // each round's moves, as tests/replays/plans/rounds/ holds them
};

class RouteReport {
public:
    void Add(CrossingResult result) { _crossings.push_back(std::move(result)); }
    void SetFullRun(FullRunResult run) { _fullRun = std::move(run), _hasFullRun = true; }
    /// Where and under what the searches ran ("15 cores, load 12"), for the report's reader.
    void SetConditions(std::string text) { _conditions = std::move(text); }

    std::string Markdown() const;
    std::string Json() const;

private:
    std::vector<CrossingResult> _crossings;
    FullRunResult _fullRun;
    bool _hasFullRun = false;
    std::string _conditions;
};

}  // namespace hk
