#pragma once
// The fastest full run the search finds: from the title, round after round (each from the start
// with that round's blade, over the open stages and into the dragon, then its end sequence), each
// round the fastest line found from where the one before left the knight. The rounds make one
// plan (as tools/levels/compose_full_run.py writes them), recorded from the program's first frame.

#include "tools/route_finder/crossing_finder.h"
#include "tools/route_finder/route_report.h"

#include <filesystem>
#include <string>

namespace hk {

/// False with `error` when the game cannot be played; `result.found` says whether a run was.
bool FindFullRun(const FinderOptions& options, FullRunResult& result, std::string& error);
/// The run time a full run's replay ends the run with; 0 when it does not end it.
double CommittedRunTime(const std::filesystem::path& replay, const std::string& assets);

}  // namespace hk
