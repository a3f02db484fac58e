// The level's air: which stage's loop plays where the knight stands, the cross-fade at the
// edges, and the moments it keeps quiet.

#include "game/audio/audio_manager.h"
#include "game/audio/stage_ambience.h"
#include "game/flow/main.h"
#include "game/flow/stage_manager.h"
#include "platform/audio/audio_service.h"
#include "platform/core/engine.h"
#include "support/wav_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

namespace hk {
namespace {

namespace fs = std::filesystem;

// The fixture starts on the title with stage 2 active, three loops wired to three stages, and one
// frame already run. A test then moves the knight, changes the game state and lets frames pass.
class Ambience : public ::testing::Test {
protected:
    // The singletons are static and can outlast a test, so they are cleared before this one
    // creates its own.
    Ambience() : engine(Config()) {
        AudioManager::Instance.reset();
        Main::Instance.reset();
        StageManager::Instance.reset();
        // The process id keeps test processes running side by side out of each other's files.
        dir = fs::temp_directory_path() / ("hk_stage_ambience_" + std::to_string(::getpid()));
        fs::create_directories(dir);
        AudioConfig config;
        config.dummyDriver = true;
        audio = engine.AddService(std::make_unique<AudioService>(config));
        // Long enough to be decoded only when played, as the real loops are.
        for (int i = 0; i < 3; ++i) {
            test::WriteWav(dir / (std::to_string(i) + ".wav"), 35);
            clips[i] = audio->LoadClip(dir / (std::to_string(i) + ".wav"));
        }

        engine.BeginCreationBatch();
        GameObject* sound = engine.CreateObject("audio");
        manager = sound->AddComponent<AudioManager>();
        main = engine.CreateObject("main")->AddComponent<Main>();
        main->_state = Main::GameState::Title;
        stages = engine.CreateObject("stages")->AddComponent<StageManager>();
        stages->_stages = {engine.CreateObject("stage 0"), engine.CreateObject("stage 1"), engine.CreateObject("stage 2")};
        knight = engine.CreateObject("knight");
        GameObject* air = engine.CreateObject("ambience");
        ambience = air->AddComponent<StageAmbience>();
        ambience->_sourceA = air->AddComponent<AudioSource>();
        ambience->_sourceB = air->AddComponent<AudioSource>();
        ambience->_stageSounds = {clips[0], clips[1], clips[2]};
        // Each stage runs from its start to the next one: stage 0 from -10 to 20, stage 1 from 20
        // to 50, stage 2 from 50 on.
        ambience->_stageStarts = {-10, 20, 50};
        ambience->_stageVolumes = {0.1f, 0.2f};  // the last stage takes `_volume`
        ambience->_volume = 0.3f;
        ambience->_fadeTime = 1;
        // Shorter than the 1 s stage fade, so a test can tell which of the two times was used.
        ambience->_fadeOutTime = 0.4f;
        // The knight must be 1 past an edge to change stage: beyond 21 to enter stage 1 from stage
        // 0, below 19 to go back.
        ambience->_edgeMargin = 1;
        ambience->_listener = knight;
        engine.EndCreationBatch();
        // With the last stage active all three loops can be reached. A test that needs a lower
        // limit sets it itself.
        stages->SetStage(2);
        engine.RunFrame();
    }
    // This body runs before the members are destroyed, so the singletons are let go and the files
    // removed while the engine still exists.
    ~Ambience() override {
        AudioManager::Instance.reset();
        Main::Instance.reset();
        StageManager::Instance.reset();
        fs::remove_all(dir);
    }

    static EngineConfig Config() {
        EngineConfig c;
        c.fixedFrameTime = 1.0 / 50.0;
        c.seed = 5;
        return c;
    }

