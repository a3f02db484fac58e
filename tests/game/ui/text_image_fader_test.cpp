/*
 * Tests the fades of labels, images and the full-screen overlay by stepping an engine at a fixed
 * 60 frames a second and reading the alpha between steps. Times become frame counts, and checks
 * sit just before and just after a limit: a 0.5 s delay is 30 frames, so 29 frames are still
 * inside it and 31 are past it. The helpers build each widget in a creation batch, so its options
 * are set before it settles its first state. A recurring rule is that a new fade completes the
 * running one, callback included, before it starts. Faders also share one static instance, which
 * tests that build several must reset.
 */
#include "game/ui/fader.h"
#include "game/ui/image_ui.h"
#include "game/ui/text_ui.h"
#include "platform/core/engine.h"
#include "platform/log/log.h"
#include "platform/render/text_label.h"
#include "platform/ui/image.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>
#include "support/fixed_frames.h"

namespace hk {
namespace {

constexpr Color kRed{1, 0, 0, 1};

class Widgets : public ::testing::Test {
protected:
    Widgets() : engine(Config()) {}
    static EngineConfig Config() { return test::FixedFrames(1.0 / 60.0); }

    /// A label and its TextUI, created together as a scene load would.
    TextUI* MakeText(const char* name, std::string authored, bool visibleOnAwake = true) {
        // Inside the batch the TextUI may be added before its label, and _visibleOnAwake is set
        // before it is applied.
        engine.BeginCreationBatch();
        GameObject* go = engine.CreateObject(name);
        auto* ui = go->AddComponent<TextUI>();
        ui->_visibleOnAwake = visibleOnAwake;
        go->AddComponent<TextLabel>(std::move(authored));
        engine.EndCreationBatch();
        return ui;
    }
    static TextLabel& LabelOf(TextUI* ui) { return *ui->_text; }

    ImageUI* MakeImage(const char* name, Color color) {
        engine.BeginCreationBatch();
        GameObject* go = engine.CreateObject(name);
        auto* ui = go->AddComponent<ImageUI>();
        // The image is handed over here, while MakeText leaves the TextUI to find its label.
        ui->_image = go->AddComponent<Image>(color);
        engine.EndCreationBatch();
        return ui;
    }

    /// The overlay sits on a child, so the fader has to find it there.
    Fader* MakeFader(bool shownOnStart, const char* name = "fader") {
        engine.BeginCreationBatch();
        GameObject* go = engine.CreateObject(name);
        // The alpha of 0.5 is neither end state, so a 0 or 1 after creation must have been set by
        // the fader.
        engine.CreateObject("overlay", &go->transform())->AddComponent<Image>(Color{0.1f, 0.2f, 0.3f, 0.5f});
        auto* fader = go->AddComponent<Fader>();
        fader->_shownOnStart = shownOnStart;
        engine.EndCreationBatch();
        return fader;
    }
    static float OverlayAlpha(const Fader* f) { return f->_image->color().a; }

