#pragma once
// Plays a plan (tools/plans/plan.h) on a running game, frame by frame, and keeps the key events
// it made as a replay that plays the same frames back exactly. record_replay records the
// committed replays with it; the route finder plays lines with it, with each moment's keys
// moved a few frames as a player's would be.

#include "platform/input/replay_file.h"
#include "tools/plans/plan.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace hk {

class AppSession;

class PlanRunner {
public:
    explicit PlanRunner(AppSession& session) : _session(session) {}

    /// Frames by which to move the keys of moment `index` (counted from 0: the keys pressed or let
    /// go together, after the wait before them): later when positive, earlier when negative. A
    /// moment never moves before the one before it. Unset, nothing moves.
    std::function<int(int index)> shift;
    /// Plays `ahead` on a copy of the game and gives back what it returned; needed to move a
    /// moment that follows an `until` earlier (how long the wait lasts is known only by playing
    /// it). Unset, such moments stay on time.
    std::function<std::optional<int>(const std::function<int()>& ahead)> lookAhead;
    /// Called after every frame played.
    std::function<void()> afterFrame;
    /// Prints the knight's place every 15 frames (record_replay --trace).
    bool trace = false;

    /// Plays every move from the game's current frame on. False with `error` naming the plan's
    /// line when an `until` is not reached (the game is left where it stopped).
    bool Run(const Plan& plan, std::string& error);
    /// Plays one more frame and gives the replay as the committed files hold it: the plan's
    /// header, the events, and a last line on the plan's last frame.
    std::string FinishRecording(const Plan& plan);

    const ReplayFile& recorded() const { return _recorded; }
    /// Frames played since Run began.
    int64_t frame() const { return _frame; }
    /// The moments played so far and the frame of each (the frame its keys were pressed on).
    const std::vector<int64_t>& momentFrames() const { return _momentFrames; }

private:
    void Step();
    void Steps(int count);
    /// Plays a wait; its frames played, or nothing when an `until` runs out.
    std::optional<int> Wait(const PlanMove& move);
    bool Holds(const PlanCondition& c, int& still) const;

    AppSession& _session;
    ReplayFile _recorded;
    int64_t _frame = 0;
    std::vector<int64_t> _momentFrames;
};

}  // namespace hk