    void StandAt(float x) { knight->transform().SetPosition({x, 0, 0}); }
    // The 50 must match the frame time in `Config`. Halves round up, so 0.25 s is 12.5 and runs 13
    // frames.
    void Seconds(double s) { engine.RunFrames(static_cast<int>(std::lround(s * 50))); }
    /// The clip an ambience source plays, as the stage number it belongs to (-1 for none).
    int Playing(const AudioSource* source) const {
        // A stopped source counts as none even if it still holds a clip.
        if (!source || !source->isPlaying()) return -1;
        for (int i = 0; i < 3; ++i)
            if (source->clip() == clips[i].shared()) return i;
        return -1;
    }

    fs::path dir;
    Engine engine;
    AudioService* audio = nullptr;
    // Declared after the engine, so the clips are released before the engine and its audio service
    // are destroyed.
    SoundClip clips[3];
    AudioManager* manager = nullptr;
    Main* main = nullptr;
    StageManager* stages = nullptr;
    GameObject* knight = nullptr;
    StageAmbience* ambience = nullptr;
};

TEST_F(Ambience, EachStageHasItsLoopAndTheEdgeCrossFadesBetweenThem) {
    StandAt(-5);
    Seconds(0.5);
    EXPECT_EQ(ambience->currentStage(), -1) << "the title has no stage air";
    EXPECT_EQ(Playing(ambience->front()), -1);

    main->_state = Main::GameState::Game;
    Seconds(0.5);
    EXPECT_EQ(Playing(ambience->front()), 0);
    // 25 of the fade's 50 frames give sin(pi/4) = 0.707, so about 0.0707. A frame moves the volume
    // by about 0.0022 here, so even one frame too many or too few fails.
    EXPECT_NEAR(ambience->front()->volume(), 0.1f * std::sin(0.5f * 3.14159265f / 2), 0.002f) << "half way in";
    Seconds(0.6);
    EXPECT_FLOAT_EQ(ambience->front()->volume(), 0.1f);
    EXPECT_FALSE(clips[1]->decoded()) << "a stage not reached yet costs nothing";

    // Over the edge at 20 and well inside: the next loop comes in as the first goes out, at
    // equal power all the way.
    StandAt(22);
    Seconds(0.5);
    EXPECT_EQ(Playing(ambience->front()), 1);
    EXPECT_EQ(Playing(ambience->back()), 0);
    // Dividing by each stage's own volume leaves the bare fade gains. Half way both are 0.707 and
    // their squares add up to 1; a straight-line fade would give 0.25 + 0.25 = 0.5.
    const float in = ambience->front()->volume() / 0.2f, out = ambience->back()->volume() / 0.1f;
    EXPECT_NEAR(in * in + out * out, 1.0f, 0.01f);
    Seconds(0.6);
    EXPECT_EQ(Playing(ambience->front()), 1);
    EXPECT_FLOAT_EQ(ambience->front()->volume(), 0.2f);
    EXPECT_EQ(Playing(ambience->back()), -1) << "the stage left behind is stopped";
    EXPECT_FALSE(clips[0]->decoded()) << "and its samples are given back";

    StandAt(60);
    Seconds(1.1);
    EXPECT_EQ(Playing(ambience->front()), 2);
    EXPECT_FLOAT_EQ(ambience->front()->volume(), 0.3f) << "a stage past the volume list takes the default";
}

TEST_F(Ambience, NearAnEdgeTheStageHoldsAndTheDragonsRoomKeepsTheActiveStage) {
    main->_state = Main::GameState::Game;
    struct Step {
        float x;
        int stage;
        const char* why;
    };
    // The order matters, because each step starts from the stage the one before it left. 50.2 is
    // only 0.2 past its edge, but the knight comes from stage 0 and not from the neighbouring
    // stage 1, so the margin does not hold him back.
    const Step steps[] = {
        {5, 0, "well inside stage 0"},
        {20.5f, 0, "just over the edge: not yet"},
        {21.5f, 1, "a margin inside the next"},
        {19.5f, 1, "back over the edge by a hair: still the new stage"},
        {18.5f, 0, "a margin back inside the first"},
        {50.2f, 2, "a jump lands in the stage it lands in, margin or not"},
        {49.5f, 2, "and holds it near its edge"},
        {45, 1, "well back inside the middle one"},
    };
    for (const Step& s : steps) {
        StandAt(s.x);
        // Five frames are far less than the 1 s fade: the current stage changes at once and does
        // not wait for the sound.
        Seconds(0.1);
        EXPECT_EQ(ambience->currentStage(), s.stage) << "at x " << s.x << ": " << s.why;
    }

    // At 70 the starts alone would give stage 2; the active stage caps the result at 1.
    stages->SetStage(1);
    StandAt(70);
    Seconds(0.1);
    EXPECT_EQ(ambience->currentStage(), 1) << "beyond the active stage lies its dragon's room";
}

TEST_F(Ambience, WalkingBackDuringTheFadeBringsTheOldLoopBackWithoutARestart) {
    main->_state = Main::GameState::Game;
    StandAt(0);
    Seconds(1.2);
    AudioSource* first = ambience->front();
    // Kept to show that the same playback goes on, since a stop and a new play could land on
    // another channel.
    const int channel = first->channel();
    StandAt(25);
    // At 0.4 of the fade the old loop is down to 0.1 * cos(0.2 pi), about 0.08. Brought back from
    // there it stays above 0.05, while a start from silence would reach only about 0.016 in the
    // next 0.1 s.
    Seconds(0.4);
    ASSERT_EQ(ambience->back(), first);
    StandAt(0);
    Seconds(0.1);
    EXPECT_EQ(ambience->front(), first) << "the source still playing it takes over again";
    EXPECT_EQ(first->channel(), channel);
    EXPECT_EQ(Playing(first), 0);
    EXPECT_GT(first->volume(), 0.05f) << "from where its fade had got to, not from silence";
    Seconds(1.2);
    EXPECT_FLOAT_EQ(first->volume(), 0.1f);
    EXPECT_EQ(Playing(ambience->back()), -1);
}

TEST_F(Ambience, FollowsTheMuteAndTheEffectsSettingAndGoesQuietWithTheRun) {
    main->_state = Main::GameState::Game;
    StandAt(0);
    Seconds(1.2);
    manager->_globalSfxVolume = 0.5f;
    Seconds(0.1);
    EXPECT_FLOAT_EQ(ambience->front()->volume(), 0.5f * 0.1f) << "the setting counts once, as for any effect";

    manager->ToggleMute();
    Seconds(0.1);
    EXPECT_FALSE(ambience->front()->isPlaying()) << "muted with the rest of the sound";
    // The stage changes while nothing can be heard, and the wait is longer than a whole fade, so
    // unmuting has to pick the loop from the current stage.
    StandAt(25);
    Seconds(1.2);
    manager->ToggleMute();
    Seconds(0.1);
    EXPECT_EQ(Playing(ambience->front()), 1) << "the stage reached while muted is heard on unmuting";

    main->_state = Main::GameState::Ending;  // the music fades out as the run ends: so does the air
    Seconds(0.2);
    EXPECT_EQ(ambience->currentStage(), -1);
    EXPECT_EQ(Playing(ambience->back()), 1) << "fading, not cut";
    // 0.2 s is half of the 0.4 s fade-out: 0.5 * 0.2 * 0.707, about 0.071. The 1 s stage fade
    // would still be much louder here.
    EXPECT_NEAR(ambience->back()->volume(), 0.5f * 0.2f * std::sin(0.5f * 3.14159265f / 2), 0.001f)
        << "at its own pace";
    // With these 13 frames 0.46 s have passed, just over the 0.4 s fade-out.
    Seconds(0.25);
    EXPECT_EQ(Playing(ambience->front()), -1);
    EXPECT_EQ(Playing(ambience->back()), -1);
    EXPECT_FALSE(clips[1]->decoded());
}

}  // namespace
}  // namespace hk
