// The dragon's end sequence on an ordinary and on the last stage, spent and quiet triggers,
// empty lines, and the greeting, on a small room built in code.

#include "game/audio/audio_manager.h"
#include "game/animation/sprite_animator.h"
#include "game/characters/black_smith.h"
#include "game/characters/dialog_ui.h"
#include "game/characters/greeting_trigger.h"
#include "game/events/event_manager.h"
#include "game/flow/dragon.h"
#include "game/flow/main.h"
#include "game/flow/stage_manager.h"
#include "game/flow/sword_trigger.h"
#include "game/player/player_actor.h"
#include "game/player/player_controller.h"
#include "game/player/sword.h"
#include "game/ui/fader.h"
#include "platform/audio/audio_service.h"
#include "platform/core/engine.h"
#include "platform/physics/box_collider.h"
#include "platform/render/sprite_renderer.h"
#include "platform/render/text_label.h"
#include "platform/ui/image.h"
#include "support/fixed_frames.h"
#include "support/wav_writer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

namespace hk {
namespace {

namespace fs = std::filesystem;

// Builds one dragon room in code, with three stages, a knight, a blacksmith and a greeting, and
// calls the triggers' OnTriggerEnter directly. A hit sets _stageComplete and starts a timed
// sequence: line, fire, covered screen, move to the next stage, and control given back. The tests
// step the engine to moments just before and just after each change and read the state there.
// Static state links the fixture to the game: the starting stage has to be set before the stage
// manager is created, and the attack listener has to be removed before the fixture dies.
struct AtkListener {
    int changes = 0;
    // Adds up the amounts instead of counting calls, so a total of 1 means the attack grew by
    // exactly 1.
    void OnChanged(int amount) { changes += amount; }
};

class DragonRoom : public ::testing::Test {
protected:
    // The starting stage goes into a static, which has to be set before SetUp creates the
    // StageManager. A derived fixture passes another number to begin on a later stage.
    explicit DragonRoom(int startStage = 0) : engine(test::FixedFrames(1.0 / 60.0)) {
        StageManager::s_resetStage = startStage;
        dir = fs::temp_directory_path() / ("hk_dragon_" + std::to_string(::getpid()));
        fs::create_directories(dir);
        test::WriteWav(dir / "tone.wav", 30);
        AudioConfig config;
        config.dummyDriver = true;
        tone = engine.AddService(std::make_unique<AudioService>(config))->LoadClip(dir / "tone.wav");
        EventManager::onPlayerBaseAtkChanged.Register(&atk, &AtkListener::OnChanged);
    }
    // The event is static and would keep a pointer to atk, a member of this fixture, so the
    // listener is taken off first. The starting stage goes back to 0 for the next test in the same
    // process.
    ~DragonRoom() override {
        EventManager::onPlayerBaseAtkChanged.Unregister(&atk, &AtkListener::OnChanged);
        StageManager::s_resetStage = 0;
        fs::remove_all(dir);
    }

