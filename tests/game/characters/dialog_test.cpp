// Dialog lines and their schemes, the speech label's grow and shrink, and the characters'
// range and flavour animations.

#include "game/animation/sprite_animator.h"
#include "game/audio/audio_manager.h"
#include "game/characters/base_npc_actor.h"
#include "game/characters/dialog_data.h"
#include "game/characters/dialog_ui.h"
#include "game/flow/stage_manager.h"
#include "game/player/player_controller.h"
#include "platform/audio/audio_service.h"
#include "platform/core/engine.h"
#include "platform/physics/box_collider.h"
#include "platform/render/camera.h"
#include "platform/render/sprite_renderer.h"
#include "platform/render/text_label.h"
#include "support/fixed_frames.h"
#include "support/wav_writer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <unistd.h>

namespace hk {
namespace {

namespace fs = std::filesystem;

// The fixture has the sound and the player controller but no characters: each test makes its own
// with `Character`, and cameras or stages where it needs them.
class Dialog : public ::testing::Test {
protected:
    // The frame time must match the 60 in `Seconds`.
    Dialog() : engine(test::FixedFrames(1.0 / 60.0)) {
        dir = fs::temp_directory_path() / ("hk_dialog_" + std::to_string(::getpid()));
        fs::create_directories(dir);
        test::WriteWav(dir / "tone.wav", 30);
        AudioConfig config;
        config.dummyDriver = true;
        tone = engine.AddService(std::make_unique<AudioService>(config))->LoadClip(dir / "tone.wav");
        engine.BeginCreationBatch();
        GameObject* audioGo = engine.CreateObject("audio");
        auto* audio = audioGo->AddComponent<AudioManager>();
        // All four source slots are filled with separate sources on one object. Only the effects
        // source is kept, because `sounds` counts the one-shots on it.
        for (auto* slot : {&audio->_bgmSource, &audio->_crossfadeBGM, &audio->_ambientBgmSource, &audio->_sfxSource})
            *slot = audioGo->AddComponent<AudioSource>();
        effects = audio->_sfxSource.get();
        controller = engine.CreateObject("controller")->AddComponent<PlayerController>();
        engine.EndCreationBatch();
    }
    ~Dialog() override { fs::remove_all(dir); }

    static std::shared_ptr<DialogData> Lines(DialogScheme scheme, int count) {
        auto data = std::make_shared<DialogData>();
        data->_dialogScheme = scheme;
        for (int i = 1; i <= count; ++i) data->_dialog.push_back("line " + std::to_string(i));
        return data;
    }

    /// A character with a speech label, and its dialog data when given.
    BaseNpcActor* Character(std::shared_ptr<DialogData> data = nullptr) {
        engine.BeginCreationBatch();
        GameObject* go = engine.CreateObject("npc");
        // The object stays off until the label and the data are wired, so the actor finds both
        // when it is switched on.
        go->SetActive(false);
        auto* npc = go->AddComponent<BaseNpcActor>();
        // The label hangs under the speech object, which hangs under the character. Moving the
        // character carries the bubble along, and the label's local position shows only how far it
        // was pushed aside.
        GameObject* speech = engine.CreateObject("speech", &go->transform());
        auto* ui = speech->AddComponent<DialogUI>();
        ui->_text = engine.CreateObject("label", &speech->transform())->AddComponent<TextLabel>();
        npc->_dialogUI = ui;
        if (data) npc->_dialogData = AssetRef<DialogData>(std::move(data));
        go->SetActive(true);
        engine.EndCreationBatch();
        return npc;
    }
    static TextLabel& Label(BaseActor* actor) { return *actor->_dialogUI->_text; }
    static float Scale(BaseActor* actor) { return Label(actor).transform().localScale().x; }
    static bool Shown(BaseActor* actor) { return Label(actor).gameObject().activeSelf(); }
    int sounds() const { return static_cast<int>(effects->oneShotChannels().size()); }
    void Seconds(double s) { engine.RunFrames(static_cast<int>(std::lround(s * 60))); }

