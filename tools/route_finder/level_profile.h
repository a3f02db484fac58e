#pragma once
// The ground the knight walks, read from the colliders of the running level (the open stages and
// the dragon's room where it stands now), and its obstacles: steps and ledges up, drops, and pits
// (a drop and a rise back). Failures and press windows are named after the obstacle they fall at.

#include <string>
#include <vector>

namespace hk {

class Engine;

struct Obstacle {
    enum class Kind { Step, Ledge, Drop, Pit };
    Kind kind = Kind::Step;
    float x0 = 0, x1 = 0;  // where it begins and ends (a rise or drop: both at its face)
    float height = 0;      // of a rise or drop; a pit's depth below its near rim
    float width = 0;       // of a pit

    /// "the pit at x 6-8 (2 wide, 1 deep)".
    std::string Name() const;
};

class LevelProfile {
public:
    /// The ground between world x `from` and `to`, from the static colliders the knight meets.
    void Read(Engine& engine, float from, float to);

    /// The floor's height at `x` (the top of the solid ground standing on the level's bottom).
    float FloorAt(float x) const;
    const std::vector<Obstacle>& obstacles() const { return _obstacles; }
    /// The first obstacle not yet behind a knight at `x` (its end beyond x), or none.
    const Obstacle* Ahead(float x) const;
    /// Its index in obstacles(), or obstacles().size() for the run-out after the last.
    size_t AheadIndex(float x) const;
    /// The obstacle's name, or "the run-out to the end".
    std::string NameAt(size_t index) const;

private:
    static constexpr float kStep = 0.05f;
    float _from = 0;
    std::vector<float> _floor;  // every kStep from _from
    std::vector<Obstacle> _obstacles;
};

}  // namespace hk
