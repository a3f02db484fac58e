// The mixer's output as heard: exact gains, smooth fades, seamless loops, the master stage.
// These capture the real mixed stream, which the dummy driver pulls in real time.

#include "platform/audio/audio_service.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/output_limiter.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "support/sound_analysis.h"
#include "support/wav_writer.h"

#include <gtest/gtest.h>

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include <fmt/format.h>

#include <cmath>
#include <filesystem>
#include <numbers>
#include <set>
#include <vector>

namespace hk {
namespace {

namespace fs = std::filesystem;
constexpr int kRate = 44100;

TEST(OutputLimiterTest, HoldsTheCeilingAndLeavesQuietSoundAlone) {
    OutputLimiter limiter(kRate, 2);
    auto tone = [](size_t f, float amplitude) {
        return amplitude * static_cast<float>(std::sin(2 * std::numbers::pi * 220.0 * static_cast<double>(f) / kRate));
    };
    // 0.3 s quiet, 0.1 s four times too loud, 1 s quiet again.
    const size_t quiet = kRate * 3 / 10, loud = kRate / 10, after = kRate;
    std::vector<float> in, out;
    for (size_t f = 0; f < quiet + loud + after; ++f) {
        const float v = tone(f, f >= quiet && f < quiet + loud ? 3.6f : 0.5f);
        in.insert(in.end(), {v, -v});
    }
    out = in;
    for (size_t at = 0; at < out.size(); at += 2 * 512) limiter.Process(out.data() + at, std::min<size_t>(512, (out.size() - at) / 2));

    const size_t lag = limiter.latency() * 2;
    float peak = 0, worstStep = 0;
    for (size_t i = 0; i < out.size(); ++i) peak = std::max(peak, std::abs(out[i]));
    EXPECT_LE(peak, 0.8911f);
    for (size_t i = lag; i < (quiet - limiter.latency()) * 2; ++i) ASSERT_EQ(out[i], in[i - lag]) << "untouched at " << i;
    // The gain glides: no jump from one frame to the next bigger than the tone itself makes.
    for (size_t i = 2; i < out.size(); i += 2) worstStep = std::max(worstStep, std::abs(out[i] - out[i - 2]));
    EXPECT_LT(worstStep, 3.6f * 2 * std::numbers::pi * 220 / kRate);
    EXPECT_GT(limiter.gain(), 0.99f) << "recovered a second after the burst";
}

TEST(OutputLimiterTest, CatchesThePeaksBetweenSamples) {
    // A quarter of the rate, 45 degrees off the samples: each sample is 0.71 of the wave's peak,
    // so a sample-peak limiter lets a wave through that a converter rebuilds 3 dB too loud.
    OutputLimiter limiter(kRate, 2);
    std::vector<float> in;
    for (size_t f = 0; f < kRate / 2; ++f) {
        const float v = 1.2f * static_cast<float>(std::sin(std::numbers::pi / 2 * static_cast<double>(f) + std::numbers::pi / 4));
        in.insert(in.end(), {v, v});
    }
    ASSERT_LT(*std::max_element(in.begin(), in.end()), 0.868f) << "every sample under the ceiling";
    std::vector<float> out = in;
    for (size_t at = 0; at < out.size(); at += 2 * 512) limiter.Process(out.data() + at, std::min<size_t>(512, (out.size() - at) / 2));
    EXPECT_LE(test::MeasureTruePeak(out, 2, kRate).peak, 0.891) << "at most -1 dBTP";
    EXPECT_GT(test::MeasureTruePeak(out, 2, kRate).peak, 0.8) << "turned down to the ceiling, not far under it";
}

class MixTest : public testing::Test {
protected:
    MixTest() : dir(fs::temp_directory_path() / fmt::format("hk_mix_{}_{}", ::getpid(), s_next++)) {
        fs::create_directories(dir);
        AudioConfig config;
        config.dummyDriver = true;
        audio = engine.AddService(std::make_unique<AudioService>(config));
    }
    ~MixTest() override { fs::remove_all(dir); }

