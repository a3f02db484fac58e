/*
 * Plays generated WAV files through a real SDL mixer on the dummy driver, so playback can be
 * checked without a sound device. The service loads clips and answers for channels; a source holds
 * a clip, starts it on a channel and puts one-shots on channels of their own. Most tests go from
 * loading a clip to setting it on a source, playing it, and then comparing what the source reports
 * with what the channel does. Sources find the service through the engine, so it has to be added
 * before they play. Clips are written long enough not to end while a test runs.
 */
#include "platform/audio/audio_service.h"
#include "platform/audio/audio_source.h"

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/log/log.h"
#include "support/wav_writer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include <fmt/format.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace hk {
namespace {

namespace fs = std::filesystem;
using testing::HasSubstr;
using testing::SizeIs;

using test::WriteWav;

class AudioTest : public testing::Test {
protected:
    // The process id keeps parallel test processes apart and the counter keeps apart the tests
    // within one process. Both files last 30 seconds, so a sound that has stopped was stopped by
    // the code and did not run out.
    AudioTest() : dir(fs::temp_directory_path() / fmt::format("hk_audio_{}_{}", ::getpid(), s_next++)) {
        fs::create_directories(dir);
        WriteWav(dir / "tone.wav", 30);
        WriteWav(dir / "click.wav", 30);
        AudioConfig config;
        config.dummyDriver = true;
        audio = engine.AddService(std::make_unique<AudioService>(config));
    }
    // The body runs before the members are destroyed, so the files go while the engine and its
    // service still exist.
    ~AudioTest() override { fs::remove_all(dir); }

    // Each call makes a new object, but the clip is the same one, as a path is loaded once. The
    // source is returned silent; the caller starts it.
    AudioSource* MakeSource(float volume = 1, bool loop = false) {
        auto* source = engine.CreateObject("speaker")->AddComponent<AudioSource>();
        source->SetVolume(volume);
        source->SetLoop(loop);
        source->SetClip(audio->LoadClip(dir / "tone.wav"));
        return source;
    }
    // The gain the service keeps for a channel, a float apart from the mixer's own integer volume.
    float ChannelGain(int channel) const { return audio->ChannelGain(channel); }