    Engine engine;
};

// An override replaces the shown text but not the template, so the next SetText fills "{0}/{1}"
// again. Arguments without a placeholder are dropped.
TEST_F(Widgets, TemplateSurvivesAnOverride) {
    TextUI* ui = MakeText("score", "{0}/{1}");
    ui->SetText(3, 10);
    EXPECT_EQ(LabelOf(ui).text(), "3/10");
    ui->SetTextOverride("Paused");
    EXPECT_EQ(LabelOf(ui).text(), "Paused");
    ui->SetText(4, 10, "ignored");
    EXPECT_EQ(LabelOf(ui).text(), "4/10");
}

TEST_F(Widgets, SetTextTakesAnyMixOfValues) {
    // The format 00.000 pads 65.3 to three decimals, while the plain placeholders print 2.5 and 7
    // as they are.
    TextUI* ui = MakeText("timer", "{0}: {1:00.000} {2} {3}");
    ui->SetText(std::string("Time"), 65.3f, 2.5, 7u);
    EXPECT_EQ(LabelOf(ui).text(), "Time: 65.300 2.5 7");
}

TEST_F(Widgets, SetTextStringFillsAnyTemplateLikeSetText) {
    TextUI* timer = MakeText("timer", "{0}");
    timer->SetTextString("<size=100%>1:05.250</size>");
    EXPECT_EQ(LabelOf(timer).text(), "<size=100%>1:05.250</size>");
    timer->SetTextOverride("Paused");
    timer->SetTextString("1:06");
    EXPECT_EQ(LabelOf(timer).text(), "1:06") << "the template survives an override";
    // The field {0,6} is six wide and aligned right, so the four characters of "1:06" get two
    // spaces in front, after the one in the template.
    TextUI* framed = MakeText("framed", "Time: {0,6}!");
    framed->SetTextString("1:06");
    EXPECT_EQ(LabelOf(framed).text(), "Time:   1:06!");
}

TEST_F(Widgets, SetTextBeforeCreationCapturesTheAuthoredText) {
    engine.BeginCreationBatch();
    GameObject* go = engine.CreateObject("gems");
    auto* ui = go->AddComponent<TextUI>();
    auto* label = go->AddComponent<TextLabel>("{0} gems");
    // Called before the batch ends, so the TextUI has to fetch the template itself. Were it
    // captured again at creation, "5 gems" would become the template and the 6 could not appear.
    ui->SetText(5);
    EXPECT_EQ(label->text(), "5 gems");
    engine.EndCreationBatch();
    ui->SetText(6);
    EXPECT_EQ(label->text(), "6 gems") << "creation must not recapture the filled text";
}

TEST_F(Widgets, InvalidTemplateIsReportedOnceAndShownRaw) {
    ScopedLogCapture log;
    // The brace is never closed, so the template cannot be filled. Two calls must leave a single
    // error, or a label updated every frame would flood the log.
    TextUI* ui = MakeText("broken label", "Lives {0");
    ui->SetText(3);
    ui->SetText(2);
    EXPECT_EQ(LabelOf(ui).text(), "Lives {0");
    EXPECT_EQ(log.Count(LogLevel::Error, "broken label"), 1);
}

TEST_F(Widgets, TextSettlesVisibilityAtCreation) {
    for (bool visible : {true, false}) {
        TextUI* ui = MakeText("prompt", "Hold", visible);
        ASSERT_TRUE(ui->_text) << "found on the same object";
        EXPECT_EQ(ui->gameObject().activeSelf(), visible);
        EXPECT_FLOAT_EQ(LabelOf(ui).alpha(), visible ? 1.0f : 0.0f);
    }
}

// Delay and fade last 1.5 s together, or 90 frames; the three runs add up to 91.
TEST_F(Widgets, TextFadeOutStartsFromOpaqueOnceTheDelayIsOver) {
    TextUI* ui = MakeText("hint", "Climb");
    ui->SetAlpha(0.3f);
    int done = 0;
    ui->FadeOut(1, 0.5f, [&] { ++done; });
    engine.RunFrames(29);
    EXPECT_FLOAT_EQ(LabelOf(ui).alpha(), 0.3f) << "nothing applied during the delay";
    engine.RunFrames(2);
    // The fade starts from 1 and not from the 0.3 set before: one frame of a one-second fade takes
    // off about 0.017.
    EXPECT_GT(LabelOf(ui).alpha(), 0.95f);
    engine.RunFrames(60);
    EXPECT_FLOAT_EQ(LabelOf(ui).alpha(), 0);
    EXPECT_FALSE(ui->gameObject().activeSelf());
    EXPECT_EQ(done, 1);
}

TEST_F(Widgets, TextFadeInInterruptingFadeOutCompletesItFirst) {
    TextUI* ui = MakeText("floating", "+1");
    int outDone = 0, inDone = 0;
    ui->FadeOut(1, 0, [&] { ++outDone; });
    engine.RunFrames(30);
    // Checked before another frame runs, so the fade-out is finished inside this call. Its
    // callback has run, the alpha is 0 and the object is inactive.
    ui->FadeIn(1, 0.5f, [&] { ++inDone; });
    EXPECT_EQ(outDone, 1);
    EXPECT_FALSE(ui->gameObject().activeSelf());
    EXPECT_FLOAT_EQ(LabelOf(ui).alpha(), 0);
    engine.RunFrames(29);
    EXPECT_FALSE(ui->gameObject().activeSelf()) << "inactive until the delay is over";
    EXPECT_FLOAT_EQ(LabelOf(ui).alpha(), 0);
    engine.RunFrames(2);
    EXPECT_TRUE(ui->gameObject().activeSelf());
    // Low because the fade-in starts from 0 and has had a frame or two of its 60.
    EXPECT_LT(LabelOf(ui).alpha(), 0.1f);
    engine.RunFrames(60);
    EXPECT_FLOAT_EQ(LabelOf(ui).alpha(), 1);
    EXPECT_EQ(inDone, 1);
    // Still 1, as the interrupted fade must not report its end a second time.
    EXPECT_EQ(outDone, 1);
}

TEST_F(Widgets, SetTextColorKeepsOrReplacesAlpha) {
    struct Case {
        bool replaceAlpha;
        float alpha;
    };
    // kRed has an alpha of 1. Without replacing, the label keeps its 0.5; with it, the label takes
    // the 1.
    for (Case c : {Case{false, 0.5f}, Case{true, 1.0f}}) {
        TextUI* ui = MakeText("warning", "Low");
        ui->SetAlpha(0.5f);
        ui->SetTextColor(kRed, c.replaceAlpha);
        EXPECT_EQ(LabelOf(ui).color(), kRed.WithAlpha(c.alpha)) << "replaceAlpha " << c.replaceAlpha;
    }
}

TEST_F(Widgets, FlickerThatHasNothingToDoFinishesAtOnce) {
    struct Case {
        float duration;
        bool active;
    };
    // Either no time to flicker or an inactive object. In both cases the callback runs inside the
    // call and the label is left opaque, so a caller waiting for it is not stuck.
    for (Case c : {Case{0, true}, Case{1, false}}) {
        TextUI* ui = MakeText("start", "Press", c.active);
        ui->SetAlpha(0);
        int done = 0;
        ui->Flicker(c.duration, [&] { ++done; });
        EXPECT_EQ(done, 1) << "duration " << c.duration;
        EXPECT_FLOAT_EQ(LabelOf(ui).alpha(), 1);
    }
}

TEST_F(Widgets, FlickerHidesAboutHalfTheFramesForItsDuration) {
    TextUI* ui = MakeText("start", "Press");
    bool done = false;
    ui->Flicker(1, [&] { done = true; });
    int frames = 0, hidden = 0;
    // The limit of 120 frames ends the loop if the callback never comes.
    while (!done && frames < 120) {
        engine.RunFrame();
        ++frames;
        // The final frame is left out, because the label is made visible again when the flicker
        // ends.
        if (!done && LabelOf(ui).alpha() == 0) ++hidden;
    }
    EXPECT_GE(frames, 60);
    EXPECT_LE(frames, 62);
    // A wide band around 30, half of the 60 frames, as the exact number is not fixed.
    EXPECT_GT(hidden, 15);
    EXPECT_LT(hidden, 45);
    EXPECT_FLOAT_EQ(LabelOf(ui).alpha(), 1);
}

TEST_F(Widgets, TimeScaleZeroStallsEveryFadeAndFlicker) {
    TextUI* text = MakeText("hud", "{0}");
    TextUI* flicker = MakeText("title", "Press");
    ImageUI* image = MakeImage("picture", kRed);
    Fader* fader = MakeFader(true);
    int done = 0;
    auto count = [&] { ++done; };
    // The time scale is static and reaches past this test, so it is set back to 1 below.
    Time::SetTimeScale(0);
    text->FadeIn(0.5f, 0, count);
    image->FadeOut(0.5f, 0, count);
    fader->FadeIn(0.5f, 0, count);
    flicker->Flicker(0.1f, count);
    engine.RunFrames(120);
    EXPECT_EQ(done, 0);
    // The fade-in has already put the alpha to its start of 0, but without passing time it gets no
    // further.
    EXPECT_FLOAT_EQ(LabelOf(text).alpha(), 0);
    EXPECT_FLOAT_EQ(image->_image->color().a, 1);
    EXPECT_FLOAT_EQ(OverlayAlpha(fader), 1);
    EXPECT_TRUE(fader->_isFading);
    Time::SetTimeScale(1);
    // 40 frames are about 0.67 s, more than the longest fade of 0.5 s, so all four callbacks have
    // run.
    engine.RunFrames(40);
    EXPECT_EQ(done, 4);
}

TEST_F(Widgets, ImageFadesItsAlphaAndKeepsItsColour) {
    const Color tint{0.2f, 0.4f, 0.6f, 1};
    ImageUI* ui = MakeImage("portrait", tint);
    ui->SetAlpha(0.25f);
    EXPECT_EQ(ui->_image->color(), tint.WithAlpha(0.25f));
    int outDone = 0, inDone = 0;
    ui->FadeOut(1, 0, [&] { ++outDone; });
    engine.RunFrames(30);
    ui->FadeIn(0.5f, 0.5f, [&] { ++inDone; });
    EXPECT_EQ(outDone, 1) << "the fade-out completes first";
    EXPECT_FALSE(ui->gameObject().activeSelf());
    engine.RunFrames(29);
    EXPECT_FALSE(ui->gameObject().activeSelf());
    EXPECT_FLOAT_EQ(ui->_image->color().a, 0);
    // 29 and 33 make 62 frames, just past the 60 of delay and fade together.
    engine.RunFrames(33);
    EXPECT_TRUE(ui->gameObject().activeSelf());
    EXPECT_EQ(inDone, 1);
    EXPECT_EQ(ui->_image->color(), tint);
}

TEST_F(Widgets, FaderSettlesAtCreationFromShownOnStart) {
    for (bool shown : {true, false}) {
        // Without the reset the second fader would find the first as Instance and destroy itself.
        Fader::Instance.reset();
        Fader* f = MakeFader(shown);
        EXPECT_EQ(Fader::Instance.get(), f);
        EXPECT_EQ(f->gameObject().activeSelf(), shown);
        EXPECT_FLOAT_EQ(OverlayAlpha(f), shown ? 1.0f : 0.0f);
    }
}

TEST_F(Widgets, FaderFadeInUncoversInItsTimeAndSwitchesOff) {
    Fader* f = MakeFader(true);
    engine.RunFrame();
    EXPECT_FLOAT_EQ(OverlayAlpha(f), 1) << "the first frame is covered";
    int done = 0;
    // For the overlay a fade-in uncovers the scene, so its alpha falls from 1 to 0, the reverse of
    // an ImageUI.
    f->FadeIn(1, 0, [&] { ++done; });
    engine.RunFrames(30);
    EXPECT_NEAR(OverlayAlpha(f), 0.5f, 0.02f);
    EXPECT_TRUE(f->_isFading);
    EXPECT_TRUE(f->gameObject().activeSelf());
    engine.RunFrames(31);
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(f->_isFading);
    EXPECT_FALSE(f->gameObject().activeSelf());
    // The fade touches the alpha only and keeps the authored colour.
    EXPECT_EQ(f->_image->color(), (Color{0.1f, 0.2f, 0.3f, 0}));
}

// The overlay is already opaque, yet the callback waits the full second, so callers can rely on
// the timing.
TEST_F(Widgets, FaderFadeOutOnCoveredScreenStillTakesItsTime) {
    Fader* f = MakeFader(true);
    int done = 0;
    f->FadeOut(1, 0, [&] { ++done; });
    engine.RunFrames(59);
    EXPECT_EQ(done, 0);
    engine.RunFrames(2);
    EXPECT_EQ(done, 1);
    EXPECT_FLOAT_EQ(OverlayAlpha(f), 1);
}

TEST_F(Widgets, FaderFadeOutInterruptingHalfDoneFadeInCompletesItFirst) {
    Fader* f = MakeFader(true);
    // Both start as true, so the checks below pass only if the callback ran and saw the finished
    // state.
    bool fadingInCallback = true, activeInCallback = true;
    int inDone = 0, outDone = 0;
    f->FadeIn(1, 0, [&] {
        ++inDone;
        fadingInCallback = f->_isFading;
        activeInCallback = f->gameObject().activeSelf();
    });
    engine.RunFrames(30);
    const float half = OverlayAlpha(f);
    // Completing the fade-in switches the object off but leaves its alpha at about half. The
    // fade-out waits out its delay and goes on from there, so the screen does not jump.
    f->FadeOut(1, 0.5f, [&] { ++outDone; });
    EXPECT_EQ(inDone, 1);
    EXPECT_FALSE(fadingInCallback);
    EXPECT_FALSE(activeInCallback);
    EXPECT_TRUE(f->_isFading);
    engine.RunFrames(29);
    EXPECT_FALSE(f->gameObject().activeSelf());
    EXPECT_FLOAT_EQ(OverlayAlpha(f), half);
    engine.RunFrames(2);
    EXPECT_TRUE(f->gameObject().activeSelf());
    EXPECT_GT(OverlayAlpha(f), half);
    EXPECT_LT(OverlayAlpha(f), half + 0.05f) << "from the half alpha, not from 0";
    engine.RunFrames(60);
    EXPECT_EQ(outDone, 1);
    EXPECT_FLOAT_EQ(OverlayAlpha(f), 1);
    EXPECT_FALSE(f->_isFading);
}

TEST_F(Widgets, CrossFadeRunsItsEffectsInOrder) {
    // The fade-in lasts 0.33 s, about 20 frames. A wait of 0.5 s adds 30 and makes 50, while the
    // delay of 0.5 s passed further down counts before the first half only.
    struct Case {
        float waitTime;
        int framesBetweenCallbacks;  // the fade-in's own time, never the cross-fade's delay
    };
    for (Case c : {Case{0, 20}, Case{0.5f, 50}}) {
        Fader::Instance.reset();
        Fader* f = MakeFader(false);
        std::vector<std::string> events;
        int frame = 0, outFrame = -1, inFrame = -1;
        f->CrossFade(
            1, c.waitTime, 0.33f,
            [&] {
                events.push_back("out");
                outFrame = frame;
                // The first half is already closed when its callback runs; the check after the
                // loop finds _isFading set again.
                EXPECT_FALSE(f->_isFading);
                EXPECT_FLOAT_EQ(OverlayAlpha(f), 1);
            },
            0.5f,
            [&] {
                events.push_back("in");
                inFrame = frame;
                EXPECT_FALSE(f->_isFading);
                EXPECT_FALSE(f->gameObject().activeSelf());
            });
        for (; frame < 29; ++frame) engine.RunFrame();
        EXPECT_FALSE(f->gameObject().activeSelf()) << "the delay holds back the overlay";
        for (; frame < 31; ++frame) engine.RunFrame();
        EXPECT_TRUE(f->gameObject().activeSelf());
        while (outFrame < 0 && frame < 200) {
            // Counted before the frame runs, so a callback records the number of the frame it is
            // called in.
            ++frame;
            engine.RunFrame();
        }
        EXPECT_TRUE(f->_isFading) << "the fade-in starts in the same update";
        EXPECT_FLOAT_EQ(OverlayAlpha(f), 1);
        while (inFrame < 0 && frame < 300) {
            ++frame;
            engine.RunFrame();
        }
        EXPECT_EQ(events, (std::vector<std::string>{"out", "in"}));
        EXPECT_NEAR(inFrame - outFrame, c.framesBetweenCallbacks, 1) << "waitTime " << c.waitTime;
        EXPECT_FLOAT_EQ(OverlayAlpha(f), 0);
    }
}

TEST_F(Widgets, FadeInterruptingCrossFadeFinishesBothHalves) {
    Fader* f = MakeFader(false);
    int outDone = 0, inDone = 0, done = 0;
    f->CrossFade(1, 0, 0.33f, [&] { ++outDone; }, 0, [&] { ++inDone; });
    engine.RunFrames(30);
    // Frame 30 is halfway through the first half. Completing it starts the second, which must be
    // completed as well, or it would later uncover the screen under the new fade.
    f->FadeOut(1, 0, [&] { ++done; });
    EXPECT_EQ(outDone, 1);
    EXPECT_EQ(inDone, 1) << "the second half began and was finished too";
    engine.RunFrames(61);
    EXPECT_EQ(done, 1);
    EXPECT_TRUE(f->gameObject().activeSelf()) << "no leftover fade-in switched the overlay off";
    EXPECT_FLOAT_EQ(OverlayAlpha(f), 1);
}

TEST_F(Widgets, SecondFaderDestroysItselfAndCrossFadesActOnTheFirst) {
    Fader* first = MakeFader(false, "first");
    Fader* second = MakeFader(false, "second");
    EXPECT_EQ(Fader::Instance.get(), first);
    // Only marked for now; the object still exists until the next frame, so the pointer can be
    // used below.
    EXPECT_TRUE(second->gameObject().isDestroying());
    // The call is passed on to the first fader, so a caller holding the doomed one still gets its
    // cross-fade. Null callbacks are accepted.
    second->CrossFade(0.1f, 0, 0.1f, nullptr, 0, nullptr);
    EXPECT_TRUE(first->_isFading);
    EXPECT_FALSE(second->_isFading);
    // A Ref turns empty once its object is destroyed, which a raw pointer could not show.
    Ref<GameObject> gone(&second->gameObject());
    engine.RunFrame();
    EXPECT_FALSE(gone);
    EXPECT_EQ(Fader::Instance.get(), first);
}

}  // namespace
}  // namespace hk