    // All references between the objects are assigned before the batch ends and before the first
    // frame, so no component updates with half of its fields set.
    void SetUp() override {
        engine.BeginCreationBatch();
        GameObject* audioGo = engine.CreateObject("audio");
        auto* audio = audioGo->AddComponent<AudioManager>();
        for (auto* slot : {&audio->_bgmSource, &audio->_crossfadeBGM, &audio->_ambientBgmSource, &audio->_sfxSource})
            *slot = audioGo->AddComponent<AudioSource>();
        effects = audio->_sfxSource.get();

        main = engine.CreateObject("main")->AddComponent<Main>();
        GameObject* faderGo = engine.CreateObject("fader");
        faderGo->AddComponent<Image>(Color{0, 0, 0, 1});
        fader = faderGo->AddComponent<Fader>();
        // Starts uncovered, so a covered screen later on is the work of the end sequence.
        fader->_shownOnStart = false;

        controller = engine.CreateObject("controller")->AddComponent<PlayerController>();
        // Far from the 33 where the first test puts the knight, which makes the move to the start
        // unmistakable.
        controller->_respawnPos = {-6, 0, 0};
        knight = engine.CreateObject("knight")->AddComponent<PlayerActor>();
        knight->_maxHP = 10;
        sword = engine.CreateObject("sword")->AddComponent<Sword>();
        // Room for lengths 0 to 4; these tests get no further than 2.
        sword->_swordSprites.resize(5);
        controller->_playerActor = knight;
        controller->_sword = sword;

        GameObject* stagesGo = engine.CreateObject("stages");
        stages = stagesGo->AddComponent<StageManager>();
        for (int i = 0; i < 3; ++i) stages->_stages.emplace_back(engine.CreateObject("stage", &stagesGo->transform()));
        GameObject* room = engine.CreateObject("room");
        stages->_dragonRoom = room;

        GameObject* dragonGo = engine.CreateObject("dragon", &room->transform());
        // A child of the room at local x 4, so moving the room takes the dragon, its head and its
        // triggers along.
        dragonGo->transform().SetLocalPosition({4, 0, 0});
        dragon = dragonGo->AddComponent<Dragon>();
        GameObject* head = engine.CreateObject("head", &dragonGo->transform());
        dragon->_head = head;
        dragon->_headSpriteRenderer = head->AddComponent<SpriteRenderer>();
        // Each call of Pic() makes a new sprite, so comparing addresses tells asleep, awake and
        // talking heads apart even though the pictures are empty.
        dragon->_asleepSprite = Pic();
        dragon->_awakeSprite = Pic();
        dragon->_eyes = engine.CreateObject("eyes", &head->transform());
        GameObject* fire = engine.CreateObject("fire", &head->transform());
        fire->AddComponent<SpriteRenderer>();
        dragon->_fireAnimator = fire->AddComponent<SpriteAnimator>();
        dragon->_wakeSfx = {tone};
        dragon->_fireSfx = {tone};
        dragon->_dialogUI = Speech(dragonGo);
        // Trigger i belongs to stage i, and the number in its texts shows which trigger spoke.
        for (int i = 0; i < 3; ++i) {
            auto* trigger = engine.CreateObject("trigger", &dragonGo->transform())->AddComponent<SwordTrigger>();
            trigger->_dialog = "line " + std::to_string(i);
            trigger->_blackSmithDialog = "smith " + std::to_string(i);
            trigger->_headSprite = talk;
            trigger->_dialogSfx = tone;
            trigger->_blackSmithDialogSfx = tone;
            dragon->_swordTriggers.emplace_back(trigger);
        }
        greeting = engine.CreateObject("greeting", &room->transform())->AddComponent<GreetingTrigger>();
        greeting->_greetingLines = {"hello 0", "hello 1", "hello 2"};
        greeting->_greetingSfx = {tone, tone, tone};

        GameObject* smithGo = engine.CreateObject("smith");
        smith = smithGo->AddComponent<BlackSmith>();
        smith->_dialogUI = Speech(smithGo);
        engine.EndCreationBatch();
        // Merely the argument for OnTriggerEnter; the tests pass it in themselves instead of
        // moving it into a trigger.
        blade = engine.CreateObject("blade")->AddComponent<BoxCollider>();
        engine.RunFrame();
        // Set by hand after the first frame, so the tests start in a running game without going
        // through a title screen.
        main->_state = Main::GameState::Game;
    }

    AssetRef<Sprite> Pic() { return AssetRef<Sprite>(std::make_shared<Sprite>()); }
    // The label sits on a child of the speech object, so it can be shown and hidden separately
    // from the DialogUI that controls it.
    DialogUI* Speech(GameObject* owner) {
        GameObject* go = engine.CreateObject("speech", &owner->transform());
        auto* ui = go->AddComponent<DialogUI>();
        ui->_text = engine.CreateObject("label", &go->transform())->AddComponent<TextLabel>();
        return ui;
    }

