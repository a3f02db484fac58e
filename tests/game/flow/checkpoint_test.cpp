// Checkpoints: which one is active, what the checkpoint key returns to, when they sound, and
// how the player's respawn switches them off.

#include "game/flow/check_point_trigger.h"

#include "game/audio/audio_manager.h"
#include "game/player/player_controller.h"
#include "game/ui/text_ui.h"
#include "platform/audio/audio_service.h"
#include "platform/core/engine.h"
#include "platform/render/particle_emitter.h"
#include "platform/render/sprite_renderer.h"
#include "platform/render/text_label.h"
#include "support/fixed_frames.h"
#include "support/wav_writer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

namespace hk {
namespace {

namespace fs = std::filesystem;

// Builds a small scene by hand, with an audio manager, a player controller and three triggers at x
// 0, 10 and 20, and drives the triggers without a player walking into them. Tests call Activate
// and RespawnPlayer directly, and run frames where the start has to light itself, a destroyed
// object has to go or a cue has to play. Results are read from the static s_activeCheckPoint, the
// controller's _checkPointPos, the particle emitters and the effects source. The first two carry
// state from one trigger to the next, so the order of calls within a test matters.
class Checkpoints : public ::testing::Test {
protected:
    Checkpoints() : engine(test::FixedFrames(1.0 / 60.0)) {
        // The instance is static and shared by the tests of one process, so it is cleared before
        // this fixture adds its own manager.
        AudioManager::Instance.reset();
        // The process id keeps test processes that run at the same time apart; the destructor
        // deletes the whole directory.
        dir = fs::temp_directory_path() / ("hk_checkpoint_" + std::to_string(::getpid()));
        fs::create_directories(dir);
        test::WriteWav(dir / "ding.wav", 30);
        AudioConfig config;
        config.dummyDriver = true;
        auto* audio = engine.AddService(std::make_unique<AudioService>(config));
        ding = audio->LoadClip(dir / "ding.wav");

        // The batch puts off the creation step until EndCreationBatch, so the sources and the
        // triggers' fields are in place when it comes.
        engine.BeginCreationBatch();
        GameObject* audioGo = engine.CreateObject("audio");
        auto* manager = audioGo->AddComponent<AudioManager>();
        for (auto* slot : {&manager->_bgmSource, &manager->_crossfadeBGM, &manager->_ambientBgmSource, &manager->_sfxSource})
            *slot = audioGo->AddComponent<AudioSource>();
        effects = manager->_sfxSource.get();
        controller = engine.CreateObject("controller")->AddComponent<PlayerController>();
        start = Make("start", 0, true);
        a = Make("a", 10);
        b = Make("b", 20);
        engine.EndCreationBatch();
    }
    ~Checkpoints() override { fs::remove_all(dir); }

    // The fields are set after AddComponent, so a caller that needs them at the creation step must
    // hold a creation batch open around the call.
    CheckPointTrigger* Make(const char* name, float x, bool isStart = false, bool debug = false) {
        GameObject* go = engine.CreateObject(name);
        go->transform().SetPosition({x, 0, 0});
        auto* cp = go->AddComponent<CheckPointTrigger>();
        cp->_isStart = isStart;
        cp->_debug = debug;
        cp->_sfx = {ding};
        GameObject* glow = engine.CreateObject("glow", &go->transform());
        cp->_particleSystem = glow->AddComponent<ParticleEmitter>();
        return cp;
    }

    // Counts the one-shots listed on the effects source. The tests compare counts without running
    // a frame between the sounds, so they do not depend on when a finished one leaves the list.
    int sounds() const { return static_cast<int>(effects->oneShotChannels().size()); }
    static int particles(CheckPointTrigger* cp) { return cp->_particleSystem->aliveCount(); }
    static bool glowing(CheckPointTrigger* cp) { return cp->_particleSystem->emitting(); }
    float checkpointX() const { return controller->_checkPointPos.x; }

