/*
 * Plays music, ambience and one-shot effects through an audio manager in a running engine, and
 * checks volumes, source roles and clip memory frame by frame. The manager has two music sources:
 * a cross-fade brings the new clip in on the second, and when it ends the two swap roles, so tests
 * keep a pointer to a source to follow it across the swap. Cues and music zones are tested on top
 * of this, as they start the manager's fades in response to activation, game events or a collider
 * entering. With 50 updates per second, a fade of one second takes 50 steps and one more frame for
 * the swap.
 */
#include "game/audio/audio_cue.h"
#include "game/audio/audio_manager.h"
#include "game/audio/music_zone.h"
#include "game/events/event_manager.h"
#include "game/flow/stage_manager.h"
#include "platform/audio/audio_service.h"
#include "platform/core/engine.h"
#include "platform/physics/box_collider.h"
#include "platform/settings/settings_store.h"
#include "support/wav_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <set>

namespace hk {
namespace {

namespace fs = std::filesystem;

// Sets up the engine, an audio service and two clips. Saved settings have to be written before
// MakeManager(), because the manager reads its volumes while it is being created.
class Music : public ::testing::Test {
protected:
    Music() : engine(Config()) {
        // The instance is static and outlasts a single engine. Left over from an earlier test, it
        // could make the new manager count as a second one, which destroys itself.
        AudioManager::Instance.reset();
        dir = fs::temp_directory_path() / ("hk_audio_manager_" + std::to_string(::getpid()));
        fs::create_directories(dir);
        test::WriteWav(dir / "a.wav", 30);
        test::WriteWav(dir / "b.wav", 30);
        AudioConfig config;
        config.dummyDriver = true;
        auto* audio = engine.AddService(std::make_unique<AudioService>(config));
        a = audio->LoadClip(dir / "a.wav");
        b = audio->LoadClip(dir / "b.wav");
    }
    ~Music() override { fs::remove_all(dir); }

    static EngineConfig Config() {
        EngineConfig c;
        c.fixedFrameTime = 1.0 / 50.0;
        // A fixed seed, so that the random picks and variations are the same on every run.
        c.seed = 99;
        return c;
    }

    // Starts the manager below a parent, so that a test can see it move itself to the root. The
    // fields are filled in within the batch, before the components start, and one frame is run
    // before the manager is returned.
    AudioManager* MakeManager() {
        GameObject* parent = engine.CreateObject("ui");
        engine.BeginCreationBatch();
        GameObject* go = engine.CreateObject("audio", &parent->transform());
        auto source = [&](bool loop) {
            auto* s = go->AddComponent<AudioSource>();
            s->SetLoop(loop);
            return s;
        };
        auto* m = go->AddComponent<AudioManager>();
        m->_bgmSource = source(true);
        m->_crossfadeBGM = source(true);
        m->_ambientBgmSource = source(true);
        m->_sfxSource = source(false);
        // Clip b serves as the ambience and clip a as the game music. Tests about resuming and
        // about game starts depend on which is which.
        m->_ambientSound = b;
        m->_gameMusic = a;
        engine.EndCreationBatch();
        engine.RunFrame();
        return m;
    }

