/*
 * Plays a parsed plan against a running game and records its keys as replay text. Run takes the
 * moves in order: key moves inject input at once, while waits advance the game through Step, which
 * runs and counts each frame. Keys with no wait or teleport between them form one moment, which
 * `shift` can move some frames later or earlier. FinishRecording comes after Run, as it runs one
 * more frame before writing the text.
 */
#include "tools/plans/plan_runner.h"

#include "game/flow/main.h"
#include "game/flow/run_report.h"
#include "game/flow/stage_manager.h"
#include "game/player/player_actor.h"
#include "game/player/player_controller.h"
#include "game/player/sword.h"
#include "platform/app/app_session.h"
#include "platform/core/engine.h"
#include "platform/input/input_service.h"
#include "platform/physics/rigid_body.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

namespace hk {

namespace {

// Rounds to the nearest frame at 60 a second: 1.5 s is 90 frames, 0.01 s is 1.
int FramesIn(double seconds) { return static_cast<int>(std::lround(seconds * 60.0)); }

PlayerActor* Knight() { return PlayerController::Instance ? PlayerController::Instance->_playerActor.get() : nullptr; }

double RunTime(Engine& engine) {
    nlohmann::ordered_json r;
    AddRunReport(engine, r);
    // A run time that is absent or null in the report reads as 0.
    return r["runTime"].is_number() ? r["runTime"].get<double>() : 0.0;
}

}  // namespace

void PlanRunner::Step() {
    _session.engine().RunFrame();
    ++_frame;
    if (afterFrame) afterFrame();
    // Every 15th frame makes four trace lines per second of game time.
    if (!trace || _frame % 15 != 0 || !Knight()) return;
    const Sword& sword = *PlayerController::Instance->_sword;
    const Vec3 at = Knight()->transform().position(), tip = sword._end->transform().position();
    const Vec2 v = Knight()->_rigidBody->velocity();
    std::printf("frame %lld: %.2f, %.2f, speed %.2f, %.2f, tip %.2f, %.2f%s\n", static_cast<long long>(_frame), at.x, at.y,
                v.x, v.y, tip.x, tip.y, Knight()->_isGrounded() ? ", grounded" : "");
}

void PlanRunner::Steps(int count) {
    for (int i = 0; i < count; ++i) Step();
}

// `still` counts frames in a row with horizontal speed under 0.05. It belongs to the caller, who
// must keep it for the whole wait and call this once a frame; one faster frame sets it back to 0.
bool PlanRunner::Holds(const PlanCondition& c, int& still) const {
    PlayerActor* knight = Knight();
    if (!knight) return false;
    const Vec3 at = knight->transform().position();
    still = std::abs(knight->_rigidBody->velocity().x) < 0.05f ? still + 1 : 0;
    const Sword& sword = *PlayerController::Instance->_sword;
    const StageManager* stages = StageManager::Instance.get();
    const Main* main = Main::Instance.get();
    // A condition left unset passes, and those that are set must hold on the same frame. Blocked
    // needs 6 slow frames in a row, 0.1 s, so a momentary stop does not count.
    return (!c.x || at.x >= *c.x) && (!c.y || at.y >= *c.y) && (!c.left || at.x <= *c.left) &&
           (!c.blocked || still >= 6) &&
           (!c.grounded || knight->_isGrounded()) &&
           (!c.behind || sword._end->transform().position().x < sword.transform().position().x) &&
           (!c.complete || (stages && stages->_stageComplete)) &&
           (!c.control ||
            (PlayerController::Instance->_allowControl && knight->_isAlive() && !(stages && stages->_stageComplete))) &&
           (!c.stage || (stages && stages->_activeStage >= *c.stage)) &&
           (!c.ended || (main && (main->_state == Main::GameState::Ending || main->_state == Main::GameState::Complete)));
}

// Returns the number of frames run, or nullopt when an `until` runs out of time. A `perhaps` that
// runs out returns its full length and the plan goes on.
std::optional<int> PlanRunner::Wait(const PlanMove& m) {
    switch (m.verb) {
        case PlanMove::Verb::Wait:
            Steps(FramesIn(m.seconds));
            return FramesIn(m.seconds);
        case PlanMove::Verb::Align: {
            int n = 0;
            // From frame 62, "align 15" runs 13 frames to reach 75; on a multiple it runs none.
            for (; _frame % m.period != 0; ++n) Step();
            return n;
        }
        default: {
            int still = 0, n = 0;
            bool reached = false;
            // The check follows the step, so a condition that is already true still costs one
            // frame. The default limit of 10 s allows 600.
            for (; n < FramesIn(m.until.limit) && !reached; ++n) {
                Step();
                reached = Holds(m.until, still);
            }
            if (!reached && m.verb == PlanMove::Verb::Until) return std::nullopt;
            return n;
        }
    }
}

bool PlanRunner::Run(const Plan& plan, std::string& error) {
    std::map<int, int> shifts;  // each moment's, drawn once
    // Both the wait before a moment and the moment's first key ask for its shift. They must get
    // the same answer, or the wait could be shortened and the keys then delayed as well.
    const auto shiftOf = [&](int moment) {
        if (!shift) return 0;
        const auto it = shifts.find(moment);
        return it != shifts.end() ? it->second : shifts[moment] = shift(moment);
    };
    // Marks run no frames, so they are looked past. Another wait or a teleport gives false, so of
    // two waits in a row only the last can be shortened.
    const auto nextIsKey = [&](size_t i) {
        for (size_t k = i + 1; k < plan.moves.size(); ++k) {
            if (plan.moves[k].verb == PlanMove::Verb::Mark) continue;
            return plan.moves[k].isKey();
        }
        return false;
    };
    int moment = 0;
    bool inMoment = false;
    for (size_t i = 0; i < plan.moves.size(); ++i) {
        const PlanMove& m = plan.moves[i];
        if (m.isKey()) {
            if (!inMoment) {
                inMoment = true;
                // Only a late shift is handled here, by running frames before the first key. An
                // early one must come out of the wait before, since frames cannot be taken back.
                if (const int d = shiftOf(moment); d > 0) Steps(d);
                // Input injected now is met by the next frame, hence _frame + 1 here and in the
                // recording.
                _momentFrames.push_back(_frame + 1);
                ++moment;
            }
            const InputEvent e = m.verb == PlanMove::Verb::Down ? InputEvent::KeyDown(m.key) : InputEvent::KeyUp(m.key);
            _session.input().Inject(e);
            _recorded.Add(_frame + 1, e);
            continue;
        }
        if (m.verb == PlanMove::Verb::Mark) {
            PlayerActor* knight = Knight();
            if (!knight) continue;
            const Vec3 at = knight->transform().position();
            const Vec2 v = knight->_rigidBody->velocity();
            const RigidBody* blade = PlayerController::Instance->_sword->gameObject().GetComponent<RigidBody>();
            std::printf("%s:%s at frame %lld, run time %.2f s, the knight at %.2f, %.2f moving %.3f, %.3f; blade at %.1f "
                        "turning %.2f\n",
                        plan.name.c_str(), m.label.c_str(), static_cast<long long>(_frame), RunTime(_session.engine()),
                        at.x, at.y, v.x, v.y, blade ? blade->rotation() : 0.0f, blade ? blade->angularVelocity() : 0.0f);
            continue;
        }
        // Keys and marks have continued before this point, so a mark between two keys does not
        // split their moment.
        inMoment = false;
        if (m.verb == PlanMove::Verb::Teleport) {
            // For tuning a late round without playing the earlier ones; a replay recorded so
            // does not replay (no key moves the knight there), so no committed plan has one.
            if (PlayerController::Instance) PlayerController::Instance->TeleportPlayer(Vec3{m.x, m.y, 0});
            std::printf("%s: teleported at frame %lld; this recording is for tuning only\n", plan.name.c_str(),
                        static_cast<long long>(_frame));
            continue;
        }
        // A wait. When the keys after it come early, how long it lasts must be known first.
        const int d = nextIsKey(i) ? shiftOf(moment) : 0;
        std::optional<int> length;
        if (d < 0) {
            // The length of a conditional or align wait depends on the game, so lookAhead is given
            // the wait to measure. A timed-out `until` comes back as -1.
            if (m.verb == PlanMove::Verb::Wait) length = FramesIn(m.seconds);
            else if (lookAhead) length = lookAhead([&] { return Wait(m).value_or(-1); });
        }
        if (length && *length >= 0) {
            // "wait 0.5" with a shift of -3 runs 27 frames; a wait shorter than the shift runs
            // none.
            Steps(std::max(0, *length + d));
            continue;
        }
        // Waits with no early shift come here, as do those whose length could not be learned. An
        // `until` that timed out in the look-ahead is thus played for real and reports where the
        // knight ended up.
        if (!Wait(m)) {
            const PlayerActor* knight = Knight();
            const Vec3 at = knight ? knight->transform().position() : Vec3{0, 0, 0};
            char where[96];
            std::snprintf(where, sizeof where, ": not reached; the knight is at %g, %g", at.x, at.y);
            error = plan.Where(m) + where;
            return false;
        }
    }
    return true;
}

std::string PlanRunner::FinishRecording(const Plan& plan) {
    // Keys that end a plan are recorded for _frame + 1, which has not run yet. This step runs it,
    // so the closing entry's frame is not before theirs.
    Step();
    std::string stem = plan.name;
    if (const auto dot = stem.rfind(".plan"); dot != std::string::npos) stem.resize(dot);
    std::string text = std::string(ReplayFile::kHeader) + "\n" + plan.header + "\n# Recorded from plans/" + stem + ".plan.\n";
    for (const ReplayEntry& e : _recorded.entries()) text += ReplayFile::FormatLine(e.frame, e.event) + "\n";
    // The closing entry sits on the last frame even when the plan ends in a long wait, so the text
    // still shows how far the run went.
    text += "# the crossing's last frame\n" + std::to_string(_frame) + " key-up D\n";
    return text;
}

}  // namespace hk
