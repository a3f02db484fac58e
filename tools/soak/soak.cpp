// A long session of scripted play, headless, watching the program's memory and open files:
// each loop starts the game from the title, walks into the side cave and out again, restarts
// with the full-reset key, then plays a recorded full run to the completion screen and
// restarts from there. Every 10 s of real time it samples resident memory (and, in sanitizer
// builds, the live heap) and the open file descriptors.
//
//   soak --run FILE [--minutes M] [--loops N] [--settings-dir DIR] [--assets DIR]
//        [--samples FILE.csv]
//
// It passes (exit 0) when, after the first loop, memory grows by no more than 2 MiB, no more
// files are open, and every loop's run ends on the same frame after its restart with the same
// run time and physics hash as the first loop's.

#include "game/flow/main.h"
#include "game/game_types.h"
#include "game/player/player_controller.h"
#include "game/flow/run_report.h"
#include "platform/app/app_session.h"
#include "platform/core/engine.h"
#include "platform/log/log.h"
#include "platform/core/ref.h"
#include "platform/input/input_service.h"
#include "platform/input/replay_file.h"
#include "platform/physics/physics_world.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define HK_SOAK_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define HK_SOAK_ASAN 1
#endif
#ifdef HK_SOAK_ASAN
// The sanitizer's own count of the live heap (its runtime provides it).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace {

using namespace hk;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr const char* kUsage =
    "Usage: soak --run FILE [--minutes M] [--loops N] [--settings-dir DIR] [--assets DIR] [--samples FILE.csv]\n";
constexpr int kSideCave = 2;
constexpr double kSampleSeconds = 10;
constexpr double kAllowedGrowthMiB = 2;

struct Options {
    std::string run, settingsDir, assetsDir, samples;
    double minutes = 60;
    std::optional<int> loops;
};

struct Sample {
    double seconds = 0;
    int loop = 0;  // loops completed when it was taken
    double rssMiB = 0;
    double heapMiB = 0;  // live heap (sanitizer builds), else 0
    int files = 0;
};

/// Where a loop's full run ended, counted from the restart before it.
struct RunEnding {
    int64_t frame = 0;
    float runTime = 0;
    uint64_t hash = 0;
    friend bool operator==(const RunEnding&, const RunEnding&) = default;
};

double ResidentMiB() {
    std::ifstream in("/proc/self/statm");
    long pages = 0, resident = 0;
    in >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

double HeapMiB() {
#ifdef HK_SOAK_ASAN
    return static_cast<double>(__sanitizer_get_current_allocated_bytes()) / (1024.0 * 1024.0);
#else
    return 0;
#endif
}

int OpenFiles() {
    int n = 0;
    std::error_code ec;
    for (auto it = fs::directory_iterator("/proc/self/fd", ec); !ec && it != fs::directory_iterator(); it.increment(ec)) ++n;
    return n;
}

bool ParseOptions(int argc, char** argv, Options& o, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) return false;
            out = argv[++i];
            return true;
        };
        std::string v;
        if (a == "--run" && value(o.run)) continue;
        if (a == "--settings-dir" && value(o.settingsDir)) continue;
        if (a == "--assets" && value(o.assetsDir)) continue;
        if (a == "--samples" && value(o.samples)) continue;
        if (a == "--minutes" && value(v)) {
            const auto r = std::from_chars(v.data(), v.data() + v.size(), o.minutes);
            if (r.ec == std::errc() && r.ptr == v.data() + v.size() && o.minutes > 0) continue;
        }
        if (a == "--loops" && value(v)) {
            int n = 0;
            const auto r = std::from_chars(v.data(), v.data() + v.size(), n);
            if (r.ec == std::errc() && r.ptr == v.data() + v.size() && n > 0) {
                o.loops = n;
                continue;
            }
        }
        error = fmt::format("bad option {}", a);
        return false;
    }
    if (o.run.empty()) error = "--run FILE is required";
    return error.empty();
}

class Soak {
public:
    Soak(AppSession& session, const ReplayFile& run, Options options)
        : _session(session), _engine(session.engine()), _run(run), _options(std::move(options)) {}

