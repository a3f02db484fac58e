#pragma once
// A line as a plan's moments: each change of the keys of play timed by what a player waits for (a
// place the knight reaches, the walk blocked, or a time after the change before). Played back,
// the plan makes the same frames again; the tuner moves its moments one at a time.

#include <cstdint>
#include <string>
#include <vector>

namespace hk {

/// One change of the keys in a plan and what it waits for, after the change before: nothing (the
/// line's first), a place the knight reaches (x at least), the walk blocked (six frames still), or
/// a time.
struct PlanMoment {
    enum class Wait { Start, Place, Blocked, Time };
    Wait wait = Wait::Time;
    float x = 0;      // Place: the knight's x that it waits for
    int frames = 0;   // Time: after the moment before; others: how long it took, as found
    uint8_t before = 0, after = 0;  // the keys held before and from it on
};

struct PlanLine {
    std::vector<PlanMoment> moments;

    /// The plan's moves: every moment, then (when `goalX` is given) a wait for the knight to
    /// pass it.
    std::string Moves(const float* goalX = nullptr) const;
};

/// The plan's key moves from holding `before` to holding `after`, one a line: lets go first.
std::string KeyMoves(uint8_t before, uint8_t after);
/// Frames as the plan's "wait" writes them: played, they are exactly that many frames again.
std::string Seconds(int frames);
/// The place a wait from frame `from` (the first it plays) to frame `last` (the one after
/// which it should end) can wait for on the path `xs`: a value reached after `last` and after
/// no frame before it; false when the knight did not go forwards to it.
bool PlaceFor(const std::vector<float>& xs, int64_t from, int64_t last, float& x);

}  // namespace hk
