/*
 * Formats the collected crossing results, and a full run if one was set, as Markdown tables or as
 * JSON. Both forms read the same stored results and change nothing, so they can be asked for in
 * either order. The Markdown rounds its numbers and puts a dash where a line or a rate is absent,
 * through the small helpers below; the JSON keeps the numbers unrounded and leaves an absent line
 * out.
 */
#include "tools/route_finder/route_report.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <map>

namespace hk {

namespace {

std::string Fixed(double v, int digits = 2) {
    char b[32];
    std::snprintf(b, sizeof b, "%.*f", digits, v);
    return b;
}

// The dash stands both for no line and for a line without success, whose frame count is not shown
// as a time. 90 frames give "1.50 s".
std::string LineTime(const std::optional<FoundLine>& line) {
    if (!line || !line->forgiveness.success) return "-";
    return Fixed(static_cast<double>(line->forgiveness.frames) / 60.0) + " s";
}

// `which` picks the table to read, reacting or openLoop, so one helper fills both groups of
// columns. The rates are printed unscaled and must already be per cents: 87.6 gives "88 %". A
// jitter that has no entry gives a dash, which keeps it apart from a rate of 0 %.
std::string Rate(const std::optional<FoundLine>& line, const std::map<int, double> Forgiveness::*which, int jitter) {
    if (!line) return "-";
    const auto& rates = line->forgiveness.*which;
    const auto it = rates.find(jitter);
    return it == rates.end() ? "-" : Fixed(it->second, 0) + " %";
}

/// Whether the replays written of the found lines, played back, reach the stage's end.
std::string Replays(const CrossingResult& c) {
    std::string out;
    // The fastest line's answer comes first. When only one of the two lines exists a single word
    // is written, which does not say whose it is.
    for (const auto* line : {&c.fastest, &c.forgiving})
        if (*line) out += std::string(out.empty() ? "" : " / ") + ((*line)->replays ? "yes" : "NO");
    return out.empty() ? "-" : out;
}

/// Each obstacle's narrowest window, in the order of the obstacles.
std::string Windows(const CrossingResult& c, const std::optional<FoundLine>& line) {
    if (!line) return "-";
    // Keyed by the obstacle's index, so the loop below comes out in the obstacles' order whatever
    // order the windows are in.
    std::map<size_t, double> narrowest;
    for (const PressWindow& w : line->forgiveness.windows) {
        const auto it = narrowest.find(w.obstacle);
        // Windows of 50 and 33 ms at one obstacle leave 33.
        if (it == narrowest.end() || w.Milliseconds() < it->second) narrowest[w.obstacle] = w.Milliseconds();
    }
    std::string out;
    for (const auto& [i, ms] : narrowest) {
        // An index past the last obstacle belongs to the stretch after it. LineJson uses the same
        // words for it.
        const std::string name = i < c.obstacles.size() ? c.obstacles[i] : "the run-out to the end";
        out += (out.empty() ? "" : "; ") + name + ": " + Fixed(ms, 0);
    }
    return out.empty() ? "-" : out;
}

nlohmann::ordered_json LineJson(const CrossingResult& c, const FoundLine& line) {
    nlohmann::ordered_json j;
    const Forgiveness& f = line.forgiveness;
    j["success"] = f.success;
    j["replays"] = line.replays;
    j["frames"] = f.frames;
    j["seconds"] = static_cast<double>(f.frames) / 60.0;
    // JSON object keys are strings, hence to_string. A table with no entries leaves its key out
    // altogether, so a reader has to allow for "reacting", "openLoop" or "failures" being absent.
    for (const auto& [jitter, rate] : f.reacting) j["reacting"][std::to_string(jitter)] = rate;
    for (const auto& [jitter, rate] : f.openLoop) j["openLoop"][std::to_string(jitter)] = rate;
    for (const auto& [jitter, where] : f.failures) j["failures"][std::to_string(jitter)] = where;
    // Made an array up front, so that a line without windows still writes an empty list and not a
    // missing key.
    j["windows"] = nlohmann::ordered_json::array();
    for (const PressWindow& w : f.windows) {
        nlohmann::ordered_json wj;
        wj["moment"] = w.moment;
        // The sign is turned, so a `lo` of -3 reads as 3 frames early.
        wj["early"] = -w.lo;
        wj["late"] = w.hi;
        wj["milliseconds"] = w.Milliseconds();
        wj["x"] = {w.x0, w.x1};
        wj["at"] = w.at;
        wj["obstacle"] = w.obstacle < c.obstacles.size() ? c.obstacles[w.obstacle] : "the run-out to the end";
        j["windows"].push_back(wj);
    }
    j["plan"] = line.plan;
    return j;
}

}  // namespace

std::string RouteReport::Markdown() const {
    std::string out =
        "# Routes\n\n"
        "Every crossing (a stage with a blade) found by `tools/route_finder` from nothing, then played as\n"
        "players play it: in the reacting trials each moment's keys (a press, a release, or both) come at\n"
        "the moment the line waits for (a place the knight reaches, or a time after the keys before) moved\n"
        "by a random whole number of frames up to ±N either way; in the open-loop trials every key event of\n"
        "the line's recording is moved so, nothing reacting. Trials are seeded. *Fastest* is the fastest\n"
        "line found; *forgiving* the most forgiving of the fastest line and the few fastest of the forgiving\n"
        "searches, as found or with each moment moved to the middle of its press window; *committed* the\n"
        "line in `tests/replays/`. Success rates are the forgiving line's. *Found in* is the search from\n"
        "nothing to its fastest line; *all searches* adds the forgiving searches; *replays* whether the\n"
        "fastest and the forgiving line's recordings, played back, reach the stage's end.\n\n";
    if (!_conditions.empty()) out += _conditions + "\n\n";
    // The heading, the rule under it and each row below hold fifteen cells in the same order; a
    // column added to one has to be added to all three.
    out += "| crossing | found in | all searches | replays | fastest | forgiving | committed | ±1 | ±2 | ±3 | ±6 | open loop ±3 | open loop ±6 | "
           "committed ±3 / ±6 | failures at ±6 |\n"
           "|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|\n";
    for (const CrossingResult& c : _crossings) {
        // The failures cell checks count(6) before at(6), since at throws when nothing is stored
        // for that jitter.
        out += "| " + c.start.Title() + " | " + Fixed(c.findSeconds, 1) + " s | " + Fixed(c.search.seconds, 1) + " s" + (c.search.outOfTime ? " (out of time)" : "") +
               " | " + Replays(c) + " | " + LineTime(c.fastest) + " | " + LineTime(c.forgiving) + " | " + LineTime(c.committed) + " | " +
               Rate(c.forgiving, &Forgiveness::reacting, 1) + " | " + Rate(c.forgiving, &Forgiveness::reacting, 2) + " | " +
               Rate(c.forgiving, &Forgiveness::reacting, 3) + " | " + Rate(c.forgiving, &Forgiveness::reacting, 6) + " | " +
               Rate(c.forgiving, &Forgiveness::openLoop, 3) + " | " + Rate(c.forgiving, &Forgiveness::openLoop, 6) + " | " +
               Rate(c.committed, &Forgiveness::reacting, 3) + " / " + Rate(c.committed, &Forgiveness::reacting, 6) + " | " +
               (c.forgiving && c.forgiving->forgiveness.failures.count(6) ? c.forgiving->forgiveness.failures.at(6) : "-") +
               " |\n";
    }
    out += "\n## The narrowest press window at each obstacle, in milliseconds\n\n"
           "The frames a single moment may come early or late and the forgiving line still succeed (others on\n"
           "time), as milliseconds; the committed line's beside it.\n\n"
           "| crossing | forgiving line | committed line |\n|---|---|---|\n";
    for (const CrossingResult& c : _crossings)
        out += "| " + c.start.Title() + " | " + Windows(c, c.forgiving) + " | " + Windows(c, c.committed) + " |\n";
    // Without SetFullRun the section is left out, while a run that was set but not found gets a
    // sentence saying so.
    if (_hasFullRun) {
        out += "\n## Full run\n\n";
        if (!_fullRun.found) {
            out += "No full run was found.\n";
        } else {
            out += "From the title to the run's end in " + Fixed(_fullRun.runTime) + " s of run time";
            if (_fullRun.committedRunTime > 0) out += " (the committed run: " + Fixed(_fullRun.committedRunTime) + " s)";
            out += "; searched in " + Fixed(_fullRun.searchSeconds, 1) + " s (rounds:";
            for (double s : _fullRun.roundSeconds) out += " " + Fixed(s, 1);
            out += " s).\n";
        }
    }
    return out;
}

std::string RouteReport::Json() const {
    nlohmann::ordered_json j;
    j["conditions"] = _conditions;
    j["crossings"] = nlohmann::ordered_json::array();
    for (const CrossingResult& c : _crossings) {
        nlohmann::ordered_json cj;
        cj["name"] = c.start.Name();
        cj["stage"] = c.start.stage;
        cj["form"] = c.start.form;
        cj["findSeconds"] = c.findSeconds;
        cj["searchSeconds"] = c.search.seconds;
        cj["tries"] = c.search.tries;
        cj["obstacles"] = c.obstacles;
        // Each of the three keys is there only when its line is, so a reader must test for it
        // first.
        if (c.fastest) cj["fastest"] = LineJson(c, *c.fastest);
        if (c.forgiving) cj["forgiving"] = LineJson(c, *c.forgiving);
        if (c.committed) cj["committed"] = LineJson(c, *c.committed);
        j["crossings"].push_back(cj);
    }
    if (_hasFullRun) {
        // Written for a run that was not found too, with "found" false. The run's plan, replay and
        // round moves are not part of it.
        j["fullRun"] = {{"found", _fullRun.found}, {"runTime", _fullRun.runTime},
                        {"committedRunTime", _fullRun.committedRunTime}, {"searchSeconds", _fullRun.searchSeconds},
                        {"roundSeconds", _fullRun.roundSeconds}};
    }
    // An ordered_json keeps its keys as they were inserted, so the order of the assignments above
    // is the order in the text. The dump throws if a string in it is not valid UTF-8.
    return j.dump(1) + "\n";
}

}  // namespace hk
