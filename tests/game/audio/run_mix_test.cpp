// The whole committed full run as a player hears it: the replay played headless from the title
// to the completion screen while the mixer runs in lock-step with the frames, its final output
// captured beside two stems, the bed (the music and the air) and the effects, then measured.
//
// $HK_MIX_ASSETS plays another asset folder instead (to measure an older mix the same way);
// $HK_MIX_WAV writes the capture there as a 16-bit stereo WAV file, and $HK_MIX_BED_WAV the bed.

#include "game/audio/audio_manager.h"
#include "game/audio/stage_ambience.h"
#include "game/flow/main.h"
#include "platform/audio/audio_service.h"
#include "platform/core/engine.h"
#include "platform/input/input_service.h"
#include "platform/input/replay_file.h"
#include "support/headless_game.h"
#include "support/sound_analysis.h"
#include "support/wav_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <set>
#include <string>

namespace hk {
namespace {

namespace fs = std::filesystem;

struct Play {
    double at;  // seconds into the capture
    std::string name;  // the file's name without its folder and extension
    float volume, pitch, length;
    bool inGame;       // during play (not on the title, not in the ending)
    bool dragonTheme;  // while the dragon's theme was the music
    bool picked;       // one of a list of takes
};

std::string NameOf(const std::string& path) { return fs::path(path).stem().string(); }

class RunMix : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        AppOptions options;
        options.headless = true;
        options.inMemorySettings = true;
        options.audioLockStep = true;
        const char* other = std::getenv("HK_MIX_ASSETS");
        options.assetsDir = other && *other ? other : HK_ASSET_ROOT;
        GameHooks hooks;
        hooks.registerTypes = RegisterGameTypes;
        std::string error;
        s_session = new AppSession;
        ASSERT_TRUE(s_session->Start(options, hooks, error) && s_session->LoadFirstScene(error, 0)) << error;
        AudioService* audio = s_session->engine().GetService<AudioService>();
        ASSERT_TRUE(audio && audio->isOpen());
        std::optional<ReplayFile> replay = ReplayFile::Load(fs::path(HK_REPLAY_DIR) / "full_run.txt", error);
        ASSERT_TRUE(replay) << error;
        const int64_t frames = replay->lastFrame();
        s_session->input().PlayReplay(std::move(*replay));
        audio->StartCapture();
        ASSERT_NE(AudioManager::Instance.get(), nullptr);
        const int rate = audio->frequency();
        auto now = [] { return static_cast<double>(s_session->engine().clock().frameCount) / 60.0; };
        AudioManager::Instance->onOneShot.Add([now](const AudioClip& clip, float volume, float pitch, bool picked) {
            s_plays.push_back({now(), NameOf(clip.path()), volume, pitch, clip.length(), s_inGame, s_dragonTheme, picked});
        });
        // After the run, the completion screen; a press there restarts, and the title plays on.
        int64_t titleAgain = -1;
        for (int64_t i = 0; i < frames + 60 * 60 && (titleAgain < 0 || i < titleAgain + 60 * 10); ++i) {
            const bool complete = !s_states.empty() && s_states.back() == Main::GameState::Complete;
            if (i > frames && complete && i % 60 == 0) s_session->input().Inject(InputEvent::PointerDown(0));
            if (i > frames && i % 60 == 2) s_session->input().Inject(InputEvent::PointerUp(0));
            if (titleAgain < 0 && i > frames && !s_states.empty() && s_states.back() == Main::GameState::Title) titleAgain = i;
            MarkTheBed(*audio, i);
            s_session->engine().RunFrame();
            const Main* main = Main::Instance.get();
            const Main::GameState state = main ? main->_state : Main::GameState::Loading;
            s_states.push_back(state);
            s_inGame = state == Main::GameState::Game;
            // The dragon's theme counts from the moment it begins to come in.
            const AudioManager* manager = AudioManager::Instance.get();
            auto piece = [](const Ref<AudioSource>& s) {
                return s && s->isPlaying() && s->clip() ? NameOf(s->clip()->path()) : std::string();
            };
            const std::string now = manager ? piece(manager->_bgmSource) : "", coming = manager ? piece(manager->_crossfadeBGM) : "";
            s_dragonTheme = now == "music_dragon" || coming == "music_dragon";
            // A piece heard from its first bar: playing now, neither playing nor waiting paused before.
            if (manager && state != Main::GameState::Complete && titleAgain < 0)
                for (const Ref<AudioSource>* s : {&manager->_bgmSource, &manager->_crossfadeBGM}) {
                    const AudioSource* src = s->get();
                    if (!src) continue;
                    const std::string clip = src->clip() ? NameOf(src->clip()->path()) : "";
                    Seen& before = s_seen[src];
                    if (src->isPlaying() && clip == "music_game" && !(before.clip == clip && (before.playing || before.paused)))
                        ++s_gameMusicStarts;
                    before = {clip, src->isPlaying(), src->isPaused()};
                }
            if (i % 600 == 0) Collect(*audio);
        }
        Collect(*audio);
        s_rate = rate;
        if (const char* wav = std::getenv("HK_MIX_WAV"); wav && *wav)
            test::WriteWav16(wav, s_heard, static_cast<uint32_t>(rate), 2);
        if (const char* wav = std::getenv("HK_MIX_BED_WAV"); wav && *wav)
            test::WriteWav16(wav, s_bed, static_cast<uint32_t>(rate), 2);
    }
    static void TearDownTestSuite() {
        delete s_session;
        s_session = nullptr;
    }

