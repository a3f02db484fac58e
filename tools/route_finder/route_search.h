#pragma once
// The search for lines: a beam over the level's obstacles. From each line kept so far, with the
// knight before its next obstacle, moves of a few kinds are tried over a grid of places and
// holds: walk on; swing the blade on the run (pressed at a place, held a while); walk up to the
// obstacle and climb it with the blade; wheel the blade along from one place to another; each
// of the middle two also after laying the blade behind first. A move is a few changes of the
// keys, each waiting for what a plan's moves wait for (a place, the walk blocked, a time after
// the change before), so a line is its plan. A move counts when the knight stands past the
// obstacle (beyond a ledge's top, over a pit, at the goal); moves are scored by the frames to
// the goal they promise (those played, and the rest of the way at a walk), the soonest few, one
// per place and pose, going on to the next obstacle. The forgiving search also plays each move
// with its changes a player's few frames early or late, and scores the ways that then miss as
// lost time. The game's states live in a StateTree, so each try plays only its own move.

#include "tools/route_finder/level_profile.h"
#include "tools/route_finder/route_game.h"
#include "tools/route_finder/route_line.h"

#include <cstdint>
#include <string>
#include <vector>

namespace hk {

/// One move: a few changes of the keys (PlanMoment: what each waits for and what it holds from
/// then on), each moved `shift` frames later (earlier when negative) as a player's might be.
struct Move {
    enum class Kind { Walk, Swing, Climb, Wheel, WheelBack, LaySwing, LayClimb };
    std::vector<PlanMoment> changes;
    std::vector<int> shifts;  // one a change, 0 when missing
    std::string what;         // for people: "swing at x 3.5 held 24 frames"
    Kind kind = Kind::Walk;

    std::string Encode() const;
    static Move Decode(const std::string& text);
};

struct SearchOptions {
    int beam = 6;            // lines kept past each obstacle
    int step = 6;            // frames: the grid of holds (five physics steps)
    int workers = 8;         // children playing at once
    double budget = 600;     // seconds of search
    int moveFrames = 600;    // a move that has not got the knight past its obstacle by then fails
    float placeStep = 0.5f;  // the grid of places
    int holdSteps = 2;       // the grid of holds, in steps
    /// Keep the moves that still work with a player's timing before faster ones that do not:
    /// each change alone up to `jitter` frames off, and the move played from each of the line's
    /// `shadows` (its moves played a few frames off at random); each way that misses costs
    /// `shiftCost` frames. Only the soonest move of each kind, place and pose past each obstacle
    /// (`shiftTried` of them) is tried so.
    bool forgiving = false;
    int jitter = 3, shadows = 6, shiftCost = 60, shiftTried = 60;
    bool verbose = false;
};

struct SearchStats {
    double seconds = 0;
    int64_t tries = 0;
    bool outOfTime = false;
    size_t obstaclesPassed = 0;  // by the furthest line, when none reached the goal
};

/// A line the search found: its moments (the first at the line's start), and the frames to the
/// goal.
struct FoundRoute {
    PlanLine moments;
    int64_t frames = 0;
    double penalty = 0;  // forgiving: frames charged for the ways its moves missed with a player's timing
};

class RouteSearch {
public:
    RouteSearch(RouteGame& game, const LevelProfile& profile, SearchOptions options)
        : _game(game), _profile(profile), _options(std::move(options)) {}

    /// From the game as it stands now; the lines that reach the goal, soonest first.
    std::vector<FoundRoute> Find();
    const SearchStats& stats() const { return _stats; }

private:
    struct Outcome;
    /// Plays `move` for obstacle `target` on the game in this process (a child of the tree).
    Outcome Play(const Move& move, size_t target);
    /// Obstacle `i` is behind a knight seen so (i = the obstacle count: the goal is reached).
    bool Passed(size_t i, const KnightState& k) const;
    /// The knight has dropped into a pit or out of the level, or died.
    bool Lost(const KnightState& k) const;
    std::vector<Move> Moves(size_t target, float from) const;

    RouteGame& _game;
    const LevelProfile& _profile;
    SearchOptions _options;
    SearchStats _stats;
    // Kept by the game's processes across moves, as a plan's waits see them: since the last change.
    float _furthest = -1e9f;  // the knight's largest x
    int _still = 0;           // frames it has not moved
};

}  // namespace hk
