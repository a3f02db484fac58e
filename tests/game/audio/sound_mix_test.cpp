// The game as a player hears it: the real level data booted headless, played by a script in
// real time while the mixer's final output is captured, then measured.
//
// $HK_MIX_ASSETS plays another asset folder instead (to measure an older mix the same way);
// $HK_MIX_WAV writes the capture there as a 16-bit stereo WAV file.

#include "game/audio/audio_manager.h"
#include "game/audio/stage_ambience.h"
#include "game/flow/stage_manager.h"
#include "game/flow/gameplay_utils.h"
#include "game/flow/main.h"
#include "game/player/player_actor.h"
#include "game/player/player_controller.h"
#include "platform/audio/audio_service.h"
#include "platform/core/engine.h"
#include "platform/input/input_service.h"
#include "support/booted_game.h"
#include "support/headless_game.h"
#include "support/sound_analysis.h"
#include "support/wav_writer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace hk {
namespace {

class SoundMix : public ::testing::Test {
protected:
    void SetUp() override {
        AppOptions options;
        options.headless = true;
        options.inMemorySettings = true;
        const char* other = std::getenv("HK_MIX_ASSETS");
        options.assetsDir = other && *other ? other : HK_ASSET_ROOT;
        GameHooks hooks;
        hooks.registerTypes = RegisterGameTypes;
        std::string error;
        ASSERT_TRUE(session.Start(options, hooks, error) && session.LoadFirstScene(error, 0)) << error;
        audio = session.engine().GetService<AudioService>();
        ASSERT_NE(audio, nullptr);
        ASSERT_TRUE(audio->isOpen());
        audio->StartCapture();
        _start = std::chrono::steady_clock::now();
    }

    /// Plays `seconds` of frames, each no sooner than its time: the mixer pulls in real time.
    void Play(double seconds) {
        const int frames = static_cast<int>(std::lround(seconds * 60));
        for (int i = 0; i < frames; ++i) {
            session.engine().RunFrame();
            if (PlayerController* pc = PlayerController::Instance.get())
                if (PlayerActor* knight = pc->_playerActor.get()) {
                    if (knight->_isGrounded() != _grounded) ++(knight->_isGrounded() ? landings : liftOffs);
                    _grounded = knight->_isGrounded();
                }
            ++_frames;
            std::this_thread::sleep_until(_start + std::chrono::microseconds(_frames * 1000000 / 60));
        }
        Collect();
    }
    void Key(KeyCode key, bool down) { session.input().Inject(down ? InputEvent::KeyDown(key) : InputEvent::KeyUp(key)); }
    /// Seconds of sound captured so far.
    double Mark() {
        Collect();
        return static_cast<double>(heard.size()) / 2 / audio->frequency();
    }
    void Collect() {
        std::vector<float> more = audio->TakeCapture();
        heard.insert(heard.end(), more.begin(), more.end());
    }