    int Play() {
        _start = Clock::now();
        _game = Main::Instance;
        _nextSample = 0;
        Sample();
        for (int loop = 0;; ++loop) {
            if (_options.loops ? loop >= *_options.loops : Elapsed() >= _options.minutes * 60) break;
            std::string why;
            if (!CaveThenReset(why) || !FullRun(why)) {
                std::fprintf(stderr, "soak: loop %d: %s\n", loop + 1, why.c_str());
                return 1;
            }
            ++_loops;
            // At the same moment of every loop (the restart after the run), so that what a
            // loop holds for a while (the music of the completion screen) weighs alike.
            _loopEnds.push_back({Elapsed(), _loops, ResidentMiB(), HeapMiB(), OpenFiles()});
            if (_loops == 1) {
                _baseline = _loopEnds.back();
                _first = _ending;
            } else if (_ending != _first) {
                std::fprintf(stderr,
                             "soak: loop %d's run ended at frame %lld, run time %.9g, hash %016llx; the first at %lld, "
                             "%.9g, %016llx\n",
                             _loops, static_cast<long long>(_ending.frame), _ending.runTime,
                             static_cast<unsigned long long>(_ending.hash), static_cast<long long>(_first.frame),
                             _first.runTime, static_cast<unsigned long long>(_first.hash));
                return 1;
            }
        }
        Sample();
        return Judge();
    }

private:
    double Elapsed() const { return std::chrono::duration<double>(Clock::now() - _start).count(); }

    struct Sample Sample() {
        struct Sample s{Elapsed(), _loops, ResidentMiB(), HeapMiB(), OpenFiles()};
        _samples.push_back(s);
        std::printf("%8.0f s  loop %4d  resident %8.2f MiB  heap %8.2f MiB  files %3d\n", s.seconds, s.loop, s.rssMiB,
                    s.heapMiB, s.files);
        std::fflush(stdout);
        return s;
    }

    void Frame() {
        _engine.RunFrame();
        // A restart loads the first scene anew at the end of a frame: the next frame is the new
        // game's first, as the program's own first frame is.
        if (Main::Instance && (!_game || _game.get() != Main::Instance.get())) {
            _game = Main::Instance;
            _restartFrame = _engine.clock().frameCount;
        }
        if (Elapsed() >= _nextSample) {
            _nextSample += kSampleSeconds;
            Sample();
        }
    }

    Main* main() const { return Main::Instance.get(); }