    static inline int s_next = 0;
    fs::path dir;
    Engine engine;
    // Owned by the engine, so valid only as long as that is.
    AudioService* audio;
};

TEST_F(AudioTest, opens_on_the_dummy_driver) {
    EXPECT_TRUE(audio->isOpen());
    EXPECT_EQ(audio->driverName(), "dummy");
}

TEST_F(AudioTest, clips_load_once_per_path) {
    auto a = audio->LoadClip(dir / "tone.wav");
    ASSERT_TRUE(a);
    EXPECT_NEAR(a->length(), 30.0f, 0.01f);
    // The extra "." spells the same file differently, so clips must be matched by the file meant
    // and not by the text of the path.
    EXPECT_EQ(audio->LoadClip(dir / "." / "tone.wav"), a);
    EXPECT_NE(audio->LoadClip(dir / "click.wav"), a);
    EXPECT_EQ(std::shared_ptr<AudioClip>(), std::shared_ptr<AudioClip>());
}

TEST_F(AudioTest, bad_clip_files_give_a_named_error_and_no_clip) {
    std::ofstream(dir / "junk.wav") << "not a sound";
    for (const char* name : {"missing.ogg", "junk.wav"}) {
        // A fresh capture for each name, so the count of 1 shows that one failed load logs one
        // error.
        ScopedLogCapture log;
        std::string error;
        EXPECT_EQ(audio->LoadClip(dir / name, error), nullptr);
        EXPECT_THAT(error, HasSubstr(name));
        EXPECT_EQ(log.Count(LogLevel::Error, name), 1);
    }
}

TEST_F(AudioTest, source_plays_pauses_resumes_and_stops) {
    // Looped, so only Pause and Stop can end the playing that is checked here.
    AudioSource* source = MakeSource(1, true);
    EXPECT_FALSE(source->isPlaying());
    source->Play();
    EXPECT_TRUE(source->isPlaying());
    ASSERT_GE(source->channel(), 0);
    source->Pause();
    EXPECT_FALSE(source->isPlaying());
    EXPECT_TRUE(source->isPaused());
    // Pausing keeps the channel: the source no longer counts as playing, yet its channel is still
    // held, paused, for UnPause to carry on.
    EXPECT_TRUE(audio->ChannelPaused(source->channel()));
    source->UnPause();
    EXPECT_TRUE(source->isPlaying());
    EXPECT_FALSE(audio->ChannelPaused(source->channel()));
    source->Stop();
    EXPECT_FALSE(source->isPlaying());
    EXPECT_FALSE(audio->ChannelPlaying(source->channel()));
    source->UnPause();  // nothing to resume after a stop
    EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioTest, long_clips_are_decoded_only_when_first_played) {
    // 60 seconds is long enough to put decoding off, while the 30 seconds of tone.wav are decoded
    // on loading; the border lies between the two.
    WriteWav(dir / "music.wav", 60);
    auto music = audio->LoadClip(dir / "music.wav");
    ASSERT_NE(music, nullptr);
    EXPECT_FALSE(music->decoded()) << "music a run never plays costs nothing";
    EXPECT_NEAR(music->length(), 60, 0.01) << "the length comes from the header";
    EXPECT_TRUE(audio->LoadClip(dir / "tone.wav")->decoded()) << "short clips are ready at once";

    auto* source = engine.CreateObject("speaker")->AddComponent<AudioSource>();
    source->SetClip(music);
    source->Play();
    EXPECT_TRUE(source->isPlaying());
    EXPECT_TRUE(music->decoded());

    // A header promising more data than the file holds is not trusted: decoded (or refused) at once.
    fs::copy_file(dir / "music.wav", dir / "cut.wav", fs::copy_options::overwrite_existing);
    // Half the data is cut off while the header still promises 60 seconds.
    fs::resize_file(dir / "cut.wav", fs::file_size(dir / "music.wav") / 2);
    std::string error;
    auto cut = audio->LoadClip(dir / "cut.wav", error);
    // Either outcome passes. What may not happen is a clip that is handed out undecoded with a
    // length taken from the false header.
    EXPECT_TRUE(!cut || cut->decoded());
}

TEST(AudioSilence, a_run_nobody_hears_plays_clips_as_silence_of_their_length) {
    const fs::path dir = fs::temp_directory_path() / fmt::format("hk_audio_silence_{}", ::getpid());
    fs::create_directories(dir);
    WriteWav(dir / "music.wav", 60);
    WriteWav(dir / "tone.wav", 1);
    {
        // The block destroys the engine, and the service with it, before the directory is removed.
        // The fixture is not used because its service is set up without silentClips.
        AudioConfig config;
        config.dummyDriver = true;
        config.silentClips = true;
        Engine engine;
        auto* audio = engine.AddService(std::make_unique<AudioService>(config));
        auto music = audio->LoadClip(dir / "music.wav");
        ASSERT_NE(music, nullptr);
        Mix_Chunk* chunk = music->chunk();
        ASSERT_NE(chunk, nullptr);
        int frequency = 0, channels = 0;
        Uint16 format = 0;
        // Returns 0 when no device is open. The format the mixer really opened with is needed, as
        // it may differ from the one asked for.
        ASSERT_NE(Mix_QuerySpec(&frequency, &format, &channels), 0);
        // Turns a buffer size into seconds. At 44100 Hz, two channels and 32 bits this would be
        // 352800 bytes a second, so 60 seconds would take 21168000 bytes.
        const double bytesPerSecond = frequency * channels * (SDL_AUDIO_BITSIZE(format) / 8);
        EXPECT_NEAR(chunk->alen / bytesPerSecond, 60, 0.001) << "as long as the clip: what waits for its end waits as long";
        // Reading the buffer as floats relies on the mixer running in a 32-bit float format. The
        // check covers the first samples, as many as the frequency, which in stereo is half a
        // second.
        const auto* samples = reinterpret_cast<const float*>(chunk->abuf);
        EXPECT_TRUE(std::all_of(samples, samples + frequency, [](float v) { return v == 0; }));
        auto* source = engine.CreateObject("speaker")->AddComponent<AudioSource>();
        source->SetClip(music);
        source->Play();
        EXPECT_TRUE(source->isPlaying());
        auto tone = audio->LoadClip(dir / "tone.wav");
        ASSERT_NE(tone, nullptr);
        EXPECT_FALSE(tone->decoded()) << "short clips are not decoded either";
        EXPECT_NEAR(tone->length(), 1, 0.001);
        ASSERT_NE(tone->chunk(), nullptr);
        // The buffer has the length of this clip too, so silence is not one fixed block shared by
        // all.
        EXPECT_NEAR(tone->chunk()->alen / bytesPerSecond, 1, 0.001);
    }
    fs::remove_all(dir);
}

TEST_F(AudioTest, samples_are_released_only_while_nothing_plays_them) {
    WriteWav(dir / "loop.wav", 60);
    auto loop = audio->LoadClip(dir / "loop.wav");
    ASSERT_NE(loop, nullptr);
    auto* source = engine.CreateObject("speaker")->AddComponent<AudioSource>();
    source->SetLoop(true);
    source->SetClip(loop);
    source->Play();
    // Guards the checks that follow: without decoded samples there would be nothing to hold on to
    // or release.
    ASSERT_TRUE(loop->decoded());
    // The result tells whether the clip is now without samples: false while a channel still reads
    // them, true after a release and also when there was nothing left to release.
    EXPECT_FALSE(audio->ReleaseSamples(*loop)) << "a playing loop keeps its samples";
    source->Pause();
    EXPECT_FALSE(audio->ReleaseSamples(*loop)) << "so does a paused one";
    EXPECT_TRUE(loop->decoded());
    source->Stop();
    EXPECT_TRUE(audio->ReleaseSamples(*loop));
    EXPECT_FALSE(loop->decoded());
    EXPECT_TRUE(audio->ReleaseSamples(*loop)) << "twice is harmless";
    source->Play();
    EXPECT_TRUE(loop->decoded()) << "decoded again when played again";
    EXPECT_TRUE(source->isPlaying());
}

TEST_F(AudioTest, no_clip_plays_nothing_and_a_new_clip_stops_the_old) {
    auto* source = engine.CreateObject("speaker")->AddComponent<AudioSource>();
    // No clip has been set yet; Play must then do nothing instead of failing.
    source->Play();
    EXPECT_FALSE(source->isPlaying());
    source->SetClip(audio->LoadClip(dir / "tone.wav"));
    source->Play();
    // Setting a clip does not carry the playing over: the old sound stops and the new one waits
    // for its own Play.
    source->SetClip(audio->LoadClip(dir / "click.wav"));
    EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioTest, volume_is_an_exact_linear_gain) {
    // The range 0 to 1 maps to 0 to 128 in whole steps, and values outside it are clamped. 0.065 x
    // 128 is 8.32, which gives 8; -1 gives 0 and 2 gives 128.
    const std::pair<float, int> cases[] = {{0, 0}, {1, 128}, {0.5f, 64}, {0.065f, 8}, {-1, 0}, {2, 128}};
    for (const auto& [volume, mixer] : cases) EXPECT_EQ(AudioSource::MixerVolume(volume), mixer) << volume;

    AudioSource* source = MakeSource(0.5f, true);
    source->Play();
    EXPECT_FLOAT_EQ(ChannelGain(source->channel()), 0.5f);
    // A volume of -1 only asks for the current one. It stays at the maximum, since a second
    // scaling there would multiply with the float gain.
    EXPECT_EQ(Mix_Volume(source->channel(), -1), MIX_MAX_VOLUME) << "the mixer's own steps stay out of it";
    source->SetVolume(0.25f);
    EXPECT_FLOAT_EQ(ChannelGain(source->channel()), 0.25f);
    // 0.0021 x 128 is about 0.27, less than one mixer step.
    source->SetVolume(0.0021f);  // the mixer's integer volume would round this to silence
    EXPECT_FLOAT_EQ(ChannelGain(source->channel()), 0.0021f);
    source->SetVolume(7);
    EXPECT_EQ(source->volume(), 1.0f);
}

TEST_F(AudioTest, one_shots_overlap_and_keep_their_factor) {
    AudioSource* source = MakeSource(0.8f);
    auto click = audio->LoadClip(dir / "click.wav");
    source->Play();
    source->PlayOneShot(click, 0.5f);
    source->PlayOneShot(click, 0.25f);
    // A copy of the channel numbers, still usable after Stop has emptied the source's own list.
    const auto shots = source->oneShotChannels();
    ASSERT_THAT(shots, SizeIs(2));
    EXPECT_NE(shots[0], shots[1]);
    EXPECT_NE(shots[0], source->channel());
    EXPECT_TRUE(source->isPlaying());
    EXPECT_FLOAT_EQ(ChannelGain(shots[0]), 0.4f);  // 0.8 x 0.5
    EXPECT_FLOAT_EQ(ChannelGain(shots[1]), 0.2f);  // 0.8 x 0.25
    // Each shot keeps its own factor, not the finished product: 0.4 x 0.5 is 0.2 and 0.4 x 0.25 is
    // 0.1. The clip's volume change thus reaches shots already playing.
    source->SetVolume(0.4f);
    EXPECT_FLOAT_EQ(ChannelGain(shots[0]), 0.2f);
    EXPECT_FLOAT_EQ(ChannelGain(shots[1]), 0.1f);
    source->Stop();
    EXPECT_TRUE(source->oneShotChannels().empty());
    EXPECT_FALSE(audio->ChannelPlaying(shots[0]));
}

TEST_F(AudioTest, channels_grow_as_one_shots_pile_up) {
    AudioSource* source = MakeSource();
    auto click = audio->LoadClip(dir / "click.wav");
    // Twenty is more than the eight channels SDL_mixer starts with by default, and no 30-second
    // click ends before the count, so the service has to add channels.
    for (int i = 0; i < 20; ++i) source->PlayOneShot(click);
    EXPECT_THAT(source->oneShotChannels(), SizeIs(20));
    EXPECT_GE(audio->channelCount(), 20);
}

TEST_F(AudioTest, disabling_silences_the_clip_but_not_its_one_shots) {
    AudioSource* source = MakeSource(1, true);
    source->Play();
    source->PlayOneShot(audio->LoadClip(dir / "click.wav"));
    source->SetEnabled(false);
    EXPECT_FALSE(source->isPlaying());
    EXPECT_FALSE(audio->ChannelPlaying(source->channel()));
    // The shot started before the disabling plays on, so the count stays at 1; the next call must
    // not raise it to 2.
    EXPECT_THAT(source->oneShotChannels(), SizeIs(1));
    source->PlayOneShot(audio->LoadClip(dir / "click.wav"));  // a silenced source starts nothing
    EXPECT_THAT(source->oneShotChannels(), SizeIs(1));
    source->SetEnabled(true);
    EXPECT_TRUE(source->isPlaying());  // the loop starts over
}

TEST_F(AudioTest, re_enabling_restarts_only_a_playing_loop) {
    struct Case {
        bool loop;
        bool pause;
        bool playingAfter;
    };
    // The fields are loop, pause and playingAfter. Only the unpaused loop comes back: a plain clip
    // is over once silenced, and a paused loop stays as the player left it.
    for (const Case c : {Case{true, false, true}, Case{false, false, false}, Case{true, true, false}}) {
        AudioSource* source = MakeSource(1, c.loop);
        source->Play();
        if (c.pause) source->Pause();
        // Switched off through the object here, not the component, and the same rules must hold.
        source->gameObject().SetActive(false);
        EXPECT_FALSE(source->isPlaying());
        source->gameObject().SetActive(true);
        EXPECT_EQ(source->isPlaying(), c.playingAfter) << "loop " << c.loop << " pause " << c.pause;
    }
}

TEST_F(AudioTest, play_while_silenced_waits_only_for_a_loop) {
    AudioSource* music = MakeSource(1, true);
    AudioSource* effect = MakeSource(1, false);
    music->SetEnabled(false);
    effect->SetEnabled(false);
    // Both are asked to play while disabled. The loop is remembered and starts on enabling; the
    // single sound is dropped, as it would come too late.
    music->Play();
    effect->Play();
    music->SetEnabled(true);
    effect->SetEnabled(true);
    EXPECT_TRUE(music->isPlaying());
    EXPECT_FALSE(effect->isPlaying());
}

TEST_F(AudioTest, destroying_a_source_frees_its_channels) {
    AudioSource* source = MakeSource(1, true);
    source->Play();
    source->PlayOneShot(audio->LoadClip(dir / "click.wav"));
    // The numbers are taken now because the source must not be touched once the frame below has
    // destroyed it.
    const int channel = source->channel();
    const int shot = source->oneShotChannels().at(0);
    GameObject::Destroy(&source->gameObject());
    engine.RunFrame();
    EXPECT_FALSE(audio->ChannelPlaying(channel));
    EXPECT_FALSE(audio->ChannelPlaying(shot));
    AudioSource* next = MakeSource(1, true);
    next->Play();
    // Getting the same number again shows that the channel really went back for reuse and was not
    // just silenced.
    EXPECT_EQ(next->channel(), channel);
}

// No service is added to this engine, so both calls must return without a mixer, and -1 stands for
// having no channel.
TEST(AudioWithoutServiceTest, a_source_without_a_mixer_is_silent) {
    Engine engine;
    auto* source = engine.CreateObject("speaker")->AddComponent<AudioSource>();
    source->Play();
    source->PlayOneShot(nullptr);
    EXPECT_FALSE(source->isPlaying());
    EXPECT_EQ(source->channel(), -1);
}

TEST(AudioFallbackTest, an_unusable_device_falls_back_to_the_dummy_driver) {
    const char* previous = std::getenv("SDL_AUDIODRIVER");
    // Copied to a string because the pointer from getenv may not survive the setenv below. The
    // optional keeps an unset variable apart from an empty one.
    const std::optional<std::string> saved = previous ? std::optional<std::string>(previous) : std::nullopt;
    ::setenv("SDL_AUDIODRIVER", "hk-no-such-driver", 1);
    {
        ScopedLogCapture log;
        Engine engine;
        // The default config does not ask for the dummy driver, so the service first meets the
        // unknown driver name and has to fall back by itself.
        auto* audio = engine.AddService(std::make_unique<AudioService>());
        EXPECT_TRUE(audio->isOpen());
        EXPECT_EQ(audio->driverName(), "dummy");
        EXPECT_EQ(log.Count(LogLevel::Warning, "dummy"), 1);
        // The one warning is also the only line: a fallback that worked must not log an error as
        // well.
        EXPECT_EQ(log.lines().size(), 1u);
    }
    // The variable belongs to the whole process, so it is put back, or removed if it was not set,
    // before other tests open their audio.
    if (saved) ::setenv("SDL_AUDIODRIVER", saved->c_str(), 1);
    else ::unsetenv("SDL_AUDIODRIVER");
}

}  // namespace
}  // namespace hk
