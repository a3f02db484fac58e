/*
 * Drives coroutine routines through a real engine in fixed 0.1 s frames and checks in which frame,
 * and where in it, each one resumes. The routines append to the fixture's log by reference, so the
 * log's order is the order in which their steps ran. A test starts a routine on host, runs a known
 * number of frames and compares the log, and several also check that the scheduler's count falls
 * back to 0 once routines have ended or been dropped.
 */
#include "platform/core/behaviour.h"
#include "platform/core/engine.h"
#include "platform/core/routine_scheduler.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>
#include "support/fixed_frames.h"

namespace hk {
namespace {

struct Host : Behaviour {};

class Routines : public ::testing::Test {
protected:
    Routines() : engine(Config()) { host = engine.CreateObject("host")->AddComponent<Host>(); }
    static EngineConfig Config() { return test::FixedFrames(0.1); }
    std::vector<std::string> log;  // outlives the engine
    Engine engine;
    Host* host;
};

// The wait is passed as a function and called anew for each step, so one body serves both
// next-frame and end-of-frame waits. A run with n steps needs n resumes to log "done": with n = 2,
// step0 comes in the start call, step1 at the first resume and done at the second.
Routine Steps(std::vector<std::string>& log, WaitAwaiter (*wait)(), int n) {
    for (int i = 0; i < n; ++i) {
        log.push_back("step" + std::to_string(i));
        co_await wait();
    }
    log.push_back("done");
}

TEST_F(Routines, FirstStepRunsInsideTheStartCall) {
    RoutineHandle h = host->StartRoutine(Steps(log, WaitForNextFrame, 2));
    EXPECT_EQ(log, (std::vector<std::string>{"step0"}));
    EXPECT_TRUE(engine.routines().IsRunning(h));
    engine.RunFrame();
    EXPECT_EQ(log.back(), "step1");
    engine.RunFrame();
    EXPECT_EQ(log.back(), "done");
    EXPECT_FALSE(engine.routines().IsRunning(h));
    EXPECT_EQ(engine.routines().count(), 0u);
}

Routine WaitThen(std::vector<std::string>& log, float seconds, bool real) {
    if (real) co_await WaitForRealSeconds(seconds);
    else co_await WaitForSeconds(seconds);
    log.push_back(real ? "real" : "game");
}

TEST_F(Routines, SecondWaitsCountTheirClockAndZeroStillYields) {
    host->StartRoutine(WaitThen(log, 0, false));
    EXPECT_TRUE(log.empty()) << "a 0 s wait never resumes inside the call";
    engine.RunFrame();
    EXPECT_EQ(log, (std::vector<std::string>{"game"}));

    log.clear();
    // At 0.1 s a frame both clocks stand at 0.2 s after two frames, short of 0.3. The paused third
    // frame takes only the real clock to 0.3; the game clock gets there in the first frame after
    // the time scale is back at 1.
    host->StartRoutine(WaitThen(log, 0.3f, false));
    host->StartRoutine(WaitThen(log, 0.3f, true));
    engine.RunFrames(2);
    EXPECT_TRUE(log.empty());
    Time::SetTimeScale(0);
    engine.RunFrame();
    EXPECT_EQ(log, (std::vector<std::string>{"real"})) << "real-time waits go on while paused";
    engine.RunFrames(20);
    EXPECT_EQ(log.size(), 1u) << "game-time waits stand still at time scale 0";
    Time::SetTimeScale(1);
    engine.RunFrame();
    EXPECT_EQ(log.back(), "game");
}

Routine UntilFlag(std::vector<std::string>& log, const bool& flag) {
    // This condition may be a temporary because it only captures a reference. One that owns
    // something, such as a shared_ptr, has to be a named variable, as in HoldsSharedState. The
    // flag must outlive the wait.
    co_await WaitUntil([&] { return flag; });
    log.push_back("flag");
}

TEST_F(Routines, ConditionsArePolledOncePerFrameEvenWhenPaused) {
    // The flag is true during the start call and false again before the first frame, so an early
    // check inside the call would show up in the log.
    bool flag = true;
    host->StartRoutine(UntilFlag(log, flag));
    EXPECT_TRUE(log.empty()) << "checked from the next frame on";
    flag = false;
    Time::SetTimeScale(0);
    engine.RunFrames(3);
    EXPECT_TRUE(log.empty());
    flag = true;
    engine.RunFrame();
    EXPECT_EQ(log.size(), 1u);
}

// Records the order of a frame's phases, so end-of-frame waits can be placed.
struct Phases : Behaviour {
    // Must be set before the first frame runs, since both steps write through it without a check.
    std::vector<std::string>* log;
    void OnUpdate() override { log->push_back("update"); }
    void OnLateUpdate() override { log->push_back("late"); }
};

TEST_F(Routines, EndOfFrameResumesAfterTheFramesSteps) {
    auto* ph = engine.CreateObject("phases")->AddComponent<Phases>();
    ph->log = &log;
    engine.RunFrame();
    log.clear();
    // The wait begun before the frame ends in that same frame, after its late update. Step1 then
    // begins a new wait, which lasts until the end of the following frame.
    host->StartRoutine(Steps(log, WaitForEndOfFrame, 2));
    engine.RunFrame();
    EXPECT_EQ(log, (std::vector<std::string>{"step0", "update", "late", "step1"}));
    engine.RunFrame();
    EXPECT_EQ(log.back(), "done");
}

TEST_F(Routines, DeactivationAndDestructionDropRoutinesForGood) {
    host->StartRoutine(Steps(log, WaitForNextFrame, 5));
    host->gameObject().SetActive(false);
    host->gameObject().SetActive(true);
    // A routine that was merely paused would log step1 to step3 in these frames.
    engine.RunFrames(3);
    EXPECT_EQ(log, (std::vector<std::string>{"step0"})) << "dropped, not paused";

    host->gameObject().SetActive(false);
    // The unchanged log size also shows that calling Steps runs nothing by itself: the body's
    // first step is run by StartRoutine, which refuses here and returns a handle that tests false.
    EXPECT_FALSE(host->StartRoutine(Steps(log, WaitForNextFrame, 1))) << "refused on an inactive object";
    EXPECT_EQ(log.size(), 1u);

    host->gameObject().SetActive(true);
    host->StartRoutine(Steps(log, WaitForNextFrame, 5));
    GameObject::Destroy(&host->gameObject());
    engine.RunFrames(2);
    EXPECT_EQ(log.back(), "step0");
    EXPECT_EQ(engine.routines().count(), 0u);
}

Routine DeactivateOwnerThenContinue(Host* h, std::vector<std::string>& log) {
    // Moves the rest into a later frame, so the routine is stopped while it is being resumed and
    // not from within StartRoutine. Its frame has to stay alive until the next co_await, because
    // the log reference is still used after the stop.
    co_await WaitForNextFrame();
    h->gameObject().SetActive(false);  // stops this very routine while it runs
    log.push_back("after");
    co_await WaitForNextFrame();
    log.push_back("never");
}

TEST_F(Routines, ARoutineThatStopsItselfFinishesItsStepSafely) {
    host->StartRoutine(DeactivateOwnerThenContinue(host, log));
    engine.RunFrames(3);
    EXPECT_EQ(log, (std::vector<std::string>{"after"}));
    EXPECT_EQ(engine.routines().count(), 0u);
}

TEST_F(Routines, StopByHandleAndSideBySide) {
    std::vector<std::string> other;
    // Both log step0 at once and step1 in the first frame. The stopped one stays at 2 entries,
    // while the other adds step2 and step3 for 4.
    RoutineHandle a = host->StartRoutine(Steps(log, WaitForNextFrame, 5));
    host->StartRoutine(Steps(other, WaitForNextFrame, 5));
    engine.RunFrame();
    host->StopRoutine(a);
    engine.RunFrames(2);
    EXPECT_EQ(log.size(), 2u);
    EXPECT_EQ(other.size(), 4u);
}

Routine HoldsSharedState(std::vector<std::string>& log) {
    auto flag = std::make_shared<bool>(false);
    // Assigns and returns true, so the first wait ends at its first poll and leaves the flag set
    // for the second condition.
    auto set = [flag] { return *flag = true; };
    co_await WaitUntil(set);
    auto isSet = [flag] { return *flag; };
    co_await WaitUntil(isSet);
    // The three owners are the local flag and the copies in set and isSet. Whatever copies the
    // waits made must be gone by now: one left over gives 4, one freed twice gives fewer than 3.
    log.push_back(flag.use_count() == 3 ? "owned by the two named conditions" : "leaked or lost");
}

TEST_F(Routines, ConditionsOwningStateAreFreedExactlyOnce) {
    // Named conditions keep g++ 12's double destruction of co_await temporaries away;
    // the sanitizer build catches a regression.
    host->StartRoutine(HoldsSharedState(log));
    engine.RunFrames(3);
    EXPECT_EQ(log, (std::vector<std::string>{"owned by the two named conditions"}));
}

Routine Nested(Host* h, std::vector<std::string>& log) {
    log.push_back("outer");
    h->StartRoutine(Steps(log, WaitForNextFrame, 1));
    co_await WaitForNextFrame();
    log.push_back("outer done");
}

TEST_F(Routines, RoutinesMayStartRoutines) {
    host->StartRoutine(Nested(host, log));
    EXPECT_EQ(log, (std::vector<std::string>{"outer", "step0"}));
    // The inner routine's "done" and the outer's "outer done" both fall in this frame; their order
    // is left open.
    engine.RunFrame();
    EXPECT_EQ(log.size(), 4u);
}

Routine CountTo(int& out, int n) {
    int counted = 0;  // lives in the frame: a frame handed on must start it afresh
    for (int i = 0; i < n; ++i) {
        ++counted;
        co_await WaitForNextFrame();
    }
    // Written only at the end, so a result still at -1 means the routine never finished. With n =
    // 0 that happens inside the start call.
    out = counted;
}

// Frames of ended routines are handed to later ones: each keeps its own state all the same.
TEST_F(Routines, RoutinesThatComeAndGoKeepTheirOwnState) {
    for (int round = 0; round < 3; ++round) {
        // Sized once and never grown, because each routine holds a reference to its element.
        // Lengths run from 0 to 6 waits, so seven frames end them all, at different times, before
        // the next round starts.
        std::vector<int> results(100, -1);
        for (int i = 0; i < 100; ++i) host->StartRoutine(CountTo(results[static_cast<size_t>(i)], i % 7));
        for (int f = 0; f < 7; ++f) engine.RunFrame();
        for (int i = 0; i < 100; ++i) EXPECT_EQ(results[static_cast<size_t>(i)], i % 7) << "round " << round << ", routine " << i;
        EXPECT_EQ(engine.routines().count(), 0u);
    }
}

}  // namespace
}  // namespace hk
