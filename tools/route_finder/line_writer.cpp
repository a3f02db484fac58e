/*
 * Writes a line's moments out as plan text, headed by the game's start and closed with its goal,
 * and parses that text into the plan it returns.
 */
#include "tools/route_finder/line_writer.h"

#include "tools/route_finder/route_game.h"

namespace hk {

std::optional<Plan> LineWriter::CrossingPlan(const PlanLine& moments, const std::vector<std::string>& comment) const {
    std::string text = "# crossing: " + _game.start().Title() + "\n";
    for (const std::string& c : comment) text += "# " + c + "\n";
    const float goal = _game.GoalX();
    text += moments.Moves(&goal);
    std::string error;
    return Plan::Parse(text, _game.start().Name() + ".plan", error);
}

}  // namespace hk
