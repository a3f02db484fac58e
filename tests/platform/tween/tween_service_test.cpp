/*
 * Runs tweens on a real engine whose frames last a fixed 0.1 seconds, so a number of frames stands
 * for an exact time. Tests start tweens through the service, step the engine, and look at the
 * object's transform, the values passed to update callbacks, or a shared log of callback names
 * that shows their order. They cover delays, easing, ping-pong, cancelling, object lifetime and
 * the reuse of retired tweens.
 */
#include "platform/core/engine.h"
#include "platform/tween/tween_service.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>
#include "support/fixed_frames.h"

namespace hk {
namespace {

// The engine is built from the fixed-frame configuration before the constructor body creates the
// panel that most tests animate.
class Tweening : public ::testing::Test {
protected:
    Tweening() : engine(Config()) { go = engine.CreateObject("panel"); }
    static EngineConfig Config() { return test::FixedFrames(0.1); }
    TweenService& tw() { return Tweens(engine); }
    std::vector<std::string> log;  // outlives the engine
    Engine engine;
    GameObject* go;
};

TEST_F(Tweening, ValueTweenRunsFromStartToEndWithCallbacksInOrder) {
    std::vector<float> values;
    tw().Value(go, 1, 0, 0.4f)
        .SetDelay(0.2f)
        .OnStart([&] { log.push_back("start"); })
        .OnUpdate([&](float v) { values.push_back(v); })
        .OnComplete([&] { log.push_back("complete"); });
    engine.RunFrame();
    EXPECT_TRUE(values.empty()) << "nothing is applied during the delay";
    EXPECT_TRUE(log.empty());
    engine.RunFrame();
    EXPECT_EQ(log, (std::vector<std::string>{"start"})) << "the start callback fires when the delay is over";
    // The delay ended in frame 2, which also applied the start value. Frames 3 to 6 add four more,
    // so the values are 1, 0.75, 0.5, 0.25 and 0.
    engine.RunFrames(4);
    ASSERT_EQ(values.size(), 5u);
    EXPECT_FLOAT_EQ(values.front(), 1);
    EXPECT_NEAR(values[2], 0.5f, 1e-5) << "linear by default";
    EXPECT_FLOAT_EQ(values.back(), 0);
    EXPECT_EQ(log.back(), "complete");
    EXPECT_EQ(tw().count(), 0u);
}

TEST_F(Tweening, MoveReadsItsStartWhenTheDelayEnds) {
    go->transform().SetLocalPosition({0, 0, 0});
    tw().MoveLocal(*go, {10, 0, 0}, 0.2f).SetDelay(0.2f).SetEase(Ease::InOutSine);
    engine.RunFrame();
    go->transform().SetLocalPosition({4, 0, 0});  // moved during the delay
    engine.RunFrame();
    // Frame 2 ended the delay and took 4 as the start. This frame is half of the 0.2 seconds,
    // where InOutSine gives 0.5, so x is 4 + 6 * 0.5 = 7.
    engine.RunFrame();
    EXPECT_NEAR(go->transform().localPosition().x, 7, 1e-4) << "half-way from where it was when it began";
    engine.RunFrame();
    EXPECT_FLOAT_EQ(go->transform().localPosition().x, 10);
}

TEST_F(Tweening, UnscaledTweensRunWhilePausedAndZeroDelayCallsFire) {
    int called = 0;
    tw().MoveLocalY(*go, 700, 0.3f).SetUnscaled();
    tw().ScaleY(*go, 2, 0.3f);
    tw().DelayedCall(go, 0, [&] { ++called; });
    // Adding 10 instead of 1 lets one counter tell the two calls apart: 1 means just the immediate
    // one ran, 11 would mean both.
    tw().DelayedCall(go, 0.1f, [&] { called += 10; });
    Time::SetTimeScale(0);
    engine.RunFrames(4);
    EXPECT_FLOAT_EQ(go->transform().localPosition().y, 700);
    EXPECT_FLOAT_EQ(go->transform().localScale().y, 1) << "scaled tweens stall";
    EXPECT_EQ(called, 1) << "only a non-zero delay stalls";
}

TEST_F(Tweening, CancelWithCompletionRunsThemInTheCallIncludingDelayedCalls) {
    GameObject* other = engine.CreateObject("other");
    tw().Value(go, 0, 1, 1).OnComplete([&] { log.push_back("fade"); });
    tw().DelayedCall(go, 5, [&] { log.push_back("hide"); });
    tw().Value(other, 0, 1, 1).OnComplete([&] { log.push_back("other"); });
    engine.RunFrame();
    // Completions run inside this call and in the order the tweens were started, even though the
    // delayed call had almost 5 seconds left.
    tw().Cancel(*go, true);
    EXPECT_EQ(log, (std::vector<std::string>{"fade", "hide"}));
    EXPECT_FALSE(tw().IsTweening(*go));
    EXPECT_TRUE(tw().IsTweening(*other));

    log.clear();
    tw().Value(go, 0, 1, 1).OnComplete([&] { log.push_back("dropped"); });
    tw().DelayedCall(go, 1, [&] { log.push_back("dropped call"); });
    tw().Cancel(*go, false);
    // Two seconds is longer than the dropped tween and call would have needed, so a completion
    // that had survived the cancel would be in the log.
    engine.RunFrames(20);
    EXPECT_EQ(log, (std::vector<std::string>{"other"}));
}

TEST_F(Tweening, CompletionMayStartAndCancelTweensOfTheSameObject) {
    // A cross-fade: the fade-out's completion cancels the object's tweens (with
    // completion) and starts the fade-in. The retired fade-out must not run twice.
    int fadeOutDone = 0;
    float alpha = 0;
    tw().Value(go, 0, 1, 0.2f).OnUpdate([&](float v) { alpha = v; }).OnComplete([&] {
        ++fadeOutDone;
        // Cancelling has to come before the new tween is started, or the fade-in would be
        // completed at once along with the rest.
        tw().Cancel(*go, true);
        tw().Value(go, 1, 0, 0.2f).OnUpdate([&](float v) { alpha = v; }).OnComplete([&] { log.push_back("in"); });
    });
    engine.RunFrames(2);
    EXPECT_EQ(fadeOutDone, 1);
    EXPECT_FLOAT_EQ(alpha, 1) << "the new tween's first update passes no time";
    engine.RunFrames(2);
    EXPECT_FLOAT_EQ(alpha, 0);
    EXPECT_EQ(log, (std::vector<std::string>{"in"}));
}

TEST_F(Tweening, PingPongEndsAtTheStartOrRunsUntilCancelled) {
    go->transform().SetLocalScale({1, 1, 1});
    // A count of 2 means two round trips. One trip is 0.2 seconds out and 0.2 back, so the scale
    // is 3 after two frames and 1 after four, and completion comes after eight.
    tw().ScaleY(*go, 3, 0.2f).SetPingPong(2).OnComplete([&] { log.push_back("done"); });
    engine.RunFrames(2);
    EXPECT_FLOAT_EQ(go->transform().localScale().y, 3);
    engine.RunFrames(2);
    EXPECT_FLOAT_EQ(go->transform().localScale().y, 1);
    EXPECT_TRUE(log.empty());
    engine.RunFrames(4);
    EXPECT_EQ(log, (std::vector<std::string>{"done"}));
    EXPECT_FLOAT_EQ(go->transform().localScale().y, 1);

    const TweenId forever = tw().RotateZ(*go, 5, 0.5f).SetEase(Ease::InOutBack).SetPingPong().id();
    // Ten seconds is ten round trips of 1 second, and without a count the tween is still going.
    engine.RunFrames(100);
    EXPECT_TRUE(tw().IsActive(forever));
    tw().CancelAll();
    EXPECT_FALSE(tw().IsActive(forever));
}

// Turning 90 degrees about z takes up to -x. The half turn about y mirrors that to +x and points
// forward along -z, and both must hold after the tween.
TEST_F(Tweening, RotateZTurnsTheShortWayAndKeepsOtherAxes) {
    go->transform().SetLocalEulerAngles({0, 180, 0});
    tw().RotateZ(*go, 90, 0.1f);
    engine.RunFrames(2);
    const Vec3 up = go->transform().up();
    EXPECT_NEAR(up.x, 1, 1e-4) << "a mirrored object turns about its own z";
    EXPECT_NEAR(go->transform().forward().z, -1, 1e-4);
}

TEST_F(Tweening, PunchReturnsToTheStart) {
    go->transform().SetLocalScale({1, 1, 1});
    float maxSeen = 0;
    tw().Scale(*go, {1.25f, 1.25f, 1.25f}, 2).SetEase(Ease::Punch).OnUpdate([&](float) {
        maxSeen = std::max(maxSeen, go->transform().localScale().x);
    });
    // The tween lasts 20 frames and one more makes sure it is over. Punch swings towards the
    // target but ends at the start, so the final scale is 1 and not 1.25.
    engine.RunFrames(21);
    EXPECT_GT(maxSeen, 1.2f);
    EXPECT_FLOAT_EQ(go->transform().localScale().x, 1);
}

TEST_F(Tweening, TweensOfAnInactiveObjectGoOnThoseOfADestroyedOneEndSilently) {
    GameObject* doomed = engine.CreateObject("doomed");
    // The object is switched off before the first frame, and this start callback switches it on
    // again, which works because tweens keep running on inactive objects.
    tw().Value(go, 0, 1, 0.1f).OnStart([&] { go->SetActive(true); }).OnComplete([&] { log.push_back("shown"); });
    tw().Value(doomed, 0, 1, 0.3f).OnComplete([&] { log.push_back("never"); });
    go->SetActive(false);
    engine.RunFrame();
    GameObject::Destroy(doomed);
    engine.RunFrames(5);
    EXPECT_EQ(log, (std::vector<std::string>{"shown"}));
    EXPECT_TRUE(go->activeSelf());
    EXPECT_EQ(tw().count(), 0u);
}

TEST_F(Tweening, AMadeAgainTweenStartsFreshAndARetiredOneLetsGoOfItsCaptures) {
    // Retired tweens are made again from the service's free list: nothing of the old one may
    // carry over, and what its callbacks held goes when it is retired, not when it is reused.
    auto held = std::make_shared<int>(0);
    tw().ScaleY(*go, 3, 0.2f)
        .SetDelay(0.3f)
        .SetEase(Ease::InBack)
        .SetUnscaled()
        .SetPingPong(1)
        .OnStart([held] { ++*held; })
        .OnUpdate([held](float) {})
        .OnComplete([held] { ++*held; });
    // The tween needs 0.3 seconds of delay and 0.4 for its round trip, so it is over by frame 7.
    // Start and completion each add one, making 2, and a use count of 1 means that just the local
    // pointer remains.
    engine.RunFrames(10);
    EXPECT_EQ(*held, 2);
    EXPECT_EQ(held.use_count(), 1) << "the retired tween's callbacks are gone";

    std::vector<float> values;
    const TweenId next = tw().Value(go, 0, 1, 0.2f).OnUpdate([&](float v) { values.push_back(v); }).id();
    // A paused frame first, then a normal one, gives 0 and 0.1 / 0.2 = 0.5. A leftover unscaled
    // flag would have moved the value while paused, and a leftover delay would have held both
    // updates back.
    Time::SetTimeScale(0);
    engine.RunFrame();
    Time::SetTimeScale(1);
    engine.RunFrame();
    EXPECT_EQ(values, (std::vector<float>{0, 0.5f})) << "scaled, no delay, linear";
    // Had the round trip been carried over, the value would be back at 0 by now instead of resting
    // at 1.
    engine.RunFrames(3);
    EXPECT_FALSE(tw().IsActive(next)) << "no ping-pong left over";
    EXPECT_FLOAT_EQ(values.back(), 1);
    EXPECT_EQ(*held, 2) << "the old callbacks never run again";
}

TEST_F(Tweening, AnOwnersTweensCancelInOrderAfterOthersOfItsListHaveEnded) {
    // Each owner's tweens are listed apart from the others'; ending ones at the head, in the
    // middle and at the end of that list must leave the rest of it, and other owners', whole.
    GameObject* other = engine.CreateObject("other");
    // Makes a callback that logs its name. The name is captured as a pointer, which is fine for
    // string literals because they live as long as the program.
    auto note = [this](const char* what) { return [this, what] { log.push_back(what); }; };
    tw().Value(go, 0, 1, 0.1f).OnComplete(note("head ends"));
    tw().Value(other, 0, 1, 5).OnComplete(note("other"));
    tw().Value(go, 0, 1, 5).OnComplete(note("a"));
    tw().Value(go, 0, 1, 0.1f).OnComplete(note("middle ends"));
    tw().Value(go, 0, 1, 5).OnComplete(note("b"));
    tw().Value(go, 0, 1, 0.1f).OnComplete(note("tail ends"));
    engine.RunFrames(3);
    EXPECT_EQ(log, (std::vector<std::string>{"head ends", "middle ends", "tail ends"}));
    log.clear();
    // The list's last tween has just ended, so this one must be linked behind "b" for the cancel
    // to reach it in order.
    tw().DelayedCall(go, 5, note("c"));
    tw().Cancel(*go, true);
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_FALSE(tw().IsTweening(*go));
    EXPECT_TRUE(tw().IsTweening(*other));
    engine.RunFrame();
    tw().Value(go, 0, 1, 5).OnComplete(note("again"));
    tw().Cancel(*go, true);
    EXPECT_EQ(log.back(), "again") << "an owner whose list emptied starts a new one";
}

TEST_F(Tweening, CallbacksTakeEmptyFunctionsAndCallablesUpToTheirRoom) {
    const std::function<void()> none;
    tw().Value(go, 0, 1, 0.1f).OnStart(none).OnComplete(nullptr);
    // Calling an empty std::function throws std::bad_function_call, so the service has to
    // recognise emptiness when it takes the callback or before it calls it.
    tw().DelayedCall(go, 0, std::function<void()>());
    engine.RunFrames(3);  // an empty callback is no callback: nothing throws
    EXPECT_EQ(tw().count(), 0u);

    // A pointer plus filler that brings the callable to exactly the capacity of TweenCallback, the
    // largest size that must still be accepted. The assertion below confirms that no padding was
    // added.
    struct Big {
        std::vector<std::string>* log;
        char room[TweenCallback::capacity - sizeof(void*)];
        void operator()() const { log->push_back("big"); }
    };
    static_assert(sizeof(Big) == TweenCallback::capacity);
    tw().DelayedCall(go, 0.1f, Big{&log, {}});
    const std::function<void()> wrapped = [this] { log.push_back("wrapped"); };
    tw().DelayedCall(go, 0.1f, wrapped);
    engine.RunFrames(3);
    EXPECT_EQ(log, (std::vector<std::string>{"big", "wrapped"}));
}

}  // namespace
}  // namespace hk