    bool Until(const std::function<bool()>& done, double seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
            if (done()) return true;
            Frame();
        }
        return done();
    }

    void Press(KeyCode key) {
        _session.input().Inject(InputEvent::KeyDown(key));
        Frame();
        _session.input().Inject(InputEvent::KeyUp(key));
        Frame();
    }

    bool AwaitRestart(const Ref<Main>& old, std::string& why) {
        // A new game may sit where the old one was: the old one's reference says it has gone.
        if (Until([&] { return main() && !old; }, 5)) return true;
        why = "the restart never came";
        return false;
    }

    bool CaveThenReset(std::string& why) {
        if (!Until([&] { return main() && main()->_state == Main::GameState::Title; }, 5)) {
            why = "no title";
            return false;
        }
        Press(KeyCode::Space);
        const Ref<Main> game = Main::Instance;
        InputService& input = _session.input();
        input.Inject(InputEvent::KeyDown(KeyCode::A));
        const bool left = Until([&] { return game->_isLoading(); }, 8);
        input.Inject(InputEvent::KeyUp(KeyCode::A));
        if (!left || !Until([&] { return !game->_isLoading() && game->loadedSceneIndex() == kSideCave; }, 5)) {
            why = "the knight did not reach the side cave";
            return false;
        }
        input.Inject(InputEvent::KeyDown(KeyCode::D));
        const bool right = Until([&] { return game->_isLoading(); }, 8);
        input.Inject(InputEvent::KeyUp(KeyCode::D));
        if (!right || !Until([&] { return !game->_isLoading() && game->loadedSceneIndex() == 1; }, 5)) {
            why = "the knight did not come back out of the cave";
            return false;
        }
        for (int i = 0; i < 60; ++i) Frame();  // the way out blocks the controls for a moment
        Press(PlayerController::DEFAULT_FULL_RESET_KEY);
        return AwaitRestart(game, why);
    }

    bool FullRun(std::string& why) {
        const std::vector<ReplayEntry>& events = _run.entries();
        size_t next = 0;
        const Ref<Main> game = Main::Instance;
        const int64_t last = _run.lastFrame() + 60 * 30;
        bool ended = false;
        // The recording counts from the game's first frame; the loop may be some frames into it.
        for (int64_t f = _engine.clock().frameCount - _restartFrame + 1; f <= last; ++f) {
            while (next < events.size() && events[next].frame == f) _session.input().Inject(events[next++].event);
            Frame();
            if (!ended && game && game->_state == Main::GameState::Ending) {
                ended = true;
                const PhysicsWorld* physics = _engine.GetService<PhysicsWorld>();
                _ending = {_engine.clock().frameCount - _restartFrame, game->_playtime, physics ? physics->StateHash() : 0};
            }
            if (ended && game->_state == Main::GameState::Complete && next >= events.size()) break;
        }
        if (!ended || !game || game->_state != Main::GameState::Complete) {
            why = fmt::format("the recorded run did not reach the completion screen (state {})",
                              main() ? static_cast<int>(main()->_state) : -1);
            return false;
        }
        _session.input().Inject(InputEvent::PointerDown(0));
        Frame();
        _session.input().Inject(InputEvent::PointerUp(0));
        return AwaitRestart(game, why);
    }

    int Judge() {
        if (!_options.samples.empty()) {
            std::ofstream out(_options.samples);
            out << "kind,seconds,loops,resident_mib,heap_mib,files\n";
            for (const auto* list : {&_samples, &_loopEnds})
                for (const struct Sample& s : *list)
                    out << fmt::format("{},{:.1f},{},{:.3f},{:.3f},{}\n", list == &_samples ? "every 10 s" : "loop end",
                                       s.seconds, s.loop, s.rssMiB, s.heapMiB, s.files);
        }
        if (_loops < 2) {
            std::fprintf(stderr, "soak: only %d loop%s: nothing to compare with the first\n", _loops, _loops == 1 ? "" : "s");
            return 1;
        }
        double peakRss = 0, peakHeap = 0;
        int peakFiles = 0;
        for (const struct Sample& s : _loopEnds) {
            peakRss = std::max(peakRss, s.rssMiB);
            peakHeap = std::max(peakHeap, s.heapMiB);
            peakFiles = std::max(peakFiles, s.files);
        }
        for (const struct Sample& s : _samples)
            if (s.loop >= 1) peakFiles = std::max(peakFiles, s.files);
        // Under a sanitizer the resident size holds its quarantine; the live heap is what the game keeps.
        const bool heapOnly = HeapMiB() > 0;
        const double growth = heapOnly ? peakHeap - _baseline.heapMiB : peakRss - _baseline.rssMiB;
        std::printf("soak: %d loops in %.0f s; at the loops' ends after the first %s grew by %.2f MiB (to %.2f), "
                    "open files %d -> %d; "
                    "every run ended at frame %lld with run time %.9g and hash %016llx\n",
                    _loops, Elapsed(), heapOnly ? "the live heap" : "resident memory", growth,
                    heapOnly ? peakHeap : peakRss, _baseline.files, peakFiles, static_cast<long long>(_first.frame),
                    _first.runTime, static_cast<unsigned long long>(_first.hash));
        int rc = 0;
        if (growth > kAllowedGrowthMiB) {
            std::fprintf(stderr, "soak: memory grew by %.2f MiB after the first loop (at most %.0f allowed)\n", growth,
                         kAllowedGrowthMiB);
            rc = 1;
        }
        if (peakFiles > _baseline.files) {
            std::fprintf(stderr, "soak: open files grew from %d to %d\n", _baseline.files, peakFiles);
            rc = 1;
        }
        return rc;
    }

    AppSession& _session;
    Engine& _engine;
    const ReplayFile& _run;
    Options _options;
    Clock::time_point _start;
    double _nextSample = 0;
    std::vector<struct Sample> _samples;
    std::vector<struct Sample> _loopEnds;
    struct Sample _baseline;
    int _loops = 0;
    Ref<Main> _game;
    int64_t _restartFrame = 0;  // the last frame of the game before this one
    RunEnding _ending, _first;
};

}  // namespace

int main(int argc, char** argv) {
    Options options;
    std::string error;
    if (!ParseOptions(argc, argv, options, error)) {
        std::fprintf(stderr, "soak: %s\n%s", error.c_str(), kUsage);
        return 2;
    }
    const std::optional<ReplayFile> run = ReplayFile::Load(options.run, error);
    if (!run) {
        std::fprintf(stderr, "soak: %s\n", error.c_str());
        return 2;
    }
    fs::path settings = options.settingsDir;
    bool ownSettings = false;
    if (settings.empty()) {
        settings = fs::temp_directory_path() / fmt::format("hingeknight-soak-{}", ::getpid());
        ownSettings = true;
    }
    AppOptions app;
    app.headless = true;
    app.settingsDir = settings.string();
    app.assetsDir = options.assetsDir;
    GameHooks hooks;
    hooks.registerTypes = RegisterGameTypes;
    hooks.report = AddRunReport;
    int rc = 1;
    {
        AppSession session;
        if (!session.Start(app, hooks, error) || !session.LoadFirstScene(error)) {
            std::fprintf(stderr, "soak: %s\n", error.c_str());
        } else {
            Log::SetMinimumLevel(LogLevel::Warning);  // the game's own chatter, thousands of times over
            rc = Soak(session, *run, options).Play();
        }
    }
    if (ownSettings) {
        std::error_code ec;
        fs::remove_all(settings, ec);
    }
    return rc;
}