    void Hit(int trigger) { dragon->_swordTriggers[static_cast<size_t>(trigger)]->OnTriggerEnter(*blade); }
    // Turns seconds into whole frames at 60 per second: 0.45 s is 27 frames and 2.55 s is 153.
    // Rounding keeps a product just below a whole number from losing a frame.
    void Seconds(double s) { engine.RunFrames(static_cast<int>(std::lround(s * 60))); }
    int sounds() const { return static_cast<int>(effects->oneShotChannels().size()); }
    // Expects an actor with a dialog and a label, as SetUp gives to the dragon and the blacksmith;
    // there is no check for null.
    static bool Says(BaseActor* actor, const std::string& line) {
        TextLabel* label = actor->_dialogUI->_text.get();
        return label->gameObject().activeSelf() && label->text() == line;
    }
    bool Burning() const { return dragon->_fireAnimator->gameObject().activeSelf(); }
    // Local height: 0 when awake, below 0 when asleep, wherever the room stands.
    float HeadY() const { return dragon->_head->transform().localPosition().y; }
    float EyeScale() const { return dragon->_eyes->transform().localScale().y; }
    bool Covering() const { return fader->_image->color().a > 0.5f; }

    Engine engine;
    fs::path dir;
    SoundClip tone;
    // Shared by the three triggers and distinct from the asleep and awake sprites. Pic() reads no
    // members, so it can be called while the fixture is still being constructed.
    AssetRef<Sprite> talk = Pic();
    AtkListener atk;
    AudioSource* effects = nullptr;
    Main* main = nullptr;
    Fader* fader = nullptr;
    PlayerController* controller = nullptr;
    PlayerActor* knight = nullptr;
    Sword* sword = nullptr;
    StageManager* stages = nullptr;
    Dragon* dragon = nullptr;
    GreetingTrigger* greeting = nullptr;
    BlackSmith* smith = nullptr;
    Collider* blade = nullptr;
};

TEST_F(DragonRoom, AnOrdinaryStageBurnsTheKnightAndStartsItAgainOnTheNextStage) {
    EXPECT_FLOAT_EQ(HeadY(), dragon->_headSleepPosition) << "asleep before the first frame";
    EXPECT_FLOAT_EQ(EyeScale(), dragon->_eyesSleepScale);
    EXPECT_FALSE(Burning());
    knight->transform().SetPosition({33, 0, 0});
    // Sounds are compared with this count, so whatever played during SetUp does not matter.
    const int before = sounds();
    Hit(0);
    EXPECT_TRUE(stages->_stageComplete);
    // The waits add up from the hit: 0.45, 0.55, 2.45, 2.55, 3.05, 4.55, 5.05 and 5.55 s. Most
    // pairs lie on either side of a change, so an event that comes too early fails as well as one
    // that comes too late.
    Seconds(0.45);
    EXPECT_FALSE(Says(dragon, "line 0")) << "the line waits 0.5 s";
    EXPECT_TRUE(controller->_allowControl);
    Seconds(0.1);
    EXPECT_TRUE(Says(dragon, "line 0"));
    EXPECT_FLOAT_EQ(EyeScale(), 0.25f);
    EXPECT_EQ(&dragon->_headSpriteRenderer->sprite(), talk.get());
    EXPECT_FALSE(controller->_allowControl);
    EXPECT_EQ(sounds(), before + 1) << "the line's sound";
    // At 2.45 s the fire is still out; 0.1 s later it burns, which places its start around 2.5 s.
    Seconds(1.9);
    EXPECT_FALSE(Burning());
    EXPECT_TRUE(knight->_isAlive());
    Seconds(0.1);  // 2.55 s
    EXPECT_TRUE(Burning());
    EXPECT_FALSE(knight->_isAlive());
    EXPECT_EQ(sounds(), before + 2) << "the fire's sound";
    Seconds(0.5);
    EXPECT_FALSE(dragon->_dialogUI->_text->gameObject().activeSelf()) << "the bubble has closed";
    Seconds(1.5);  // 4.55 s: covering
    EXPECT_TRUE(fader->_isFading);
    EXPECT_FLOAT_EQ(knight->transform().position().x, 33) << "not moved before the screen is covered";
    Seconds(0.5);  // 5.05 s: covered, the room moved on
    EXPECT_TRUE(Covering());
    // Behind the cover everything changes together: knight, sword, stage, room and dragon. The
    // knight stays dead and control stays withheld until the next step, so the player sees none of
    // it happen.
    EXPECT_FLOAT_EQ(knight->transform().position().x, -6);
    EXPECT_EQ(sword->length(), 1);
    EXPECT_EQ(knight->_baseAtk, 1);
    EXPECT_EQ(atk.changes, 1) << "the HUD hears of the growth";
    EXPECT_EQ(stages->_activeStage, 1);
    EXPECT_FLOAT_EQ(stages->_dragonRoom->transform().position().x, 60);
    EXPECT_FALSE(Burning());
    EXPECT_FLOAT_EQ(HeadY(), dragon->_headSleepPosition);
    EXPECT_FLOAT_EQ(EyeScale(), dragon->_eyesSleepScale);
    EXPECT_FALSE(knight->_isAlive());
    EXPECT_FALSE(controller->_allowControl);
    EXPECT_TRUE(stages->_stageComplete);
    Seconds(0.5);  // 5.55 s
    EXPECT_TRUE(knight->_isAlive());
    EXPECT_TRUE(controller->_allowControl);
    EXPECT_FALSE(stages->_stageComplete);
    EXPECT_TRUE(Says(smith, "smith 0"));
    EXPECT_EQ(sounds(), before + 3) << "the blacksmith's sound";
    EXPECT_EQ(main->_state, Main::GameState::Game) << "the run timer ran throughout";
}

class LastDragonRoom : public DragonRoom {
protected:
    // Stage 2 is the last of the three that SetUp builds.
    LastDragonRoom() : DragonRoom(2) {}
};

TEST_F(LastDragonRoom, ThePracticeRunsLastStageRoarsAndEndsTheRunWithoutFireOrControl) {
    EXPECT_EQ(stages->_activeStage, 2);
    EXPECT_TRUE(dragon->_swordTriggers[0]->_activated) << "earlier stages' triggers are spent";
    EXPECT_TRUE(dragon->_swordTriggers[1]->_activated);
    EXPECT_FALSE(dragon->_swordTriggers[2]->_activated);
    // Triggers of stages already passed start out spent, so hitting them must not start the
    // sequence even though none is running.
    Hit(0);
    Hit(1);
    EXPECT_FALSE(stages->_stageComplete) << "a spent trigger never fires";

    Hit(2);
    // The moment at which an ordinary stage is already burning, so the missing fire is a real
    // difference and not just early timing.
    Seconds(2.55);
    EXPECT_TRUE(Says(dragon, "line 2"));
    EXPECT_FALSE(Burning());
    EXPECT_TRUE(knight->_isAlive());
    EXPECT_EQ(main->_state, Main::GameState::Game);
    // 3.45 s, just before the run ends; the next 0.1 s crosses the 3.5 s mark.
    Seconds(0.9);  // 3.45 s
    EXPECT_EQ(main->_state, Main::GameState::Game);
    Seconds(0.1);
    EXPECT_EQ(main->_state, Main::GameState::Ending) << "EndGame at 3.5 s";
    // 8.55 s after the hit, well past the 5.55 s at which an ordinary stage has given control back
    // and cleared _stageComplete.
    Seconds(5);
    EXPECT_FALSE(controller->_allowControl) << "control is not given back";
    EXPECT_TRUE(stages->_stageComplete);
    EXPECT_TRUE(knight->_isAlive());
    // The run began on stage 2 with a sword of length 2, so an unchanged 2 means no growth.
    EXPECT_EQ(sword->length(), 2) << "no growth on the last stage";
}

TEST_F(DragonRoom, ASecondTriggerDuringTheSequenceStaysQuietAndReady) {
    Hit(0);
    Seconds(1);
    // One second in, _stageComplete is still set, so the hit is refused. It must not mark the
    // trigger as spent either, or stage 1 could not be completed afterwards.
    Hit(1);
    EXPECT_FALSE(dragon->_swordTriggers[1]->_activated);
    // Six seconds from the first hit, enough for one sequence; had the second hit been taken too,
    // the stage could read 2.
    Seconds(5);
    EXPECT_EQ(stages->_activeStage, 1) << "one stage on, not two";
    EXPECT_FALSE(stages->_stageComplete);
    Hit(1);
    EXPECT_TRUE(stages->_stageComplete) << "still ready for the next stage";
    // A spent trigger hit during the second sequence: the stage still goes from 1 to 2 and no
    // further.
    Hit(0);
    Seconds(6);
    EXPECT_EQ(stages->_activeStage, 2);
}

TEST_F(DragonRoom, EmptyLinesShowNoBubbleButTheirSoundsPlay) {
    auto* trigger = dragon->_swordTriggers[0].get();
    trigger->_dialog.clear();
    trigger->_blackSmithDialog.clear();
    const int before = sounds();
    Hit(0);
    Seconds(0.55);
    EXPECT_FALSE(dragon->_dialogUI->_text->gameObject().activeSelf());
    EXPECT_EQ(sounds(), before + 1);
    // 5.65 s from the hit, after the blacksmith's turn, so its sound is the third while its label
    // stays hidden.
    Seconds(5.1);
    EXPECT_FALSE(smith->_dialogUI->_text->gameObject().activeSelf());
    EXPECT_EQ(sounds(), before + 3) << "line, fire and blacksmith sounds";

    // The same for an empty greeting: no label, its sound all the same.
    greeting->_greetingLines = {"", ""};
    const int quiet = sounds();
    // The first sequence has moved the game to stage 1, so the greeting takes entry 1; the
    // replaced list needs two entries for that.
    greeting->OnTriggerEnter(*blade);
    Seconds(2.6);
    EXPECT_FALSE(dragon->_dialogUI->_text->gameObject().activeSelf());
    EXPECT_EQ(sounds(), quiet + 2) << "the wake sound and the greeting's";
}

TEST_F(DragonRoom, TheGreetingWakesTheDragonOncePerStageAndSlowsTheKnightMeanwhile) {
    // Neither the crawling speed nor the normal one, so the later 1 shows that the greeting sets a
    // fixed value and does not restore the old one.
    knight->_maxSpeedMultiplier = 0.5f;
    greeting->OnTriggerEnter(*blade);
    EXPECT_FLOAT_EQ(knight->_maxSpeedMultiplier, 0.1f);
    // Halfway through the 2 s rise the head has to be between its two positions, which rules out a
    // sudden jump.
    Seconds(1);
    EXPECT_GT(HeadY(), dragon->_headSleepPosition);
    EXPECT_LT(HeadY(), 0);
    Seconds(1.1);
    EXPECT_FLOAT_EQ(HeadY(), 0) << "up after 2 s";
    EXPECT_FLOAT_EQ(EyeScale(), dragon->_eyesAwakeScale);
    EXPECT_EQ(&dragon->_headSpriteRenderer->sprite(), dragon->_awakeSprite.get());
    EXPECT_FLOAT_EQ(knight->_maxSpeedMultiplier, 0.1f) << "still crawling until 2.5 s";
    EXPECT_FALSE(Says(dragon, "hello 0"));
    // 2.55 s in all: the speed returns and the line appears after 2.5 s, half a second after the
    // head is up.
    Seconds(0.45);
    EXPECT_FLOAT_EQ(knight->_maxSpeedMultiplier, 1) << "back to 1, not to what it was";
    EXPECT_TRUE(Says(dragon, "hello 0"));

    const int before = sounds();
    // If this second entry counted, the knight would slow down again and at least the wake sound
    // would be added.
    greeting->OnTriggerEnter(*blade);
    Seconds(3);
    EXPECT_EQ(sounds(), before) << "once per stage";
    EXPECT_FLOAT_EQ(knight->_maxSpeedMultiplier, 1);

    // Changes the stage directly, without an end sequence; the new number alone is enough to make
    // the greeting ready again.
    stages->SetStage(1);
    greeting->OnTriggerEnter(*blade);
    Seconds(2.6);
    EXPECT_TRUE(Says(dragon, "hello 1")) << "the next stage greets again";
}

TEST_F(LastDragonRoom, AGameStartedLaterGreetsWithThatStagesLine) {
    greeting->OnTriggerEnter(*blade);
    // The index is settled on entry, before the wait: it follows the stage the game started on,
    // not the number of greetings given so far.
    EXPECT_EQ(greeting->greetingIndex(), 2);
    Seconds(2.6);
    EXPECT_TRUE(Says(dragon, "hello 2"));
}

}  // namespace
}  // namespace hk
