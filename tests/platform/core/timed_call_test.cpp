/*
 * Checks calls made by name after a delay, once or repeating, by running an engine in 0.1 s frames
 * and counting how often a Shell's registered functions ran. Each test builds its own engine, so
 * no pending call carries over.
 */
#include "platform/core/engine.h"
#include "platform/log/log.h"
#include "platform/core/timed_call_scheduler.h"

#include <gtest/gtest.h>
#include "support/fixed_frames.h"

namespace hk {
namespace {

class Shell : public Behaviour {
public:
    int entered = 0, ads = 0;
    // Names are bound to functions at construction, so a test can request them as soon as the
    // component exists.
    Shell() {
        RegisterTimedCall("EnterGame", [this] { ++entered; });
        RegisterTimedCall("ShowAds", [this] { ++ads; });
    }
};

EngineConfig TenthSecondFrames() { return test::FixedFrames(0.1); }

TEST(TimedCalls, OnceAndRepeatingByNameAndTheyStack) {
    Engine engine(TenthSecondFrames());
    auto* shell = engine.CreateObject("shell")->AddComponent<Shell>();
    // A 0.3 s delay falls due in the third frame. The repeating call comes at 0.5 s, then at 1.0
    // and 1.5 s, which makes 3 after fifteen frames.
    shell->CallLater("EnterGame", 0.3f);
    shell->CallLater("EnterGame", 0.3f);
    shell->CallRepeating("ShowAds", 0.5f, 0.5f);
    engine.RunFrames(2);
    EXPECT_EQ(shell->entered, 0);
    engine.RunFrame();
    EXPECT_EQ(shell->entered, 2) << "requests stack";
    EXPECT_FALSE(shell->IsTimedCallPending("EnterGame"));
    engine.RunFrames(2);
    EXPECT_EQ(shell->ads, 1);
    engine.RunFrames(10);
    EXPECT_EQ(shell->ads, 3);
    EXPECT_TRUE(shell->IsTimedCallPending("ShowAds"));
}

TEST(TimedCalls, ZeroDelayWaitsForTheNextFrame) {
    Engine engine(TenthSecondFrames());
    auto* shell = engine.CreateObject("shell")->AddComponent<Shell>();
    engine.RunFrame();
    shell->CallLater("EnterGame", 0);
    EXPECT_EQ(shell->entered, 0);
    engine.RunFrame();
    EXPECT_EQ(shell->entered, 1);
}

TEST(TimedCalls, PauseStallsThemDeactivationDoesNotDestructionEndsThem) {
    Engine engine(TenthSecondFrames());
    GameObject* go = engine.CreateObject("shell");
    auto* shell = go->AddComponent<Shell>();
    shell->CallRepeating("ShowAds", 0.1f, 0.1f);
    Time::SetTimeScale(0);
    engine.RunFrames(5);
    EXPECT_EQ(shell->ads, 0) << "scaled time";
    Time::SetTimeScale(1);
    go->SetActive(false);
    // None of the paused time counts: the first call is due 0.1 s after the resume, so three
    // frames give three calls.
    engine.RunFrames(3);
    EXPECT_EQ(shell->ads, 3) << "an inactive owner still gets its calls";
    GameObject::Destroy(go);
    engine.RunFrame();
    EXPECT_EQ(engine.timedCalls().count(), 0u);
}

TEST(TimedCalls, CancelByNameAndUnknownNames) {
    Engine engine(TenthSecondFrames());
    auto* shell = engine.CreateObject("shell")->AddComponent<Shell>();
    shell->CallLater("EnterGame", 0.1f);
    shell->CallLater("ShowAds", 0.1f);
    shell->CancelTimedCalls("EnterGame");
    // Captures from here on, so the single warning covers both the request with the unknown name
    // and the two frames after it.
    ScopedLogCapture log;
    shell->CallLater("Nope", 0.1f);
    engine.RunFrames(2);
    EXPECT_EQ(shell->entered, 0);
    EXPECT_EQ(shell->ads, 1);
    EXPECT_EQ(log.Count(LogLevel::Warning, "Nope"), 1);
}

}  // namespace
}  // namespace hk
