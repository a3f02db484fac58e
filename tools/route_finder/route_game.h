#pragma once
// The game booted headless for the route finder, put where a line begins (a crossing's start
// as the replay test puts it, or the program's first frame for a run from the title), and read
// back as the few numbers a route is judged by.

#include "platform/app/app_session.h"
#include "platform/input/key_code.h"
#include "tools/plans/level_map.h"

#include <cstdint>
#include <string>

namespace hk {

/// Where a line begins and what ends it.
struct RouteStart {
    bool fromTitle = false;  // a full run: from the program's first frame to the run's end
    int stage = 0, form = 0;  // a crossing: stage `stage` with form `form`, to the stage's right edge

    std::string Name() const;   // "stage0_form1", "full_run"
    std::string Title() const;  // "stage 0 form 1", "full run"
};

/// What ends a line: passing the stage's right edge, the sword in the dragon (a round of a full
/// run), or the run's end.
enum class RouteGoal { Place, StageEnd, RunEnd };

/// The knight, its blade and the run, after a frame.
struct KnightState {
    float x = 0, y = 0, vx = 0, vy = 0;
    bool grounded = false, alive = true;
    float bladeAngle = 0;            // degrees, of the blade's body
    float bladeSpin = 0;             // its angular velocity
    float tipX = 0, tipY = 0;        // the blade's tip
    bool stageComplete = false;      // the stage's end sequence is under way
    bool runEnded = false;           // the run's end sequence began
    bool control = true;             // the player steers (not a dragon sequence)
    int activeStage = 0;
};

class RouteGame {
public:
    /// Boots the game headless with in-memory settings (assets from `assetsDir`, or found as the
    /// game finds them) and plays it to where `start` begins.
    bool Start(const RouteStart& start, const std::string& assetsDir, std::string& error);

    AppSession& session() { return _session; }
    const LevelMap& level() const { return _level; }
    const RouteStart& start() const { return _start; }

    KnightState Observe();
    /// Seconds of this run in play, as the run report gives them.
    double RunTime();
    /// The goal (a crossing's: beyond the stage's right edge; a full run's: the run's end).
    bool Reached(const KnightState& s) const;
    RouteGoal goal() const { return _goal; }
    void SetGoal(RouteGoal goal) { _goal = goal; }
    /// How far along to the goal, for telling lines apart: the knight's x.
    float GoalX() const;

    void Step();
    /// Holds exactly these of the four keys of play (the others let go), from the next frame.
    void Hold(uint8_t keys);
    uint8_t held() const { return _held; }

private:
    AppSession _session;
    LevelMap _level;
    RouteStart _start;
    uint8_t _held = 0;
    RouteGoal _goal = RouteGoal::Place;
};

/// Closes every open sound device and so its mixing thread, which takes the mixer's lock even
/// while paused: a game forked while it held it would wait for ever (the copy has no such thread
/// to let go). The mixer goes on keeping its channels without a device, and nothing of play hangs
/// on the output. Call it before forking a game (RouteGame::Start does).
void CloseSoundOutput();

/// The four keys of play, as bits of a held set.
enum PlayKey : uint8_t { kWalkRight = 1, kWalkLeft = 2, kSwordRight = 4, kSwordLeft = 8 };
KeyCode PlayKeyCode(PlayKey key);

}  // namespace hk