    AppSession session;
    AudioService* audio = nullptr;
    std::vector<float> heard;
    int landings = 0, liftOffs = 0;

private:
    std::chrono::steady_clock::time_point _start;
    int64_t _frames = 0;
    bool _grounded = false;
};

class MusicOfTheRun : public test::BootedGame {
protected:
    static std::string Playing(const Ref<AudioSource>& source) {
        return source && source->isPlaying() && source->clip() ? source->clip()->path() : "";
    }
    void StartARun() {
        Tap(KeyCode::Space);
        Frames(1.2);  // the cross-fade
    }
    StageAmbience* Air() {
        for (const auto& object : engine().objects())
            if (auto* air = object->GetComponent<StageAmbience>()) return air;
        return nullptr;
    }
    std::string AirPlaying() {
        StageAmbience* air = Air();
        return air && air->front() && air->front()->isPlaying() && air->front()->clip() ? air->front()->clip()->path() : "";
    }
};

TEST_F(MusicOfTheRun, TitleMusicOnTheTitleGameMusicAndTheMeadowsAirInPlayAgainAfterARestart) {
    using testing::EndsWith;
    for (int run = 0; run < 2; ++run) {
        Frames(1.5);
        AudioManager* audio = AudioManager::Instance.get();
        ASSERT_NE(audio, nullptr);
        EXPECT_THAT(Playing(audio->_bgmSource), EndsWith("music_title.wav")) << "run " << run;
        EXPECT_EQ(Playing(audio->_ambientBgmSource), "");
        ASSERT_NE(Air(), nullptr) << "the level carries its ambience";
        EXPECT_EQ(AirPlaying(), "") << "no stage air on the title";
        StartARun();
        EXPECT_THAT(Playing(audio->_bgmSource), EndsWith("music_game.wav")) << "run " << run;
        EXPECT_THAT(AirPlaying(), EndsWith("ambience_meadow.wav")) << "the first stage's air from the start";
        EXPECT_EQ(Playing(audio->_ambientBgmSource), "") << "in place of the stock ambience, not over it";
        EXPECT_EQ(Playing(audio->_crossfadeBGM), "") << "the title music has faded out";
        GameplayUtils::RestartGame(false);
        Frames(0.1);
    }
}

TEST_F(MusicOfTheRun, TheEndOfARunFadesTheMusicOutThenTheWinMusicComesIn) {
    using testing::EndsWith;
    Frames(1.5);
    StartARun();
    AudioManager* audio = AudioManager::Instance.get();
    ASSERT_NE(audio, nullptr);
    Main::Instance->EndGame();  // what the last stage's dragon does
    Frames(2.2);                // the fade covers the screen (1 s), the music fades out (1 s)
    EXPECT_EQ(Playing(audio->_bgmSource), "") << "a moment of quiet for the sting";
    Frames(1.6);
    EXPECT_THAT(Playing(audio->_bgmSource), EndsWith("music_win.wav"));
    EXPECT_EQ(AirPlaying(), "") << "the stage's air went out with the game music";
}

TEST_F(MusicOfTheRun, EachStageSoundsLikeItselfAndTheDragonsRoomLikeItsStage) {
    using testing::EndsWith;
    Frames(1.5);
    StartARun();
    ASSERT_NE(StageManager::Instance.get(), nullptr);
    PlayerActor* knight = PlayerController::Instance ? PlayerController::Instance->_playerActor.get() : nullptr;
    ASSERT_NE(knight, nullptr);
    StageManager::Instance->SetStage(4);
    const char* air[] = {"ambience_meadow.wav", "ambience_pines.wav", "ambience_ruins.wav", "ambience_grotto.wav",
                         "ambience_deadwood.wav"};
    // Into each stage a few units past its start, for longer than the cross-fade.
    for (int stage = 0; stage < 5; ++stage) {
        knight->transform().SetPosition({-14.0f + (stage == 0 ? 10.0f : 40.0f + 30.0f * static_cast<float>(stage - 1) + 5.0f), 8, 0});
        Frames(3);
        EXPECT_THAT(AirPlaying(), EndsWith(air[stage])) << "stage " << stage;
    }
    StageManager::Instance->SetStage(1);
    knight->transform().SetPosition({62, 8, 0});  // the dragon's room, beyond stage 1
    Frames(3);
    EXPECT_THAT(AirPlaying(), EndsWith(air[1]));
}

TEST_F(MusicOfTheRun, TheAirFadesWithTheWayIntoTheCaveWhichHasItsOwnDrops) {
    using testing::EndsWith;
    Frames(1.5);
    StartARun();
    Frames(2.5);
    ASSERT_THAT(AirPlaying(), EndsWith("ambience_meadow.wav"));
    const float full = Air()->front()->volume();
    Main::Instance->TransitionToScene("scenes/side_cave.json", 0);
    Frames(0.25);
    ASSERT_NE(Air()->back(), nullptr);
    EXPECT_LT(Air()->back()->volume(), full * 0.8f) << "going out with the fade to black";
    EXPECT_GT(Air()->back()->volume(), 0.0f);
    for (int i = 0; i < FramesIn(3) && Main::Instance->loadedSceneIndex() != 2; ++i) engine().RunFrame();
    ASSERT_EQ(Main::Instance->loadedSceneIndex(), 2) << "in the side cave";
    Frames(1);
    EXPECT_THAT(AirPlaying(), EndsWith("ambience_grotto.wav"));
}

TEST_F(SoundMix, TitleThenPlayThenStandingStillThenTheEnd) {
    // Title: the game's first sound is its music, not the knight settling on the ground.
    Play(0.2);
    ASSERT_NE(AudioManager::Instance.get(), nullptr);
    ASSERT_NE(AudioManager::Instance->_sfxSource.get(), nullptr);
    EXPECT_TRUE(AudioManager::Instance->_sfxSource->oneShotChannels().empty()) << "no landing sound at launch";
    Play(2.8);

    // Play: walk right and keep the blade turning, so the knight vaults, lands and strikes the ground.
    const double playFrom = Mark();
    Key(KeyCode::Space, true);
    Play(0.05);
    Key(KeyCode::Space, false);
    Key(KeyCode::D, true);
    for (int i = 0; i < 4; ++i) {
        Key(KeyCode::RightArrow, true);
        Play(1.6);
        Key(KeyCode::RightArrow, false);
        Key(KeyCode::LeftArrow, true);
        Play(0.6);
        Key(KeyCode::LeftArrow, false);
    }
    Key(KeyCode::D, false);
    const double playTo = Mark();
    // Standing still: only the music and the wind.
    Play(1.0);
    const double stillFrom = Mark();
    Play(4.0);
    const double stillTo = Mark();
    ASSERT_EQ(Main::Instance->_state, Main::GameState::Game);
    // The end of the run: the win sting as the music fades out, then the win music.
    Main::Instance->EndGame();
    Play(4.5);
    const double winFrom = Mark();
    Play(2.5);
    const double winTo = Mark();

    const int rate = audio->frequency();
    if (const char* wav = std::getenv("HK_MIX_WAV"); wav && *wav) test::WriteWav16(wav, heard, static_cast<uint32_t>(rate), 2);

    size_t clipped = 0;
    float peak = 0;
    for (float v : heard) {
        peak = std::max(peak, std::abs(v));
        if (std::abs(v) >= 0.999f) ++clipped;
    }
    const test::Loudness loudness(heard, 2, rate);
    const std::vector<double> momentary = loudness.Momentary(), shortTerm = loudness.ShortTerm();
    // Windows ending at step k cover [k - window, k) tenths of a second.
    auto within = [](const std::vector<double>& series, size_t window, double from, double to) {
        std::vector<double> out;
        for (size_t i = 0; i < series.size(); ++i) {
            const double end = static_cast<double>(i + window) / 10;
            if (end - static_cast<double>(window) / 10 >= from && end <= to) out.push_back(series[i]);
        }
        return out;
    };
    const double title = loudness.Integrated(1.5, playFrom);
    const double play = loudness.Integrated(playFrom, playTo);
    const double music = loudness.Integrated(stillFrom, stillTo);
    // The start sting counts as an effect; the quietest moment is looked for after the first
    // second and a half, the cross-fade from the title music.
    const std::vector<double> playMomentary = within(momentary, 4, playFrom, playTo);
    const std::vector<double> playShort = within(shortTerm, 30, playFrom, playTo);
    const double loudestMomentary = test::MaxOf(playMomentary), loudestShort = test::MaxOf(playShort);
    const double quietestMomentary = test::Percentile(within(momentary, 4, playFrom + 1.5, playTo), 0);
    const double winMusic = loudness.Integrated(winFrom, winTo);
    const double loudestEnd = test::MaxOf(within(momentary, 4, stillTo, winTo));

    std::printf(
        "mix: %.1f s captured, peak %.1f dBFS, %zu clipped samples; %d landings, %d lift-offs\n"
        "mix: title %.1f LUFS, play %.1f LUFS, standing still (music and wind) %.1f LUFS\n"
        "mix: loudest 400 ms in play %.1f LUFS (%+.1f LU over the music), loudest 3 s %.1f LUFS (%+.1f LU)\n"
        "mix: quietest 400 ms in play %.1f LUFS (%+.1f LU); play over standing still %+.1f LU\n"
        "mix: win music %.1f LUFS, loudest 400 ms at the end of the run %.1f LUFS (%+.1f LU over it)\n",
        Mark(), 20 * std::log10(std::max(peak, 1e-9f)), clipped, landings, liftOffs, title, play, music,
        loudestMomentary, loudestMomentary - music, loudestShort, loudestShort - music, quietestMomentary,
        quietestMomentary - music, play - music, winMusic, loudestEnd, loudestEnd - winMusic);

    EXPECT_GT(landings, 3) << "the script really plays";
    EXPECT_EQ(clipped, 0u);
    EXPECT_GT(title, -26.0) << "the title music is heard";
    // Around -19 LUFS; the bounds leave room for a machine too busy to keep the script's pace,
    // which spreads the effects out.
    EXPECT_GT(play, -22.0);
    EXPECT_LT(play, -15.0);
    EXPECT_GT(music, -26.0) << "the music carries on its own";
    EXPECT_LE(loudestMomentary - music, 12.0) << "effects sit over the music, not on top of it";
    EXPECT_GT(quietestMomentary - music, -6.0) << "the music is present throughout play";
    EXPECT_GT(winMusic, -26.0) << "the win music comes in after the end of the run";
    EXPECT_LE(loudestEnd - winMusic, 12.0) << "the win sting rings out without a jolt";
}

}  // namespace
}  // namespace hk
