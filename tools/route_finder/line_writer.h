#pragma once
// A found line's moments as a crossing's plan: its header, comments, the moments, and a last wait
// for the knight to pass the stage's end.

#include "tools/plans/plan.h"
#include "tools/route_finder/route_line.h"

#include <optional>
#include <string>
#include <vector>

namespace hk {

class RouteGame;

class LineWriter {
public:
    explicit LineWriter(RouteGame& game) : _game(game) {}

    /// Nothing when the text does not parse (it always should).
    std::optional<Plan> CrossingPlan(const PlanLine& moments, const std::vector<std::string>& comment) const;

private:
    RouteGame& _game;
};

}  // namespace hk