    Engine engine;
    fs::path dir;
    // Declared after the engine, so the clip is released before the engine that holds its audio
    // service.
    SoundClip tone;
    AudioSource* effects = nullptr;
    PlayerController* controller = nullptr;
};

TEST_F(Dialog, SchemesPickTheNextLine) {
    struct Case {
        DialogScheme scheme;
        int lines;
        std::vector<std::string> expected;
    };
    // After its last line `SequenceOnce` stays there and `SequenceRepeat` starts over. Data
    // without lines gives an empty string under either scheme tried.
    const Case cases[] = {
        {DialogScheme::SequenceOnce, 3, {"line 1", "line 2", "line 3", "line 3", "line 3"}},
        {DialogScheme::SequenceRepeat, 3, {"line 1", "line 2", "line 3", "line 1", "line 2"}},
        {DialogScheme::Random, 0, {"", ""}},
        {DialogScheme::SequenceOnce, 0, {""}},
    };
    for (const Case& c : cases) {
        auto data = Lines(c.scheme, c.lines);
        data->_sequenceIndex = 7;  // left over from an earlier game: an actor's init resets it
        // Made only for its init, which puts the sequence back to the start; the lines are then
        // read from the data directly.
        Character(data);
        for (size_t i = 0; i < c.expected.size(); ++i)
            EXPECT_EQ(data->GetDialog(), c.expected[i]) << "scheme " << static_cast<int>(c.scheme) << ", call " << i;
    }
    // The draws can't be predicted, so the test only asks that every one gives a real line.
    auto random = Lines(DialogScheme::Random, 3);
    for (int i = 0; i < 50; ++i) EXPECT_NE(random->GetDialog().find("line "), std::string::npos);
}

TEST_F(Dialog, StageIndexReadsTheActiveStageClampedToTheLines) {
    engine.BeginCreationBatch();
    auto* stages = engine.CreateObject("stages")->AddComponent<StageManager>();
    // Five stages against two lines: stage 4 is past the end and gets the last line, index 1.
    for (int i = 0; i < 5; ++i) stages->_stages.emplace_back(engine.CreateObject("stage"));
    engine.EndCreationBatch();
    auto data = Lines(DialogScheme::StageIndex, 2);
    EXPECT_EQ(data->GetDialog(), "line 1");
    stages->SetStage(4);
    EXPECT_EQ(data->GetDialog(), "line 2");
    EXPECT_EQ(data->_sequenceIndex, -1) << "not stored";
}

TEST_F(Dialog, TwoCharactersSharingTheDataAdvanceOneSequence) {
    auto data = Lines(DialogScheme::SequenceRepeat, 3);
    BaseNpcActor* a = Character(data);
    BaseNpcActor* b = Character(data);
    a->ShowDialog();
    b->ShowDialog();
    a->ShowDialog();
    EXPECT_EQ(Label(b).text(), "line 2");
    EXPECT_EQ(Label(a).text(), "line 3");
}

TEST_F(Dialog, EachLinePlaysItsSoundOrTheLastOne) {
    auto data = Lines(DialogScheme::SequenceOnce, 3);
    data->_dialogSfx = {tone};
    for (int i = 1; i <= 3; ++i) {
        data->GetDialog();
        EXPECT_EQ(sounds(), i) << "lines past the sound list reuse its last sound";
    }
    // Without any sounds there is nothing to fall back on, and the count stays at 3.
    auto silent = Lines(DialogScheme::SequenceOnce, 3);
    silent->GetDialog();
    EXPECT_EQ(sounds(), 3);
}

TEST_F(Dialog, TheLabelGrowsShrinksAndIgnoresEmptyLines) {
    BaseNpcActor* npc = Character();
    EXPECT_FALSE(Shown(npc)) << "off at creation";
    npc->ShowDialog("");
    EXPECT_FALSE(Shown(npc));
    npc->ShowDialog();  // no dialog data: nothing
    EXPECT_FALSE(Shown(npc));

    npc->ShowDialog("Hello");
    EXPECT_TRUE(Shown(npc));
    // No frame has run yet, so the label is on but still at the scale it grows from.
    EXPECT_FLOAT_EQ(Scale(npc), DialogUI::HIDDEN_SCALE);
    Seconds(0.4);
    EXPECT_FLOAT_EQ(Scale(npc), 1);
    EXPECT_EQ(Label(npc).text(), "Hello");

    // Leaving while it grows shrinks it from where it was, then switches it off.
    npc->ShowDialog("Again");
    // Read early in the growth, so that a shrink starting from full size would stand out against
    // it.
    Seconds(0.1);
    const float grown = Scale(npc);
    npc->OnInteractionRangeExited();
    engine.RunFrame();
    EXPECT_LE(Scale(npc), grown + 0.15f) << "from its current scale, not from 1";
    Seconds(0.4);
    EXPECT_FALSE(Shown(npc));
    EXPECT_FLOAT_EQ(Scale(npc), DialogUI::HIDDEN_SCALE);

    // A line right after Hide stays up: the shrink's completion is dropped.
    npc->ShowDialog("One");
    Seconds(0.4);
    // Hide and the new line fall in the same frame. The second that follows is long enough for the
    // dropped shrink to have switched the label off.
    npc->_dialogUI->Hide();
    npc->ShowDialog("Two");
    Seconds(1);
    EXPECT_TRUE(Shown(npc));
    EXPECT_EQ(Label(npc).text(), "Two");
}

// A bubble high in the view would sit under the HUD's clock: it comes down below the top band
// while the view is low, and goes back where the level put it when the view rises.
TEST_F(Dialog, TheBubbleKeepsBelowTheHudsTopBand) {
    auto* camera = engine.CreateObject("camera")->AddComponent<Camera>();
    camera->SetSize(5);  // the view spans y -5..5; the top band is 1.2 deep, so bubbles end at 3.8
    BaseNpcActor* npc = Character();
    // At y 4 the label, 1 high, would reach 4.5. It has to come down by 0.7, to a centre of 3.3.
    npc->transform().SetPosition({0, 4, 0});
    TextLabel& label = Label(npc);
    label.SetRectSize({4, 1});
    npc->ShowDialog("High up");
    Seconds(0.4);
    // The label's position is its centre, so half its height is added. This holds once it has
    // grown to scale 1.
    const auto top = [&] { return label.transform().position().y + 0.5f; };
    EXPECT_NEAR(top(), 3.8f, 1e-4f);
    // The view now spans -2..8 and the band begins at 6.8. The label's top at 4.5 fits, so the
    // push is taken back completely, within one frame.
    camera->transform().SetPosition({0, 3, 0});
    engine.RunFrame();
    EXPECT_NEAR(label.transform().localPosition().y, 0, 1e-5f) << "room enough: where the level put it";
    npc->transform().SetPosition({0, 1, 0});
    engine.RunFrame();
    EXPECT_NEAR(label.transform().position().y, 1, 1e-5f) << "a low bubble never moves";
}

// A speaker near the view's side would have half its bubble cut off: the bubble slides in, and
// back over the speaker when the view follows. A line left standing closes by itself.
TEST_F(Dialog, TheBubbleStaysInsideTheViewAndClosesAfterAWhile) {
    auto* camera = engine.CreateObject("camera")->AddComponent<Camera>();
    camera->SetSize(5);  // 16:9: x -8.89..8.89
    BaseNpcActor* npc = Character();
    npc->_dialogUI->_edgeMargin = 0.2f;
    npc->_dialogUI->_closeAfter = 2;
    npc->_dialogUI->_closeAfterPerChar = 0.1f;
    TextLabel& label = Label(npc);
    label.SetRectSize({4, 1});
    // Half the width of 4 on each side of the centre, right only once the label has grown to full
    // size.
    const auto edges = [&] {
        const float x = label.transform().position().x;
        return std::pair{x - 2, x + 2};
    };
    struct Case {
        float speakerX, left, right;  // where the bubble's edges end up
    };
    // Half the view's width is 5 * 16 / 9 = 8.89. Less the margin of 0.2, the bubble may reach
    // 8.69.
    const float edge = 5 * 16.0f / 9 - 0.2f;
    // The speaker at -8 would have a bubble from -10 to -6; it slides right to -8.69..-4.69. At 8
    // it is the mirror image, and at 0 it fits and stays centred.
    const Case cases[] = {{-8, -edge, -edge + 4}, {8, edge - 4, edge}, {0, -2, 2}};
    for (const Case& c : cases) {
        npc->transform().SetPosition({c.speakerX, 0, 0});
        // Each new line starts the closing time again, so the earlier cases don't use up the last
        // one's 2.5 s.
        npc->ShowDialog("Hello");  // 2.5 s
        Seconds(0.4);
        EXPECT_NEAR(edges().first, c.left, 1e-4f) << "speaker at " << c.speakerX;
        EXPECT_NEAR(edges().second, c.right, 1e-4f) << "speaker at " << c.speakerX;
    }
    // The speaker is still at 0, and the view's left limit moves to -2.89 + 0.2 = -2.69. The
    // bubble's left edge at -2 fits, so it needs no push.
    camera->transform().SetPosition({6, 0, 0});
    engine.RunFrame();
    EXPECT_NEAR(label.transform().localPosition().x, 0, 1e-5f) << "room enough: back over the speaker";
    Seconds(1.9);  // 2.3 s since the line
    EXPECT_TRUE(Shown(npc));
    // About 2.9 s since the line: past the 2.5 s and with time left for the shrink to end.
    Seconds(0.6);
    EXPECT_FALSE(Shown(npc)) << "closed after 2 s and 0.1 s a letter";
    // A base time of 0 turns closing off altogether. The time per letter is still set, and would
    // otherwise close "Stay" after 0.4 s.
    npc->_dialogUI->_closeAfter = 0;
    npc->ShowDialog("Stay");
    Seconds(30);
    EXPECT_TRUE(Shown(npc)) << "without a time it stays until hidden";
}

TEST_F(Dialog, TheRangeMakesTheCharacterTheTargetAndTalks) {
    BaseNpcActor* smith = Character(Lines(DialogScheme::SequenceOnce, 2));
    BaseNpcActor* other = Character(Lines(DialogScheme::SequenceOnce, 2));
    auto* body = engine.CreateObject("knight")->AddComponent<BoxCollider>();
    // The trigger callbacks are called by hand, so neither positions nor physics steps matter
    // here.
    smith->OnTriggerEnter(*body);
    // The controller holds the target as an `IInteractable`. The cast compares pointers of that
    // same type, which need not have the actor's own address.
    EXPECT_EQ(controller->_interactionTarget.get(), static_cast<IInteractable*>(smith));
    EXPECT_TRUE(Shown(smith));
    EXPECT_EQ(Label(smith).text(), "line 1");
    // The second character takes over without the first getting an exit callback, so the smith's
    // label can only close because the target changed.
    other->OnTriggerEnter(*body);
    Seconds(0.5);
    EXPECT_FALSE(Shown(smith)) << "the previous target is told it is out of range";
    EXPECT_TRUE(Shown(other));
    other->OnTriggerExit(*body);
    Seconds(0.5);
    EXPECT_FALSE(Shown(other));
    EXPECT_EQ(controller->_interactionTarget.get(), static_cast<IInteractable*>(other)) << "the record stays";
}

TEST_F(Dialog, FlavourAnimationsPlayAtRandomTimesWithoutCuttingIn) {
    BaseNpcActor* npc = Character();
    auto* picture = npc->gameObject().AddComponent<SpriteRenderer>();
    auto* animator = npc->gameObject().AddComponent<SpriteAnimator>();
    animator->_renderer = picture;
    npc->_animator = animator;
    const AssetRef<Sprite> hammerPic(std::make_shared<Sprite>()), blockPic(std::make_shared<Sprite>());
    // Two frames of 0.1 s end well before the shortest wait of 1 s, so one flavour play is over
    // before the next is due.
    auto hammer = std::make_shared<SpriteAnimData>();
    hammer->_name = "hammer";
    hammer->_timePerFrame = 0.1f;
    hammer->_frames = {hammerPic, hammerPic};
    hammer->OnValidate();
    npc->_flavorAnims = {AssetRef<SpriteAnimData>(hammer)};
    npc->_minFlavorAnimTime = 1;
    npc->_maxFlavorAnimTime = 3;

    npc->TriggerUpdate();
    EXPECT_GE(npc->_flavorAnimTimer, 1) << "the first one plays on the first update";
    EXPECT_LE(npc->_flavorAnimTimer, 3);
    int plays = 1;
    float shortest = 10, longest = 0, since = 0;
    // A minute of frames. With waits of at most 3 s there should be about 20 plays or more, so
    // asking for over 15 leaves room.
    for (int frame = 0; frame < 60 * 60; ++frame) {
        const float before = npc->_flavorAnimTimer;
        engine.RunFrame();
        npc->TriggerUpdate();
        since += 1.0f / 60;
        // The timer runs down between plays, so a rise means it was drawn again. That is how a
        // play is noticed, without looking at the picture.
        if (npc->_flavorAnimTimer > before) {
            ++plays;
            shortest = std::min(shortest, since);
            longest = std::max(longest, since);
            since = 0;
        }
    }
    EXPECT_GT(plays, 15);
    // The 0.02 allows for one frame of 1/60 s, since a play can only fall on an update.
    EXPECT_GE(shortest, 1 - 0.02f);
    EXPECT_LE(longest, 3 + 0.02f);

    // A blocking animation is not cut into: the flavour play is refused.
    auto block = std::make_shared<SpriteAnimData>();
    block->_name = "block";
    block->_blocks = true;
    // One frame of 100 s keeps the blocking animation running through all the checks below.
    block->_timePerFrame = 100;
    block->_frames = {blockPic};
    block->OnValidate();
    animator->Play(block, true);
    EXPECT_EQ(&picture->sprite(), blockPic.get());
    // Makes a flavour play due at once, without waiting for the drawn time.
    npc->_flavorAnimTimer = 0;
    npc->TriggerUpdate();
    engine.RunFrame();
    EXPECT_EQ(&picture->sprite(), blockPic.get()) << "still the blocking animation";
    // The new draw is at least 1. The bound of 0.9 leaves room for a little of it to have run down
    // already.
    EXPECT_GE(npc->_flavorAnimTimer, 0.9f) << "the timer was drawn again all the same";
}

}  // namespace
}  // namespace hk
