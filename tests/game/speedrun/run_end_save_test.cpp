// The end of a run that sets a new personal best, saved as one: the game is stopped at every
// write, rename and removal of that save (killed there, or finding the disk full from that
// write on), and each time the next start finds the earlier personal best, best time, golds
// and achievements, or the new ones, whole: the personal best's replay, check data and ghost,
// the splits and the best time always belong to one run.

#include "game/events/event_manager.h"
#include "game/flow/achievement_manager.h"
#include "game/flow/main.h"
#include "game/flow/run_report.h"
#include "game/flow/stage_manager.h"
#include "game/game_types.h"
#include "game/speedrun/replay_verifier.h"
#include "game/speedrun/split_book.h"
#include "platform/app/app_session.h"
#include "platform/core/engine.h"
#include "platform/log/log.h"
#include "platform/input/input_service.h"
#include "platform/settings/atomic_file.h"
#include "platform/settings/file_commit.h"
#include "platform/settings/settings_store.h"
#include "platform/storefront/local_achievement_store.h"
#include "support/file_bytes.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace hk {
namespace {

namespace fs = std::filesystem;

constexpr int kKilled = 137;
constexpr int kParallel = 4;

GameHooks Hooks() {
    GameHooks hooks;
    hooks.registerTypes = RegisterGameTypes;
    hooks.report = AddRunReport;
    return hooks;
}

/// One step of the save as the file layer took it.
struct Step {
    FileStep kind;
    std::string path;
};

const char* KindName(FileStep s) {
    switch (s) {
        case FileStep::Write: return "write";
        case FileStep::Rename: return "rename";
        case FileStep::Remove: return "remove";
    }
    return "?";
}

/// The player's records as a start finds them.
struct Records {
    std::map<std::string, std::string> pb, last;  // extension -> bytes
    std::optional<double> pbTime;
    std::vector<std::optional<double>> golds;
    float bestTime = 0;
    std::vector<std::string> achievements;
    std::vector<std::string> leftovers;  // temporaries and journals
    std::string problem;                 // what could not be read
};

Records Read(const fs::path& settings) {
    Records r;
    const fs::path speedrun = settings / "speedrun";
    for (const char* ext : {".replay", ".verify", ".ghost"}) {
        if (fs::exists(speedrun / (std::string("full_run-pb") + ext))) r.pb[ext] = test::ReadBytes(speedrun / (std::string("full_run-pb") + ext));
        if (fs::exists(speedrun / (std::string("full_run-last") + ext)))
            r.last[ext] = test::ReadBytes(speedrun / (std::string("full_run-last") + ext));
    }
    SplitBook book;
    std::string error;
    if (!book.Load(speedrun / "splits.json", error)) r.problem = error;
    if (const SplitCategory* full = book.FindCategory(SplitBook::kFullRun)) {
        r.pbTime = full->PersonalBestTime();
        for (const SegmentRecord& s : full->segments)
            r.golds.push_back(s.bestSegment ? std::optional<double>(s.bestSegment->game) : std::nullopt);
    }
    {
        const ScopedLogCapture quiet;
        r.bestTime = SettingsStore(settings / "settings.cfg").GetFloat(Main::BEST_TIME_VALUE_KEY);
        const LocalAchievementStore achievements(settings / "achievements.cfg");
        for (const auto& [name, time] : achievements.unlocked()) r.achievements.push_back(name);
    }
    for (const fs::path& dir : {settings, speedrun}) {
        std::error_code ec;
        for (auto it = fs::directory_iterator(dir, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
            const std::string name = it->path().filename().string();
            if (name.find(".tmp.") != std::string::npos || name.find(".journal") != std::string::npos)
                r.leftovers.push_back(name);
        }
    }
    return r;
}

/// The personal best's files, its splits and the best time are those of `want`.
bool SamePersonalBest(const Records& got, const Records& want) {
    return got.pb == want.pb && got.pbTime == want.pbTime && got.bestTime == want.bestTime;
}

class RunEndSave : public ::testing::Test {
protected:
    RunEndSave() {
        std::random_device rd;
        root = fs::temp_directory_path() / ("hk_run_end_save_" + std::to_string(::getpid()) + "_" + std::to_string(rd()));
        fs::create_directories(root);
    }
    ~RunEndSave() override {
        std::error_code ec;
        fs::remove_all(root, ec);
    }

    /// In a child of its own: the game from its first frame, a full run to the last dragon (its
    /// clock set to `seconds` at the end, if given), splitting on the way, then a few frames.
    /// The file steps from the last dragon on go through `hook`.
    static int PlayRun(const fs::path& settings, std::optional<float> seconds, const FileStepHook& hook) {
        const ScopedLogCapture quiet;
        AppOptions options;
        options.headless = true;
        options.settingsDir = settings.string();
        options.assetsDir = HK_ASSET_ROOT;
        options.editor = true;  // key 9 ends the run, as the last dragon does
        AppSession session;
        std::string error;
        if (!session.Start(options, Hooks(), error) || !session.LoadFirstScene(error)) return 2;
        Engine& engine = session.engine();
        auto tap = [&](KeyCode key) {
            session.input().Inject(InputEvent::KeyDown(key));
            engine.RunFrame();
            session.input().Inject(InputEvent::KeyUp(key));
            engine.RunFrame();
        };
        engine.RunFrames(75);
        tap(KeyCode::Space);
        if (!Main::Instance || Main::Instance->_state != Main::GameState::Game) return 3;
        const int stages = static_cast<int>(StageManager::Instance->_stages.size());
        for (int stage = 0; stage < stages - 1; ++stage) {
            EventManager::onStageEndStarted.Dispatch(stage);
            engine.RunFrame();
        }
        if (seconds) Main::Instance->_playtime = *seconds;
        SetFileStepHook(hook);
        session.input().Inject(InputEvent::KeyDown(KeyCode::Alpha9));
        engine.RunFrames(3);
        return 0;  // the disk, if full, stays full while the session goes
    }

    /// Runs every body in a child of its own, a few at a time; their exit statuses.
    static std::vector<int> InChildren(const std::vector<std::function<int()>>& bodies) {
        std::vector<int> status(bodies.size(), -1);
        std::map<pid_t, size_t> running;
        size_t next = 0;
        while (next < bodies.size() || !running.empty()) {
            while (next < bodies.size() && running.size() < kParallel) {
                const pid_t child = ::fork();
                if (child == 0) {
                    ::alarm(60);
                    ::_exit(bodies[next]());
                }
                running[child] = next++;
            }
            int s = 0;
            const pid_t done = ::wait(&s);
            if (done < 0) break;
            status[running[done]] = WIFEXITED(s) ? WEXITSTATUS(s) : 128 + WTERMSIG(s);
            running.erase(done);
        }
        return status;
    }

    /// A copy of the earlier records in `name`.
    fs::path Copy(const std::string& name) {
        const fs::path to = root / name;
        fs::copy(root / "earlier", to, fs::copy_options::recursive);
        return to;
    }

    /// What a start does before anything reads the records.
    static void Start(const fs::path& settings) {
        std::string note;
        RecoverCommit(settings / FileCommit::kJournalName, note);
        if (!fs::exists(settings / FileCommit::kJournalName)) RemoveStaleTemporariesIn(settings / "speedrun");
    }

    fs::path root;
};

TEST_F(RunEndSave, AKillOrAFullDiskAtAnyStepLeavesTheEarlierOrTheNewRecordsWhole) {
    // The earlier records: a run of 700 s, slow enough for no time achievement but the slowest.
    ASSERT_EQ(InChildren({[&] { return PlayRun(root / "earlier", 700.0f, {}); }})[0], 0);
    Start(root / "earlier");
    const Records before = Read(root / "earlier");
    ASSERT_TRUE(before.pbTime) << before.problem;
    ASSERT_NEAR(*before.pbTime, 700, 0.1);
    ASSERT_NEAR(before.bestTime, *before.pbTime, 1e-3);
    ASSERT_EQ(before.pb.size(), 3u);

    // The new personal best, saved whole, with every step it takes written down.
    const fs::path reference = Copy("reference");
    const fs::path stepsFile = root / "steps.txt";
    ASSERT_EQ(InChildren({[&] {
                  std::vector<Step> steps;
                  const int rc = PlayRun(reference, std::nullopt, [&steps, stepsFile](FileStep s, const fs::path& p) {
                      steps.push_back({s, p.filename().string()});
                      std::string text;
                      for (const Step& step : steps) text += std::string(KindName(step.kind)) + " " + step.path + "\n";
                      std::FILE* f = std::fopen(stepsFile.c_str(), "w");  // outside the layer that counts
                      if (f) {
                          std::fputs(text.c_str(), f);
                          std::fclose(f);
                      }
                      return std::error_code();
                  });
                  return rc;
              }})[0],
              0);
    Start(reference);
    const Records after = Read(reference);
    ASSERT_TRUE(after.pbTime);
    ASSERT_LT(*after.pbTime, 10);
    ASSERT_NEAR(after.bestTime, *after.pbTime, 1e-4);
    ASSERT_FALSE(SamePersonalBest(after, before));
    ASSERT_GT(after.achievements.size(), before.achievements.size()) << "the fast run unlocks the time achievements";
    std::vector<Step> steps;
    {
        const std::string text = test::ReadBytes(stepsFile);
        for (size_t at = 0; at < text.size();) {
            const size_t end = text.find('\n', at);
            const std::string line = text.substr(at, end - at);
            const size_t space = line.find(' ');
            const std::string kind = line.substr(0, space);
            steps.push_back({kind == "write" ? FileStep::Write : kind == "rename" ? FileStep::Rename : FileStep::Remove,
                             line.substr(space + 1)});
            at = end + 1;
        }
    }
    ASSERT_GE(steps.size(), 12u) << "the run's files, the splits, the settings, the journal and the achievements";

    // Killed at each step in turn, and the disk full from each write on.
    struct Trial {
        size_t step;
        bool full;
        fs::path dir;
    };
    std::vector<Trial> trials;
    std::vector<std::function<int()>> bodies;
    for (size_t k = 0; k < steps.size(); ++k)
        for (const bool full : {false, true}) {
            if (full && steps[k].kind != FileStep::Write) continue;
            Trial t{k, full, Copy(std::string(full ? "full_" : "kill_") + std::to_string(k))};
            bodies.push_back([t] {
                size_t seen = 0;
                return PlayRun(t.dir, std::nullopt, [t, seen](FileStep s, const fs::path&) mutable -> std::error_code {
                    const size_t at = seen++;
                    if (!t.full && at == t.step) ::_exit(kKilled);
                    if (t.full && at >= t.step && s == FileStep::Write) return std::make_error_code(std::errc::no_space_on_device);
                    return {};
                });
            });
            trials.push_back(t);
        }
    const std::vector<int> status = InChildren(bodies);

    for (size_t i = 0; i < trials.size(); ++i) {
        const Trial& t = trials[i];
        const std::string what = std::string(t.full ? "the disk full from " : "killed at ") + "step " +
                                 std::to_string(t.step + 1) + " (" + KindName(steps[t.step].kind) + " " +
                                 steps[t.step].path + ")";
        SCOPED_TRACE(what);
        EXPECT_EQ(status[i], t.full ? 0 : kKilled);
        Start(t.dir);
        const Records got = Read(t.dir);
        const bool earlier = SamePersonalBest(got, before), later = SamePersonalBest(got, after);
        EXPECT_TRUE(earlier || later) << "personal best of " << (got.pbTime ? *got.pbTime : -1) << " s, best time "
                                      << got.bestTime << " s, " << got.pb.size() << " files";
        EXPECT_TRUE(got.last == before.last || got.last == after.last) << "the last run's files are one run's";
        EXPECT_TRUE(got.problem.empty()) << got.problem;
        ASSERT_EQ(got.golds.size(), before.golds.size());
        for (size_t s = 0; s < got.golds.size(); ++s)
            EXPECT_TRUE(got.golds[s] && before.golds[s] && *got.golds[s] <= *before.golds[s] + 1e-9) << "segment " << s;
        for (const std::string& name : before.achievements)
            EXPECT_NE(std::find(got.achievements.begin(), got.achievements.end(), name), got.achievements.end()) << name;
        EXPECT_TRUE(got.leftovers.empty()) << got.leftovers.front();
        std::printf("  %-58s -> %s\n", what.c_str(), earlier ? "earlier records whole" : "new records whole");
    }

    // The personal best a start finished after a kill in the middle of its renames verifies.
    size_t middle = 0;
    for (size_t k = 0; k < steps.size(); ++k)
        if (steps[k].kind == FileStep::Rename && steps[k].path.find("full_run-pb") != std::string::npos) middle = k;
    ASSERT_GT(middle, 0u);
    const fs::path killed = root / ("kill_" + std::to_string(middle));
    ASSERT_TRUE(SamePersonalBest(Read(killed), after)) << "past the journal, the new records are the ones kept";
    const std::vector<int> verified = InChildren({[&] {
        const ScopedLogCapture quiet;
        AppOptions verify;
        verify.assetsDir = HK_ASSET_ROOT;
        verify.settingsDir = killed.string();
        verify.replayFile = (killed / "speedrun" / "full_run-pb.replay").string();
        verify.verify = true;
        return ReplayVerifier::Run(verify, Hooks());
    }});
    EXPECT_EQ(verified[0], 0) << "the new personal best's replay verifies";
}

}  // namespace
}  // namespace hk