    fs::path dir;
    Engine engine;
    SoundClip a, b;
};

// Full volume here is 0.5 * 0.065 = 0.0325, the saved music volume times the manager's own scale.
// The call itself makes the first step of 0.02. After 24 more frames 25 steps give half, after
// another 25 the fade is full, and the swap follows one frame later.
TEST_F(Music, CrossFadeEndsAtTheScaledMusicVolumeAndSwapsTheSources) {
    Settings().SetFloat("MusicVol", 0.5f);
    AudioManager* m = MakeManager();
    EXPECT_FLOAT_EQ(m->_globalMusicVolume, 0.5f) << "read before the first frame";
    EXPECT_EQ(m->gameObject().transform().parent(), nullptr) << "a root that survives loads";
    EXPECT_TRUE(m->gameObject().survivesLoads());

    AudioSource* incoming = m->_crossfadeBGM.get();
    m->CrossFadeMusic(a, 1, 1);
    EXPECT_NEAR(incoming->volume(), 0.02f * 0.0325f, 1e-6) << "the first step runs within the call";
    engine.RunFrames(24);
    EXPECT_NEAR(incoming->volume(), 0.5f * 0.0325f, 1e-6) << "steps of a fiftieth";
    engine.RunFrames(25);
    EXPECT_NEAR(incoming->volume(), 0.0325f, 1e-6) << "full on the frame the timer reaches 1";
    engine.RunFrame();
    EXPECT_EQ(m->_bgmSource.get(), incoming) << "then the roles swap";
    EXPECT_NEAR(m->_bgmSource->volume(), 0.0325f, 1e-6);
    EXPECT_TRUE(m->_bgmSource->isPlaying());
    EXPECT_FALSE(m->_crossfadeBGM->isPlaying());

    m->CrossFadeMusic(a, 1, 1);
    EXPECT_FALSE(m->isCrossFading()) << "the clip already playing: nothing to do";

    m->CrossFadeMusic(SoundClip{}, 1, 1);
    // The fade to silence takes 49 frames after the call and the swap one more, so 51 are enough.
    // After the swap the outgoing source is _crossfadeBGM, now at zero.
    engine.RunFrames(51);
    EXPECT_FALSE(m->_bgmSource->isPlaying()) << "a fade to no clip leaves silence";
    EXPECT_NEAR(m->_crossfadeBGM->volume(), 0, 1e-6);
}

// A fade that interrupts another swaps the roles at once, without waiting for the first to finish.
// Clip a, still coming in, becomes the outgoing music and b takes the other source. Once a has
// faded out, its decoded samples are released, and they are decoded again when it is next played.
TEST_F(Music, ANewCrossFadeReplacesTheRunningOne) {
    AudioManager* m = MakeManager();
    AudioSource* first = m->_crossfadeBGM.get();
    m->CrossFadeMusic(a, 1, 1);
    engine.RunFrames(24);
    m->CrossFadeMusic(b, 1, 1);
    EXPECT_EQ(m->_bgmSource.get(), first) << "the source being brought in is the music now";
    EXPECT_EQ(m->_crossfadeBGM->clip(), b.shared());
    engine.RunFrames(60);
    EXPECT_FALSE(first->isPlaying());
    EXPECT_EQ(m->_bgmSource->clip(), b.shared());
    EXPECT_NEAR(m->_bgmSource->volume(), 0.065f, 1e-6);
    EXPECT_FALSE(a.shared()->decoded()) << "the piece faded out gave its samples back";
    EXPECT_TRUE(b.shared()->decoded());
    m->CrossFadeMusic(a, 1, 1);
    engine.RunFrames(60);
    EXPECT_TRUE(m->_bgmSource->isPlaying()) << "and it plays again when it comes back";
    EXPECT_TRUE(a.shared()->decoded());
}

// Cut short by another, a cross-fade's outgoing piece is given back at once, not only when a
// fade runs to its end.
TEST_F(Music, AnAbandonedCrossFadeGivesBackThePieceItWasFadingOut) {
    test::WriteWav(dir / "c.wav", 30);
    const SoundClip c = engine.GetService<AudioService>()->LoadClip(dir / "c.wav");
    AudioManager* m = MakeManager();
    m->CrossFadeMusic(a, 1, 1);
    engine.RunFrames(60);
    ASSERT_EQ(m->_bgmSource->clip(), a.shared());
    m->CrossFadeMusic(b, 1, 1);
    engine.RunFrames(24);
    EXPECT_TRUE(a.shared()->decoded()) << "still fading out";
    // There are just two music sources and b has to keep one as the outgoing piece, so c takes the
    // one on which a was still fading. That is why a must be released within this call.
    m->CrossFadeMusic(c, 1, 1);
    EXPECT_FALSE(a.shared()->decoded()) << "the outgoing piece went with the abandoned fade";
    EXPECT_EQ(m->_bgmSource->clip(), b.shared()) << "the piece that was coming in is the music now";
    EXPECT_TRUE(b.shared()->decoded());
    engine.RunFrames(60);
    EXPECT_EQ(m->_bgmSource->clip(), c.shared());
    EXPECT_FALSE(b.shared()->decoded());
}

// Muting disables all four sources, yet a play from a list still draws its random pick. Game code
// shares these random numbers, so skipping the draw while muted would change what follows in the
// game.
TEST_F(Music, MuteSilencesEverySourceAndOneShotsStillDrawTheirPick) {
    AudioManager* m = MakeManager();
    m->ToggleMute();
    for (auto* s : {m->_bgmSource.get(), m->_crossfadeBGM.get(), m->_ambientBgmSource.get(), m->_sfxSource.get()})
        EXPECT_FALSE(s->enabled());
    // A copy of the generator's state. It makes the same draw by hand, and equal next numbers then
    // prove that the manager took exactly that one.
    RandomSource copy = engine.random();
    m->PlayOneShot(std::vector<SoundClip>{a, b}, 1);
    EXPECT_TRUE(m->_sfxSource->oneShotChannels().empty());
    copy.Range(0, 2);
    EXPECT_EQ(engine.random().NextU32(), copy.NextU32()) << "the pick is drawn even when nothing plays";
    m->ToggleMute();
    m->PlayOneShot(a, 1);
    EXPECT_EQ(m->_sfxSource->oneShotChannels().size(), 1u);
}

// Pitch varies by up to 40 cents and level by up to 1.5 dB. These variations must not come from
// the engine's random numbers, which are compared at the end with a copy that made one draw per
// pick. The last play names a single clip, so it draws no pick and may repeat the take before it.
TEST_F(Music, EachPlayVariesOnItsOwnRandomNumbersAndNoTakeComesTwiceRunning) {
    AudioManager* m = MakeManager();
    m->_pitchVariation = 40;
    m->_levelVariation = 1.5f;
    test::WriteWav(dir / "c.wav", 1);
    const SoundClip c = engine.GetService<AudioService>()->LoadClip(dir / "c.wav");
    struct Heard {
        const AudioClip* clip;
        float volume, pitch;
        bool picked;
    };
    std::vector<Heard> heard;
    m->onOneShot.Add([&](const AudioClip& clip, float volume, float pitch, bool picked) { heard.push_back({&clip, volume, pitch, picked}); });
    const std::vector<SoundClip> takes{a, b, c};
    RandomSource game = engine.random();
    for (int i = 0; i < 40; ++i) {
        m->PlayOneShot(takes, 0.5f);
        game.Range(0, 2);  // the pick among the two takes not played last
    }
    m->PlayOneShot(a, 0.5f);
    EXPECT_EQ(engine.random().NextU32(), game.NextU32()) << "one draw of the game's numbers per pick, as without variation";
    ASSERT_EQ(heard.size(), 41u);
    std::set<float> pitches, volumes;
    std::set<std::pair<float, float>> plays;
    for (size_t i = 0; i < heard.size(); ++i) {
        const Heard& h = heard[i];
        EXPECT_EQ(h.picked, i < 40);
        if (i > 0 && i < 40) {
            EXPECT_NE(h.clip, heard[i - 1].clip) << "play " << i;
        }
        // 1200 * log2(pitch) turns the ratio into cents, and 20 * log10 of the volume over the
        // requested 0.5 gives decibels. The small excess in both limits allows for float rounding.
        EXPECT_LE(std::abs(1200 * std::log2(h.pitch)), 40.01f);
        EXPECT_LE(std::abs(20 * std::log10(h.volume / 0.5f)), 1.501f);
        // The added 0.01 keeps a value just under a multiple of 5 from wrapping the wrong way:
        // 14.995 becomes 15.005 and leaves 0.005, where without it the remainder would be 4.995.
        EXPECT_NEAR(std::fmod(std::abs(1200 * std::log2(h.pitch)) + 0.01f, 5.0f), 0.01f, 0.02f) << "in steps of 5 cents";
        pitches.insert(h.pitch);
        volumes.insert(h.volume);
        plays.insert({h.volume, h.pitch});
    }
    EXPECT_EQ(plays.size(), heard.size()) << "no two plays alike";
    // Steps of 5 from -40 to 40 allow 17 pitches, so at least 8 of them must turn up in the 41
    // plays.
    EXPECT_GE(pitches.size(), 8u);
    EXPECT_GT(volumes.size(), 30u);
    for (const SoundClip& take : takes)
        EXPECT_TRUE(std::any_of(heard.begin(), heard.end(), [&](const Heard& h) { return h.clip == take.get(); }));
}

// Each fade lasts 0.2 seconds, ten steps, so 12 frames also cover the swap. When a fades out its
// source is paused and keeps the clip, and the next fade to a has to use that same source to go on
// from the same place. Clip b is not the game music, so it is stopped as usual.
TEST_F(Music, WithResumeTheGameMusicFadedOutWaitsAndComesBackWhereItWas) {
    AudioManager* m = MakeManager();
    m->_resumeMusic = true;
    m->CrossFadeMusic(a, 1, 0.2f);
    engine.RunFrames(12);
    AudioSource* withA = m->_bgmSource.get();
    m->CrossFadeMusic(b, 1, 0.2f);
    engine.RunFrames(12);
    EXPECT_TRUE(withA->isPaused()) << "paused where it was, not stopped";
    EXPECT_EQ(withA->clip(), a.shared());
    EXPECT_EQ(m->_crossfadeBGM.get(), withA);
    m->CrossFadeMusic(a, 1, 0.2f);
    engine.RunFrames(12);
    EXPECT_EQ(m->_bgmSource.get(), withA) << "resumed on the source that kept it";
    EXPECT_TRUE(withA->isPlaying());
    EXPECT_NEAR(withA->volume(), 0.065f, 1e-5);
    EXPECT_FALSE(m->_crossfadeBGM->isPaused()) << "only the game music waits";
    EXPECT_FALSE(m->_crossfadeBGM->isPlaying());
    // A new run: the game music from its first bar, whatever was kept.
    m->CrossFadeMusic(b, 1, 0.2f);
    engine.RunFrames(12);
    ASSERT_TRUE(m->_crossfadeBGM->isPaused());
    m->PlayGameStart(1);
    // Checked before another frame runs: the kept position is dropped inside PlayGameStart(), so
    // the new run cannot pick up the old place in the music.
    EXPECT_FALSE(withA->isPaused()) << "the kept game music is let go";
    engine.RunFrames(60);
    EXPECT_TRUE(m->_bgmSource->isPlaying());
    EXPECT_EQ(m->_bgmSource->clip(), a.shared());
}

TEST_F(Music, WithoutResumeAPieceFadedOutStops) {
    AudioManager* m = MakeManager();
    m->CrossFadeMusic(a, 1, 0.2f);
    engine.RunFrames(12);
    AudioSource* withA = m->_bgmSource.get();
    m->CrossFadeMusic(b, 1, 0.2f);
    engine.RunFrames(12);
    EXPECT_FALSE(withA->isPaused());
    EXPECT_FALSE(withA->isPlaying());
}

// The expected 0.025 is 0.5 * 0.5 * 0.1; with the effects volume counted once it would be 0.05.
TEST_F(Music, AmbienceCountsTheEffectsVolumeTwice) {
    Settings().SetFloat("SfxVol", 0.5f);
    AudioManager* m = MakeManager();
    m->PlayGameStart(1);
    EXPECT_NEAR(m->_ambientBgmSource->volume(), 0.025f, 1e-6);
    EXPECT_EQ(m->_ambientBgmSource->clip(), b.shared());
    m->_globalMusicVolume = 0.2f;
    m->SaveAudioSettings();
    // The fallback of 1 differs from the saved 0.2, so a setting that had not been written would
    // fail here.
    EXPECT_FLOAT_EQ(Settings().GetFloat("MusicVol", 1), 0.2f);
}

TEST_F(Music, ASecondManagerDestroysItself) {
    AudioManager* m = MakeManager();
    GameObject* other = engine.CreateObject("audio 2");
    other->AddComponent<AudioManager>();
    // The reference turns false once its object is destroyed. After the next frame the raw pointer
    // must no longer be used.
    Ref<GameObject> otherRef(other);
    engine.RunFrame();
    EXPECT_FALSE(otherRef);
    EXPECT_EQ(AudioManager::Instance.get(), m);
}


TEST_F(Music, CuesPlayTheManagersSequencesAtTheirMoment) {
    AudioManager* m = MakeManager();
    m->_winMusic = b;
    // A completion screen's cue: shown, then a second later the win music comes in.
    GameObject* screen = engine.CreateObject("win screen");
    // Switched off while the cue is filled in, so that activation, which starts its delay, comes
    // after the sequence and the delay are set.
    screen->SetActive(false);
    auto* win = screen->AddComponent<AudioCue>();
    win->_sequence = AudioCue::Sequence::Win;
    win->_delay = 1;
    screen->SetActive(true);
    // The delay of one second is 50 frames: 40 stay short of it, and 15 more pass it while the
    // fade is still under way.
    engine.RunFrames(40);
    EXPECT_FALSE(m->isCrossFading()) << "not before its delay";
    engine.RunFrames(15);
    EXPECT_TRUE(m->isCrossFading());
    EXPECT_EQ(m->_crossfadeBGM->clip(), b.shared());

    // A run's start: the game music and the ambience, each time a run starts, not before.
    engine.RunFrames(60);
    auto* start = engine.CreateObject("cue")->AddComponent<AudioCue>();
    start->_moment = AudioCue::Moment::GameStarted;
    // Lets the cue start listening and shows that starting alone plays nothing: b is still the
    // music until the event is dispatched.
    engine.RunFrame();
    EXPECT_EQ(m->_bgmSource->clip(), b.shared());
    EventManager::onGameStarted.Dispatch();
    EXPECT_EQ(m->_crossfadeBGM->clip(), a.shared());
    EXPECT_TRUE(m->_ambientBgmSource->isPlaying());
    GameObject::Destroy(&start->gameObject());
    engine.RunFrame();
    // Zero also means that nothing else listens to this event here, the manager included.
    EXPECT_EQ(EventManager::onGameStarted.count(), 0u) << "a cue that is gone listens no more";
}

TEST_F(Music, TheOutputGainIsSetWhenTheManagerTakesOver) {
    engine.BeginCreationBatch();
    GameObject* go = engine.CreateObject("audio");
    go->AddComponent<AudioManager>()->_outputGainDb = 12;  // as level data does, before creation
    engine.EndCreationBatch();
    // 12 dB as a factor is 10^(12/20), about 3.981.
    EXPECT_NEAR(engine.GetService<AudioService>()->masterGain(), 3.981f, 1e-3);
}

// The dragon's room: its music from the first entry, the same piece through re-entries, and
// the game music again once the stage has moved on or a new run has started.
TEST_F(Music, AMusicZoneTakesOverOnEntryAndHandsBackWhenTheStageMovesOn) {
    AudioManager* m = MakeManager();
    // As with the audio manager, an instance left from another test must not stand in for the
    // stage manager created here.
    StageManager::Instance.reset();
    engine.BeginCreationBatch();
    auto* stages = engine.CreateObject("stages")->AddComponent<StageManager>();
    stages->_stages = {engine.CreateObject("stage 0"), engine.CreateObject("stage 1")};
    auto* zone = engine.CreateObject("room")->AddComponent<MusicZone>();
    zone->_music = b;
    // Half a second is 25 steps, so the waits of 30 frames below cover the whole fade and the
    // swap.
    zone->_fadeTime = 0.5f;
    Collider* knight = engine.CreateObject("knight")->AddComponent<BoxCollider>();
    engine.EndCreationBatch();
    m->CrossFadeMusic(a, 1, 0.1f);
    engine.RunFrames(10);
    ASSERT_EQ(m->_bgmSource->clip(), a.shared());

    // The trigger is called directly, so the test needs no physics contact between the knight and
    // the room.
    zone->OnTriggerEnter(*knight);
    EXPECT_TRUE(zone->isPlaying());
    engine.RunFrames(30);
    EXPECT_EQ(m->_bgmSource->clip(), b.shared()) << "the room's music after its fade";
    zone->OnTriggerEnter(*knight);
    EXPECT_FALSE(m->isCrossFading()) << "walking in again keeps the piece going";

    engine.RunFrames(100);
    EXPECT_EQ(m->_bgmSource->clip(), b.shared()) << "it stays while the stage lasts";
    // The zone has to notice the change of stage and start the fade back to the game music within
    // these 30 frames, in time for it to finish.
    stages->TransitionToNextStage();
    engine.RunFrames(30);
    EXPECT_FALSE(zone->isPlaying());
    EXPECT_EQ(m->_bgmSource->clip(), a.shared()) << "the game music after the respawn on the next stage";

    zone->OnTriggerEnter(*knight);
    engine.RunFrames(30);
    ASSERT_EQ(m->_bgmSource->clip(), b.shared()) << "the next stage's room plays it again";
    // The event clears the zone's playing state during the dispatch, before another frame. Without
    // that, the next entry would count as walking in again and would not start the music.
    EventManager::onGameStarted.Dispatch();
    EXPECT_FALSE(zone->isPlaying()) << "a new run forgets the room";
    zone->OnTriggerEnter(*knight);
    EXPECT_TRUE(zone->isPlaying());
    // Clears the static instance before the engine that owns the stage manager goes away at the
    // end of the test.
    StageManager::Instance.reset();
}

}  // namespace
}  // namespace hk