    /// The music's and the air's channels go into the bed's stem, the rest into the effects'.
    static void MarkTheBed(AudioService& audio, int64_t frame) {
        // The level's air comes and goes with its scenes: looked for now and then.
        static std::vector<Ref<StageAmbience>> airs;
        if (frame % 30 == 0) {
            airs.clear();
            for (const auto& object : s_session->engine().objects())
                if (auto* air = object->GetComponent<StageAmbience>()) airs.emplace_back(air);
        }
        std::set<int> bed;
        if (const AudioManager* m = AudioManager::Instance.get())
            for (const Ref<AudioSource>* s : {&m->_bgmSource, &m->_crossfadeBGM, &m->_ambientBgmSource})
                if (const AudioSource* src = s->get()) bed.insert(src->channel());
        for (const Ref<StageAmbience>& air : airs)
            if (air) {
                if (air->front()) bed.insert(air->front()->channel());
                if (air->back()) bed.insert(air->back()->channel());
            }
        for (int c = 0; c < audio.channelCount(); ++c) audio.SetCaptureStem(c, bed.contains(c) ? kBed : kEffects);
    }
    static void Collect(AudioService& audio) {
        std::vector<float> more = audio.TakeCapture(), bed = audio.TakeStemCapture(kBed),
                           effects = audio.TakeStemCapture(kEffects);
        s_heard.insert(s_heard.end(), more.begin(), more.end());
        s_bed.insert(s_bed.end(), bed.begin(), bed.end());
        s_effects.insert(s_effects.end(), effects.begin(), effects.end());
    }

    /// Loudness of the frames in [from, to) seconds while the game was in `state`.
    static std::vector<std::pair<double, double>> Spans(Main::GameState state, double skip = 0) {
        std::vector<std::pair<double, double>> out;
        for (size_t f = 0; f < s_states.size(); ++f) {
            if (s_states[f] != state) continue;
            const double t = static_cast<double>(f) / 60;
            if (!out.empty() && std::abs(out.back().second - t) < 0.02) out.back().second = t + 1.0 / 60;
            else out.push_back({t, t + 1.0 / 60});
        }
        for (auto& s : out) s.first += skip;
        return out;
    }

    static inline AppSession* s_session = nullptr;
    static constexpr int kBed = 1, kEffects = 2;
    static inline std::vector<float> s_heard, s_bed, s_effects;
    static inline std::vector<Play> s_plays;
    static inline std::vector<Main::GameState> s_states;
    struct Seen {
        std::string clip;
        bool playing = false, paused = false;
    };
    static inline std::map<const AudioSource*, Seen> s_seen;
    static inline int s_gameMusicStarts = 0;
    static inline bool s_inGame = false, s_dragonTheme = false;
    static inline int s_rate = 44100;
};

