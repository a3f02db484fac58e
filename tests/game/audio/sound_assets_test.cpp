// Our sound files as the mixer gets them: the mixer's rate, music that loops without a seam,
// landings that small speakers can play. $HK_MIX_ASSETS measures another asset folder.

#include "platform/audio/audio_service.h"
#include "support/sound_analysis.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <SDL2/SDL_mixer.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace hk {
namespace {

namespace fs = std::filesystem;

fs::path Assets() {
    const char* other = std::getenv("HK_MIX_ASSETS");
    return other && *other ? fs::path(other) : fs::path(HK_ASSET_ROOT);
}

struct WavFormat {
    int channels = 0, rate = 0, bits = 0;
};

WavFormat ReadFormat(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    unsigned char h[36] = {};
    in.read(reinterpret_cast<char*>(h), sizeof h);
    return {h[22] | h[23] << 8, static_cast<int>(h[24] | h[25] << 8 | h[26] << 16 | static_cast<unsigned>(h[27]) << 24),
            h[34] | h[35] << 8};
}

std::vector<fs::path> Wavs(const fs::path& dir) {
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().extension() == ".wav") out.push_back(e.path());
    std::sort(out.begin(), out.end());
    return out;
}

class SoundAssets : public testing::Test {
protected:
    SoundAssets() {
        AudioConfig config;
        config.dummyDriver = true;
        audio = std::make_unique<AudioService>(config);
    }
    /// The clip as the mixer holds it: interleaved float stereo at its rate.
    std::vector<float> Mixed(const fs::path& file) {
        auto clip = audio->LoadClip(file);
        if (!clip) return {};
        const auto* data = reinterpret_cast<const float*>(clip->chunk()->abuf);
        return {data, data + clip->chunk()->alen / sizeof(float)};
    }
    std::unique_ptr<AudioService> audio;
};

TEST_F(SoundAssets, EverythingIsAtTheMixersRateAndMusicIsStereo) {
    for (const char* dir : {"sounds", "music"})
        for (const fs::path& file : Wavs(Assets() / dir)) {
            const WavFormat f = ReadFormat(file);
            EXPECT_EQ(f.rate, 44100) << file;
            EXPECT_EQ(f.bits, 16) << file;
            EXPECT_EQ(f.channels, std::string(dir) == "music" ? 2 : 1) << file;
        }
}

TEST_F(SoundAssets, MusicLoopsJoinWithoutATick) {
    const std::vector<fs::path> music = Wavs(Assets() / "music");
    ASSERT_GE(music.size(), 4u);
    for (const fs::path& file : music) {
        const std::vector<float> s = Mixed(file);
        ASSERT_FALSE(s.empty()) << file;
        const double rise = test::SeamRise(s, 2, 44100);
        std::printf("seam: %-20s %+.1f dB over the loudest 1 %% of the loop\n", file.filename().c_str(), rise);
        EXPECT_LT(rise, 3.0) << file;
    }
}

// Each stage's air as the level sets it (loop and volume) against the game music at its stock
// volume: a bed well under the music, and the five about as loud as each other, so walking from
// stage to stage changes the colour of the air, not its level.
TEST_F(SoundAssets, EachStagesAirSitsUnderTheMusicAtOneLoudness) {
    std::ifstream in(Assets() / "scenes" / "sandbox.json");
    const nlohmann::json level = nlohmann::json::parse(in);
    const nlohmann::json* air = nullptr;
    for (const auto& object : level["objects"])
        if (object.contains("components"))
            for (const auto& c : object["components"])
                if (c["type"] == "StageAmbience") air = &c;
    ASSERT_NE(air, nullptr) << "the level plays an ambience";
    const auto sounds = (*air)["_stageSounds"], volumes = (*air)["_stageVolumes"];
    ASSERT_EQ(sounds.size(), 5u) << "one loop for each stage";
    ASSERT_EQ(volumes.size(), sounds.size());

    auto loudness = [&](const fs::path& file, double gain) {
        std::vector<float> s = Mixed(file);
        for (float& v : s) v = static_cast<float>(v * gain);
        return test::Loudness(s, 2, 44100);
    };
    const double music = loudness(Assets() / "music" / "music_game.wav", 0.065).Integrated();
    std::vector<double> stages;
    for (size_t i = 0; i < sounds.size(); ++i) {
        const test::Loudness l = loudness(Assets() / sounds[i].get<std::string>(), volumes[i].get<double>());
        stages.push_back(l.Integrated());
        // A bird or a crow stands out of the bed, but not out of the music.
        const double loudest = test::MaxOf(l.Momentary());
        std::printf("air: stage %zu %-24s at %.3f: %.1f LUFS, %+.1f LU against the music (%.1f LUFS); "
                    "loudest 400 ms %+.1f LU\n",
                    i, sounds[i].get<std::string>().c_str(), volumes[i].get<double>(), stages[i], stages[i] - music,
                    music, loudest - music);
        EXPECT_LT(stages[i] - music, -6.0) << "stage " << i << " sits under the music";
        EXPECT_GT(stages[i] - music, -16.0) << "stage " << i << " is still heard";
        EXPECT_NEAR(stages[i], stages[0], 1.5) << "stage " << i << " as loud as the first";
        EXPECT_LT(loudest - music, -2.0) << "stage " << i << ": its loudest moment stays under the music";
    }
}

TEST_F(SoundAssets, LandingsCarryBetween150And800Hz) {
    int takes = 0;
    for (const fs::path& file : Wavs(Assets() / "sounds")) {
        if (file.filename().string().rfind("land", 0) != 0) continue;
        ++takes;
        std::vector<float> s = Mixed(file), left;
        for (size_t i = 0; i < s.size(); i += 2) left.push_back(s[i]);
        const double band = test::BandShare(left, 44100, 150, 800), bass = test::BandShare(left, 44100, 10, 150);
        std::printf("land: %-12s %.0f%% of its energy in 150-800 Hz, %.0f%% below 150 Hz\n", file.filename().c_str(),
                    band * 100, bass * 100);
        EXPECT_GT(band, 0.5) << file;
        EXPECT_LT(bass, 0.2) << file;
    }
    EXPECT_GE(takes, 2) << "more than one take, so landings vary";
}

}  // namespace
}  // namespace hk