    std::shared_ptr<AudioClip> Clip(const std::string& name, const std::vector<float>& samples) {
        test::WriteWav16(dir / name, samples, kRate);
        return audio->LoadClip(dir / name);
    }
    AudioSource* Source(const std::shared_ptr<AudioClip>& clip, float volume, bool loop) {
        auto* source = engine.CreateObject("speaker")->AddComponent<AudioSource>();
        source->SetLoop(loop);
        source->SetVolume(volume);
        source->SetClip(clip);
        return source;
    }
    /// Lets the mixer run for `ms` of real time and returns what it put out (left channel).
    std::vector<float> Listen(int ms) {
        SDL_Delay(static_cast<Uint32>(ms));
        std::vector<float> both = audio->TakeCapture(), left;
        for (size_t i = 0; i < both.size(); i += 2) left.push_back(both[i]);
        return left;
    }

    static inline int s_next = 0;
    fs::path dir;
    Engine engine;
    AudioService* audio;
};

TEST_F(MixTest, TheMixerRunsAtTheFilesRateInStereo) {
    EXPECT_EQ(audio->frequency(), kRate);
    EXPECT_EQ(audio->outputChannels(), 2);
    auto clip = Clip("second.wav", std::vector<float>(kRate, 0.1f));
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->chunk()->alen, static_cast<Uint32>(kRate * 2 * sizeof(float))) << "loaded as it is, not resampled";
}

TEST_F(MixTest, AOneShotAtAPitchPlaysHigherAndShorterWithoutACopy) {
    // A second of 441 Hz; a semitone up it is 467 Hz and lasts 0.944 s.
    std::vector<float> tone;
    for (int f = 0; f < kRate; ++f) tone.push_back(0.5f * static_cast<float>(std::sin(2 * std::numbers::pi * 441.0 * f / kRate)));
    auto clip = Clip("tone.wav", tone);
    const float semitone = std::exp2(1.0f / 12);

    AudioSource* source = Source(nullptr, 1, false);
    SDL_Delay(60);
    audio->StartCapture();
    source->PlayOneShot(clip, 1, semitone);
    EXPECT_FALSE(audio->ReleaseSamples(*clip)) << "it plays from the clip's own samples";
    const std::vector<float> heard = Listen(1300);
    size_t first = 0, last = heard.size();
    while (first < heard.size() && std::abs(heard[first]) < 0.01f) ++first;
    while (last > first && std::abs(heard[last - 1]) < 0.01f) --last;
    ASSERT_LT(first + kRate / 5, heard.size()) << "it played";
    int crossings = 0;
    for (size_t i = first + 1; i < first + kRate / 5; ++i) crossings += (heard[i - 1] < 0) != (heard[i] < 0);
    EXPECT_NEAR(crossings / 2.0 * 5, 441 * semitone, 6) << "Hz";
    EXPECT_NEAR(static_cast<double>(last - first) / kRate, 1 / semitone, 0.003) << "seconds";
    // As clean as the tone itself: a steady 0.5 peak, no bumps where samples are interpolated.
    float peak = 0;
    for (size_t i = first + kRate / 10; i < last - kRate / 10; ++i) peak = std::max(peak, std::abs(heard[i]));
    EXPECT_NEAR(peak, 0.5f, 0.005f);
    EXPECT_TRUE(audio->ReleaseSamples(*clip)) << "and lets them go when it ends";
}

TEST_F(MixTest, AFadeMovesInFarMoreThanNineSteps) {
    AudioSource* source = Source(Clip("level.wav", std::vector<float>(kRate * 2, 0.5f)), 0, true);
    source->Play();
    audio->StartCapture();
    // The stock music fade: up to 0.065 in fifty frames.
    for (int frame = 1; frame <= 50; ++frame) {
        source->SetVolume(0.065f * static_cast<float>(frame) / 50);
        SDL_Delay(10);
    }
    const std::vector<float> heard = Listen(150);
    std::set<long> levels;
    for (float v : heard) levels.insert(std::lround(v * 1e5));
    EXPECT_GT(levels.size(), 100u) << "the mixer's own volume would give 9 levels";
    EXPECT_NEAR(heard.back(), 0.5f * 0.065f, 1e-4) << "and it ends at the exact gain";
}

TEST_F(MixTest, EachSoundOnAChannelStartsAtItsOwnGain) {
    // 50 ms blips, one after another on the channels that come free: each is heard at its own
    // gain from its first sample to its last, whatever the one before it was played at.
    auto blip = Clip("blip.wav", std::vector<float>(kRate / 20, 0.5f));
    AudioSource* source = Source(nullptr, 1, false);
    SDL_Delay(60);
    audio->StartCapture();
    for (float scale : {0.2f, 0.6f, 0.2f, 0.6f}) {
        source->PlayOneShot(blip, scale);
        SDL_Delay(120);
    }
    const std::vector<float> heard = Listen(60);
    std::vector<std::pair<float, float>> blips;  // each run of sound: its lowest and highest sample
    for (size_t i = 0; i < heard.size(); ++i) {
        if (std::abs(heard[i]) < 1e-6f) continue;
        if (i == 0 || std::abs(heard[i - 1]) < 1e-6f) blips.emplace_back(heard[i], heard[i]);
        blips.back().first = std::min(blips.back().first, heard[i]);
        blips.back().second = std::max(blips.back().second, heard[i]);
    }
    ASSERT_EQ(blips.size(), 4u);
    for (size_t k = 0; k < blips.size(); ++k) {
        const float want = k % 2 == 0 ? 0.1f : 0.3f;
        EXPECT_NEAR(blips[k].first, want, 1e-3) << "blip " << k;
        EXPECT_NEAR(blips[k].second, want, 1e-3) << "blip " << k;
    }
}

TEST_F(MixTest, ALoopingClipJoinsWithoutAJump) {
    constexpr int kCycleFrames = 2000;
    // 20 whole cycles joined where the wave is steepest, so a gap or a stray sample at the seam
    // bends it far more than the wave bends itself.
    std::vector<float> cycles;
    for (int f = 0; f < kCycleFrames; ++f) cycles.push_back(0.5f * static_cast<float>(std::sin(2 * std::numbers::pi * f / 100.0)));
    AudioSource* source = Source(Clip("loop.wav", cycles), 1, true);
    source->Play();
    SDL_Delay(60);
    audio->StartCapture();
    const std::vector<float> heard = Listen(400);
    ASSERT_GT(heard.size(), 10000u) << "about ten seams";
    float worst = 0;
    for (size_t i = 1; i + 1 < heard.size(); ++i) worst = std::max(worst, std::abs(heard[i + 1] - 2 * heard[i] + heard[i - 1]));
    const double bend = 0.5 * std::pow(2 * std::numbers::pi / 100, 2);
    EXPECT_LT(worst, bend * 1.1 + 4.0 / 32767) << "the wave's own bend, and the file's rounding";
}

TEST_F(MixTest, TheMasterGainComesBeforeTheLimiter) {
    AudioSource* source = Source(Clip("level.wav", std::vector<float>(kRate * 2, 0.5f)), 1, true);
    source->Play();
    audio->SetMasterGain(4);
    SDL_Delay(100);
    audio->StartCapture();
    std::vector<float> heard = Listen(200);
    ASSERT_FALSE(heard.empty());
    float peak = 0;
    for (float v : heard) peak = std::max(peak, std::abs(v));
    EXPECT_LE(peak, 0.8911f) << "limited, not clipped";
    EXPECT_NEAR(heard.back(), 0.868f, 2e-3) << "held at the ceiling";
    audio->SetMasterGain(0.5f);
    SDL_Delay(900);  // the limiter's release
    audio->TakeCapture();
    heard = Listen(100);
    ASSERT_FALSE(heard.empty());
    EXPECT_NEAR(heard.back(), 0.25f, 1e-3);
}

}  // namespace
}  // namespace hk