TEST_F(RunMix, Figures) {
    const test::Loudness mix(s_heard, 2, s_rate), bed(s_bed, 2, s_rate), effects(s_effects, 2, s_rate);
    // An effect's loudness: its loudest 400 ms (with whatever other effect sounds then).
    const std::vector<double> momentary = effects.Momentary();
    // Momentary window k covers [k, k + 4) tenths.
    auto bedAround = [&](double t) { return bed.Integrated(std::max(0.0, t - 1.5), t + 1.5); };
    auto loudestIn = [&](double from, double to) {
        double m = -200;
        for (size_t k = static_cast<size_t>(std::max(0.0, from * 10)); k < momentary.size() && (k + 4) / 10.0 <= to + 0.4; ++k)
            m = std::max(m, momentary[k]);
        return m;
    };
    std::map<std::string, std::vector<double>> margins, dragonMargins;
    for (const Play& p : s_plays) {
        if (!p.inGame) continue;
        const double margin = loudestIn(p.at, p.at + std::min(1.2f, p.length)) - bedAround(p.at);
        margins[p.name].push_back(margin);
        if (p.dragonTheme && (p.name.starts_with("dragon") || p.name == "fire")) dragonMargins[p.name].push_back(margin);
    }
    std::printf("run mix: %.1f s captured, %zu effects\n", mix.seconds(), s_plays.size());
    for (const auto& [name, m] : margins)
        std::printf("  %-20s %4zu plays, over the bed: median %+5.1f dB, most %+5.1f dB\n", name.c_str(), m.size(),
                    test::Percentile(m, 0.5), test::MaxOf(m));
    for (const auto& [name, m] : dragonMargins)
        std::printf("  in the dragon's room: %-14s median %+5.1f dB, most %+5.1f dB over its theme\n", name.c_str(),
                    test::Percentile(m, 0.5), test::MaxOf(m));
    double title = -200, play = -200;
    {
        // The title after the restart: its own music, from a second and a half in (past the
        // cross-fade from the completion screen's).
        const auto spans = Spans(Main::GameState::Title, 1.5);
        if (!spans.empty()) title = mix.Integrated(spans.back().first, spans.back().second);
        std::vector<float> inPlay;
        for (const auto& [from, to] : Spans(Main::GameState::Game)) {
            const size_t a = static_cast<size_t>(from * s_rate) * 2, b = std::min(s_heard.size(), static_cast<size_t>(to * s_rate) * 2);
            if (a < b) inPlay.insert(inPlay.end(), s_heard.begin() + static_cast<long>(a), s_heard.begin() + static_cast<long>(b));
        }
        play = test::Loudness(inPlay, 2, s_rate).Integrated();
        std::vector<float> bedInPlay;
        for (const auto& [from, to] : Spans(Main::GameState::Game)) {
            const size_t a = static_cast<size_t>(from * s_rate) * 2, b = std::min(s_bed.size(), static_cast<size_t>(to * s_rate) * 2);
            if (a < b) bedInPlay.insert(bedInPlay.end(), s_bed.begin() + static_cast<long>(a), s_bed.begin() + static_cast<long>(b));
        }
        std::printf("run mix: the bed alone in play %.1f LUFS\n", test::Loudness(bedInPlay, 2, s_rate).Integrated());
    }
    const test::TruePeak tp = test::MeasureTruePeak(s_heard, 2, s_rate);
    std::printf("run mix: title %.1f LUFS, play %.1f LUFS; true peak %.2f dBTP, %zu blocks of 100 ms over -1 dBTP\n",
                title, play, test::Db(tp.peak), tp.blocksOver);
    std::printf("run mix: the game music began at its first bar %d times in the run\n", s_gameMusicStarts);
    std::map<std::string, int> repeats, listed;
    // Back-to-back takes: the same file twice in a row among the plays of its family (land_*, ...).
    auto family = [](const std::string& name) {
        const size_t cut = name.find_last_of('_');
        return cut != std::string::npos && std::isdigit(static_cast<unsigned char>(name[cut + 1])) ? name.substr(0, cut) : name;
    };
    std::map<std::string, std::string> lastOf;
    std::map<std::string, std::set<std::pair<float, float>>> variants;
    for (const Play& p : s_plays) {
        const std::string f = family(p.name);
        if (f != p.name && p.picked) {
            ++listed[f];
            if (lastOf[f] == p.name) ++repeats[f];
            lastOf[f] = p.name;
        }
        variants[p.name].insert({p.volume, p.pitch});
    }
    for (const auto& [f, n] : listed)
        std::printf("  takes of %-14s %4d plays, %3d the same take twice in a row\n", f.c_str(), n, repeats[f]);
    std::map<std::string, size_t> plays;
    for (const Play& p : s_plays) ++plays[p.name];
    for (const auto& [name, v] : variants)
        std::printf("  %-20s %3zu plays in %3zu different (level, pitch) pairs\n", name.c_str(), plays[name], v.size());

    // Nothing jumps out: each effect at most 10 dB over the bed during play, the dragon's own
    // sounds at most 4 dB over its theme in its room.
    for (const auto& [name, m] : margins) EXPECT_LE(test::MaxOf(m), 10.0) << name << " jumps out of the mix";
    for (const auto& [name, m] : dragonMargins) EXPECT_LE(test::MaxOf(m), 4.0) << name << " buries the dragon's theme";
    EXPECT_FALSE(dragonMargins.empty()) << "the dragon speaks in its room";
    EXPECT_LE(tp.peak, 0.8913) << "true peak at most -1 dBTP";
    EXPECT_LE(std::abs(title - play), 2.0) << "the title as loud as play, within 2 LU";
    EXPECT_GT(play, -21.0) << "a normal loudness in play";
    // Nothing sample-identical: every play of an effect at its own level and pitch, and no
    // take of a list twice running.
    for (const auto& [name, v] : variants) EXPECT_EQ(v.size(), plays[name]) << name << " played alike twice";
    for (const auto& [f, n] : repeats) EXPECT_EQ(n, 0) << "the same take of " << f << " twice in a row";
    for (const char* f : {"land", "lift_off", "sword_hit", "step_grass"}) EXPECT_GE(listed[f], 20) << f;
    // The walk and the blade are heard: steps on grass and stone, the scrape under load.
    EXPECT_GE(plays["step_grass_1"] + plays["step_grass_2"] + plays["step_grass_3"], 100u);
    EXPECT_GE(plays["step_stone_1"] + plays["step_stone_2"] + plays["step_stone_3"], 3u);
    EXPECT_GE(plays["sword_scrape"], 20u);
    // The music carries the run: the game music's first bar once, at the start; after each
    // dragon it goes on where it was.
    EXPECT_EQ(s_gameMusicStarts, 1);
}

}  // namespace
}  // namespace hk