    // Declared first, so it is destroyed last, after the clip. The raw pointers below are borrowed
    // from it.
    Engine engine;
    fs::path dir;
    SoundClip ding;
    AudioSource* effects = nullptr;
    PlayerController* controller = nullptr;
    CheckPointTrigger *start = nullptr, *a = nullptr, *b = nullptr;
};

TEST_F(Checkpoints, ActivateOneAtATimeAndSoundExceptTheStartsFirstTime) {
    EXPECT_FALSE(glowing(a)) << "placed dark";
    engine.RunFrame();
    EXPECT_EQ(CheckPointTrigger::s_activeCheckPoint.get(), start) << "the start lights itself before its first frame";
    EXPECT_TRUE(glowing(start));
    EXPECT_EQ(particles(start), CheckPointTrigger::BURST_PARTICLES);
    EXPECT_EQ(sounds(), 0) << "silently, the first time";

    a->Activate();
    EXPECT_EQ(CheckPointTrigger::s_activeCheckPoint.get(), a);
    EXPECT_FLOAT_EQ(checkpointX(), 10);
    EXPECT_EQ(sounds(), 1);
    EXPECT_FALSE(glowing(start)) << "the one before is switched off";
    EXPECT_TRUE(glowing(a));

    const int burst = particles(a);
    a->Activate();  // touched again while active
    EXPECT_EQ(sounds(), 1);
    EXPECT_EQ(particles(a), burst) << "no second burst";

    // A position that belongs to no checkpoint: were a to write its own again, x would go from 99
    // back to 10.
    controller->_checkPointPos = {99, 0, 0};
    a->Activate();
    EXPECT_FLOAT_EQ(checkpointX(), 99) << "no change of position either";

    start->Activate();
    EXPECT_EQ(sounds(), 2) << "the start sounds when activated again later";
    EXPECT_FLOAT_EQ(checkpointX(), 0);
    EXPECT_FALSE(glowing(a));
}

TEST_F(Checkpoints, RespawnSwitchesOffTheActiveOneButNeverTheStart) {
    // No trigger stands at -5, so a checkpoint position of -5 can have come from the respawn
    // alone.
    controller->_respawnPos = {-5, 0, 0};
    engine.RunFrame();
    controller->RespawnPlayer();
    EXPECT_TRUE(glowing(start)) << "the start stays lit";
    EXPECT_FLOAT_EQ(checkpointX(), -5);

    b->Activate();
    // The respawn darkens b and moves the checkpoint position from 20 to -5, but leaves b named in
    // s_activeCheckPoint, which is why the next Activate on b counts as a repeat.
    controller->RespawnPlayer();
    EXPECT_FALSE(glowing(b));
    EXPECT_EQ(CheckPointTrigger::s_activeCheckPoint.get(), b) << "still named active, only dark";
    EXPECT_FLOAT_EQ(checkpointX(), -5);

    const int before = sounds();
    b->Activate();
    EXPECT_FALSE(glowing(b)) << "touching it again changes nothing";
    EXPECT_FLOAT_EQ(checkpointX(), -5);
    EXPECT_EQ(sounds(), before);

    a->Activate();  // any other one works at once
    EXPECT_TRUE(glowing(a));
    b->Activate();
    EXPECT_TRUE(glowing(b)) << "and after another one, this one lights again";
    EXPECT_EQ(sounds(), before + 2);
}

TEST_F(Checkpoints, DestroyingTheActiveOneLeavesNoneActive) {
    engine.RunFrame();
    a->Activate();
    // Takes effect in the course of the next frame; after it the static reference tests false
    // instead of pointing at a dead object.
    GameObject::Destroy(&a->gameObject());
    engine.RunFrame();
    EXPECT_FALSE(CheckPointTrigger::s_activeCheckPoint);
    b->Activate();
    EXPECT_EQ(CheckPointTrigger::s_activeCheckPoint.get(), b);
    EXPECT_TRUE(glowing(b));
    EXPECT_FALSE(glowing(start)) << "dark since a lit it";
}

TEST_F(Checkpoints, ADebugStartSetsTheRespawnAndCheckpointPositions) {
    CheckPointTrigger* debug = Make("debug", 7, /*isStart=*/true, /*debug=*/true);
    // Leaves debug as the one trigger that lights itself. Clearing the flag after creation still
    // works because it is not acted on until the first frame.
    start->_isStart = false;
    engine.RunFrame();
    EXPECT_FLOAT_EQ(controller->_respawnPos.x, 7);
    EXPECT_EQ(CheckPointTrigger::s_activeCheckPoint.get(), debug);
    EXPECT_FLOAT_EQ(checkpointX(), 7);
    // The respawn position is debug's own 7 now, so the checkpoint stays there, and as a start it
    // is not darkened.
    controller->RespawnPlayer();
    EXPECT_FLOAT_EQ(checkpointX(), 7);
    EXPECT_TRUE(glowing(debug));
}

// Lighting a brazier is a moment a player must notice: its flame comes on, a flare swells and
// fades and a word rises over it. The start's lighting as the level loads shows none of it.
TEST_F(Checkpoints, LightingFlaresAndShowsAWordButTheStartsFirstLightingDoesNot) {
    struct Cue {
        GameObject* flame;
        SpriteRenderer* flash;
        TextUI* word;
    };
    // Made as a level makes them: the fields set before the creation step.
    const auto dressed = [&](const char* name, float x) {
        engine.BeginCreationBatch();
        CheckPointTrigger* cp = Make(name, x);
        Cue c{engine.CreateObject("flame", &cp->transform()), nullptr, nullptr};
        c.flash = engine.CreateObject("flash", &cp->transform())->AddComponent<SpriteRenderer>();
        GameObject* label = engine.CreateObject("word", &cp->transform());
        label->AddComponent<TextLabel>("Checkpoint!");
        c.word = label->AddComponent<TextUI>();
        // Set inside the batch so that the word is already hidden when the creation step runs.
        c.word->_visibleOnAwake = false;
        cp->_flame = c.flame;
        cp->_lightFlash = c.flash;
        cp->_lightText = c.word;
        cp->_burstParticles = 20;
        engine.EndCreationBatch();
        return std::pair{cp, c};
    };
    // The fixture's own start must not light as well, or it would compete with first for the
    // active place.
    start->_isStart = false;
    auto [first, s] = dressed("first", -10);
    first->_isStart = true;  // before its first frame, as the level's start checkpoint
    auto [lit, cue] = dressed("later", 30);
    EXPECT_FALSE(cue.flame->activeSelf()) << "dark posts have no flame";
    EXPECT_FALSE(cue.flash->gameObject().activeSelf());
    engine.RunFrame();
    EXPECT_EQ(CheckPointTrigger::s_activeCheckPoint.get(), first);
    EXPECT_TRUE(s.flame->activeSelf()) << "the start's flame burns from the start";
    EXPECT_FALSE(s.flash->gameObject().activeSelf());
    EXPECT_FALSE(s.word->gameObject().activeSelf()) << "lit as the level loads: no cue";

    lit->Activate();
    EXPECT_TRUE(cue.flame->activeSelf());
    EXPECT_FALSE(s.flame->activeSelf()) << "the start went dark";
    EXPECT_EQ(particles(lit), 20) << "a larger burst";
    engine.RunFrames(12);  // 0.2 s
    EXPECT_TRUE(cue.flash->gameObject().activeSelf());
    EXPECT_GT(cue.flash->transform().localScale().x, 0.6f) << "the flare swells";
    EXPECT_LT(cue.flash->color().a, 1) << "and fades";
    const TextLabel* word = cue.word->gameObject().GetComponent<TextLabel>();
    EXPECT_TRUE(cue.word->gameObject().activeSelf());
    EXPECT_NEAR(word->alpha(), 1, 0.05f);
    const float risen = cue.word->transform().localPosition().y;
    EXPECT_GT(risen, 0.1f) << "the word rises";
    // With the 12 frames above this makes 132, or 2.2 s, past the two seconds by which both are
    // gone.
    engine.RunFrames(120);
    EXPECT_FALSE(cue.flash->gameObject().activeSelf()) << "both gone after two seconds";
    EXPECT_FALSE(cue.word->gameObject().activeSelf());
    EXPECT_TRUE(cue.flame->activeSelf()) << "the flame stays while lit";
}

}  // namespace
}  // namespace hk
