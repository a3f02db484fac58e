// Frames of the real game on the first level, knight walking, at 1920 x 1080 with the software
// renderer (the worst case: a machine without a GPU).
//
// BM_GameFrame: "fast" 1 is the software fast path, 0 draws everything through SDL as is (the
// old path), side by side in one run; "draw" 0 skips the drawing, as headless runs do;
// "thousandths" 1 shows the timer's thousandths, so the HUD's text changes every frame.
// BM_LevelCopies: the level copied side by side `copies` times; the view holds the same, so
// the frame should cost about the same.
// BM_StageCrossing: each stage crossed by its committed replay with its own sword form, every
// frame drawn, fast path, three times over: what the third crossing's frames cost and allocate
// ("allocating_frames": frames whose own code allocated, SDL's apart; "drawn_share": how much of
// the picture a frame drew, on average, what had not changed being kept).
// BM_FeedbackStorm: on the first level, an actor beside the knight drops 1,000 coins a second
// from its drop table (the pool's), and each is collected half a second later, which throws its
// "+$5" floating text at the end of its collect animation: 1,000 drops and 1,000 texts a second
// for 10 s (the coins begin that long before), every frame drawn. Frames
// and allocations (the drops' and collections' with the frame's) are counted after the first
// second; "feedback_ms" is the drops and collections themselves (the calls into the game, the
// bench's bookkeeping of which coin is due left out), the rest of the frame is the game's usual
// logic, physics and drawing.
// BM_CombatCrowd: the side cave with 50 beetles from the pool all chasing the knight (their
// attacks held off) and 200 pooled globs in flight, a lost one replaced by a new launch each
// frame; drawing off, as headless: the frame is the game's logic and physics. Counted after the
// first second. "crowd" 0 is the same cave with the knight alone, for the difference.
// BM_StartToFirstFrame: the session's start, the first scene and its first frame; "warm" 1
// with the rasterised pictures cached on disk by an earlier run, 0 with an empty cache.
// BM_PacedFrame: BM_GameFrame's walk as a player's window runs it: a window (on the video
// driver SDL_VIDEODRIVER names: offscreen here, x11 under a virtual display), 1920 x 1080,
// frames presented and paced to 60 Hz, so each frame starts with the caches gone cold.
// "cpu_median_ms" is the main thread's work per frame, the sleep left out. "retained" 0 draws
// every frame whole, as before only what changed was drawn and sent to the window.
// BM_WindowedStart: launch to the first frame presented in a window, timed in the process from
// before the session starts; "warm" as for BM_StartToFirstFrame.
// BM_HeadlessReplay: the game executable plays the committed full run headless, start to exit,
// in a fresh settings folder with the cache an earlier start left: how many times real time,
// and its peak memory.
// BM_WindowedMemory: the game executable in a window plays 60 s of the full run at real time,
// started before in the same settings folder (a returning player); its resident memory at the end.
// Counters: median frame time (wall clock, and the frame thread's CPU time, which leaves out
// what other processes ran on its core), and heap allocations per frame (operator new and
// SDL's malloc).
//
// Sections: counting allocations; the game's set-ups and the frame counter; the benchmarks.

#include "game/characters/base_enemy_actor.h"
#include "game/characters/base_enemy_controller.h"
#include "game/combat/base_projectile.h"
#include "game/combat/base_projectile_launcher.h"
#include "game/entities/base_actor.h"
#include "game/entities/drop_table.h"
#include "game/entities/entity_pool.h"
#include "game/flow/stage_manager.h"
#include "game/flow/main.h"
#include "game/characters/text_doober_manager.h"
#include "game/items/base_collectable.h"
#include "game/items/money_item.h"
#include "game/player/player_actor.h"
#include "platform/data/template.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/layers.h"
#include "platform/physics/rigid_body.h"
#include "game/player/player_controller.h"
#include "platform/input/replay_file.h"
#include "platform/core/engine.h"
#include "platform/data/asset_library.h"
#include "platform/data/object_dump.h"
#include "platform/input/input_service.h"
#include "platform/render/render_service.h"
#include "platform/render/sprite_renderer.h"
#include "game/game_types.h"
#include "platform/app/app_session.h"
#include "support/headless_game.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <SDL.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cerrno>
#include <cmath>
#include <ctime>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <new>
#include <thread>
#include <vector>

// ---------------------------------------------------------------------------------------------
// Counting allocations

void TraceAlloc();
namespace {

std::atomic<long> g_allocations{0};
std::atomic<long> g_sdlAllocations{0};  // of those, SDL's
// The frame's own thread is counted above; the audio thread (SDL_mixer copies each channel's
// buffer for its gain effect) apart, as it follows the sound played, not the frames.
std::atomic<long> g_otherThreadAllocations{0};
thread_local bool t_frameThread = false;

void Count(bool sdl) {
    if (!t_frameThread) {
        ++g_otherThreadAllocations;
        return;
    }
    ++g_allocations;
    if (sdl) ++g_sdlAllocations;
}

SDL_malloc_func g_malloc;
SDL_calloc_func g_calloc;
SDL_realloc_func g_realloc;
SDL_free_func g_free;

void* CountedMalloc(size_t n) {
    TraceAlloc();
    Count(true);
    return g_malloc(n);
}
void* CountedCalloc(size_t n, size_t size) {
    TraceAlloc();
    Count(true);
    return g_calloc(n, size);
}
void* CountedRealloc(void* p, size_t n) {
    TraceAlloc();
    Count(true);
    return g_realloc(p, n);
}

// Before anything in SDL allocates.
const bool g_sdlCounted = [] {
    SDL_GetOriginalMemoryFunctions(&g_malloc, &g_calloc, &g_realloc, &g_free);
    return SDL_SetMemoryFunctions(CountedMalloc, CountedCalloc, CountedRealloc, g_free) == 0;
}();

}  // namespace

#include <execinfo.h>
bool g_traceAllocs = false;
// HK_TRACE_ALLOCS=1: a backtrace of every allocation on the frame thread while frames are timed.
void TraceAlloc() {
    if (!g_traceAllocs || !t_frameThread) return;
    g_traceAllocs = false;
    void* frames[40];
    int n = backtrace(frames, 40);
    fprintf(stderr, "=== alloc\n");
    backtrace_symbols_fd(frames, n, 2);
    g_traceAllocs = true;
}
void* operator new(size_t n) {
    Count(false);
    TraceAlloc();
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](size_t n) { return operator new(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }

namespace {

using namespace hk;

// ---------------------------------------------------------------------------------------------
// The game's set-ups and the frame counter

// The title for a while, a key, and the run under way.
void PressStart(AppSession& session) {
    Engine& engine = session.engine();
    engine.RunFrames(72);
    session.input().Inject(InputEvent::KeyDown(KeyCode::Space));
    engine.RunFrame();
    session.input().Inject(InputEvent::KeyUp(KeyCode::Space));
    engine.RunFrames(60);
}

// Title, a key, then walking with the camera moving along.
bool StartWalking(AppSession& session, std::string& error) {
    if (!test::StartHeadlessGame(session, error)) return false;
    PressStart(session);
    return true;
}

// Copies every stage of the level `copies - 1` more times to the right of the first.
void CopyLevel(AppSession& session, int copies) {
    if (copies <= 1 || !StageManager::Instance) return;
    Transform& stages = StageManager::Instance->transform();
    std::vector<SpriteRenderer*> sprites;
    stages.gameObject().GetComponentsInChildren(sprites);
    float lo = 1e9f, hi = -1e9f;
    for (SpriteRenderer* s : sprites) {
        lo = std::min(lo, s->transform().position().x);
        hi = std::max(hi, s->transform().position().x);
    }
    std::vector<std::string> dumps;
    for (Transform* stage : stages.children()) dumps.push_back(DumpObject(stage->gameObject()));
    Engine& engine = session.engine();
    for (int k = 1; k < copies; ++k) {
        GameObject* root = engine.CreateObject("Level copy");
        root->transform().SetPosition(stages.position() + Vec3((hi - lo + 10) * static_cast<float>(k), 0, 0));
        std::string error;
        for (const std::string& dump : dumps) session.assets().InstantiateText(dump, "copy", engine, &root->transform(), error);
    }
}

// Frame times and allocations counted on the frame thread while `frame` runs.
class FrameCounts {
public:
    explicit FrameCounts(size_t frames) {
        _times.reserve(frames);
        _cpuTimes.reserve(frames);
        _otherBefore = g_otherThreadAllocations.load();
        t_frameThread = true;
        _trace = getenv("HK_TRACE_ALLOCS") != nullptr;
    }
    void Frame(Engine& engine) {
        Frame([&] { engine.RunFrame(); });
    }
    /// One frame's work, `frame` running it; returns its heap allocations, SDL's left out.
    template <class F>
    long Frame(F&& frame) {
        const long before = g_allocations.load(), sdlBefore = g_sdlAllocations.load();
        g_traceAllocs = _trace;  // the counted frames only, not the warm-up between them
        const double cpuStart = ThreadCpuMs();
        const auto start = std::chrono::steady_clock::now();
        frame();
        _times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        _cpuTimes.push_back(ThreadCpuMs() - cpuStart);
        g_traceAllocs = false;
        const long made = g_allocations.load() - before, sdl = g_sdlAllocations.load() - sdlBefore;
        _allocations += made;
        _sdl += sdl;
        return made - sdl;
    }
    void Report(benchmark::State& state) {
        g_traceAllocs = false;
        t_frameThread = false;
        const long other = g_otherThreadAllocations.load() - _otherBefore;
        std::sort(_times.begin(), _times.end());
        const auto at = [this](double share) {
            return _times.empty() ? 0 : _times[std::min(_times.size() - 1, static_cast<size_t>(share * static_cast<double>(_times.size())))];
        };
        state.counters["median_ms"] = at(0.5);
        std::sort(_cpuTimes.begin(), _cpuTimes.end());
        state.counters["cpu_median_ms"] = _cpuTimes.empty() ? 0 : _cpuTimes[_cpuTimes.size() / 2];
        const auto frames = static_cast<double>(std::max<size_t>(_times.size(), 1));
        state.counters["allocs_per_frame"] = static_cast<double>(_allocations) / frames;
        state.counters["sdl_allocs_per_frame"] = static_cast<double>(_sdl) / frames;
        state.counters["audio_thread_allocs_per_frame"] = static_cast<double>(other) / frames;
        if (_times.size() > 300) {
            state.counters["p90_ms"] = at(0.9);
            state.counters["frames"] = frames;
        }
    }

private:
    // The frame thread's own time: on a busy machine, without the time others ran on its core.
    static double ThreadCpuMs() {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
    }
    std::vector<double> _times, _cpuTimes;
    long _allocations = 0, _sdl = 0, _otherBefore = 0;
    bool _trace = false;
};

void RunFrames(benchmark::State& state, Engine& engine) {
    FrameCounts counts(static_cast<size_t>(state.max_iterations));
    for (auto _ : state) counts.Frame(engine);
    counts.Report(state);
}

// ---------------------------------------------------------------------------------------------
// The benchmarks

void BM_GameFrame(benchmark::State& state) {
    AppSession session;
    std::string error;
    if (!StartWalking(session, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    Engine& engine = session.engine();
    session.render().SetFastSoftwarePath(state.range(0) != 0);
    session.render().SetDrawOnlyScreenshots(state.range(1) == 0);
    session.input().Inject(InputEvent::KeyDown(KeyCode::D));
    if (state.range(2) != 0 && Main::Instance) Main::Instance->_showMilliseconds = true;
    engine.RunFrames(240);  // walk cycles: every animation frame's pre-scaled copy is made
    // HK_BENCH_SCREENSHOT=FILE.png: the picture of the last timed frame, to see what is measured.
    if (const char* shot = getenv("HK_BENCH_SCREENSHOT"))
        session.render().screenshots().Request(engine.clock().frameCount + state.max_iterations, shot);
    RunFrames(state, engine);
}
BENCHMARK(BM_GameFrame)
    ->ArgsProduct({{1, 0}, {1, 0}, {0}})
    ->Args({1, 1, 1})
    ->ArgNames({"fast", "draw", "thousandths"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(300);

// Where stage `index` starts, from the level map the level data is made from.
std::optional<Vec3> StageStart(int index) {
    std::ifstream in(std::filesystem::path(HK_ASSET_ROOT) / "maps/level.tmj");
    const nlohmann::json map = nlohmann::json::parse(in, nullptr, false);
    if (map.is_discarded()) return std::nullopt;
    float originX = 0, topY = 0;
    for (const auto& p : map.value("properties", nlohmann::json::array())) {
        if (p["name"] == "originX") originX = p["value"].get<float>();
        if (p["name"] == "topY") topY = p["value"].get<float>();
    }
    const float px = map["tilewidth"].get<float>();
    for (const auto& layer : map["layers"]) {
        if (layer["type"] != "objectgroup") continue;
        for (const auto& o : layer["objects"]) {
            const std::string kind = o.value("class", o.value("type", ""));
            const float x = originX + o["x"].get<float>() / px;
            if (kind == "Spawn" && index == 0) return Vec3{x, topY - o["y"].get<float>() / px + 0.05f, 0};
            if (kind != "Stage" || index == 0) continue;
            for (const auto& p : o.value("properties", nlohmann::json::array()))
                if (p["name"] == "index" && p["value"].get<int>() == index) return Vec3{x + 1, 0.05f, 0};
        }
    }
    return std::nullopt;
}

void BM_StageCrossing(benchmark::State& state) {
    const int stage = static_cast<int>(state.range(0));
    std::string error;
    const std::filesystem::path path =
        std::filesystem::path(HK_REPLAY_DIR) / ("stage" + std::to_string(stage) + "_form" + std::to_string(stage) + ".txt");
    std::optional<ReplayFile> replay = ReplayFile::Load(path, error);
    const std::optional<Vec3> start = StageStart(stage);
    if (!replay || !start) {
        state.SkipWithError(replay ? "no such stage in the level map" : error.c_str());
        return;
    }
    StageManager::s_resetStage = stage;
    AppSession session;
    const bool started = test::StartHeadlessGame(session, error);
    StageManager::s_resetStage = 0;
    if (!started) {
        state.SkipWithError(error.c_str());
        return;
    }
    Engine& engine = session.engine();
    engine.RunFrames(72);
    session.input().Inject(InputEvent::KeyDown(KeyCode::Space));
    engine.RunFrame();
    session.input().Inject(InputEvent::KeyUp(KeyCode::Space));
    engine.RunFrames(30);
    if (!PlayerController::Instance) {
        state.SkipWithError("no knight");
        return;
    }
    session.render().SetDrawOnlyScreenshots(false);
    const int64_t frames = replay->lastFrame();
    // Crossed three times, from the stage's start each time; the third is counted: by then every
    // picture, glyph and contact pair the crossing meets has been met, so it should allocate nothing.
    constexpr int kCrossings = 3;
    FrameCounts counts(static_cast<size_t>(frames));
    long allocatingFrames = 0;
    double drawnShare = 0;
    for (auto _ : state)
        for (int crossing = 0; crossing < kCrossings; ++crossing) {
            if (crossing > 0) replay = ReplayFile::Load(path, error);
            PlayerController::Instance->TeleportPlayer(*start);
            engine.RunFrames(30);
            session.input().PlayReplay(std::move(*replay));
            if (crossing < kCrossings - 1) {
                engine.RunFrames(static_cast<int>(frames));
                continue;
            }
            if (const char* shot = getenv("HK_BENCH_SCREENSHOT"))
                session.render().screenshots().Request(engine.clock().frameCount + frames / 2, shot);
            for (int64_t i = 0; i < frames; ++i) {
                if (counts.Frame([&] { engine.RunFrame(); }) > 0) ++allocatingFrames;
                drawnShare += session.render().drawnShare();
            }
        }
    counts.Report(state);
    state.counters["allocating_frames"] = static_cast<double>(allocatingFrames);
    state.counters["drawn_share"] = drawnShare / static_cast<double>(std::max<int64_t>(frames, 1));
}
BENCHMARK(BM_StageCrossing)->DenseRange(0, 4)->ArgName("stage")->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_LevelCopies(benchmark::State& state) {
    AppSession session;
    std::string error;
    if (!StartWalking(session, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    CopyLevel(session, static_cast<int>(state.range(0)));
    Engine& engine = session.engine();
    session.render().SetDrawOnlyScreenshots(false);
    session.input().Inject(InputEvent::KeyDown(KeyCode::D));
    engine.RunFrames(120);
    RunFrames(state, engine);
    state.counters["renderers"] = static_cast<double>(session.render().drawList().rendererCount());
}

void BM_FeedbackStorm(benchmark::State& state) {
    AppSession session;
    std::string error;
    if (!StartWalking(session, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    Engine& engine = session.engine();
    const TemplateRef coin = session.assets().LoadTemplate("templates/coin.json", error);
    if (!coin || !PlayerController::Instance) {
        state.SkipWithError(coin ? "no knight" : error.c_str());
        return;
    }
    // The dropper stands a little ahead of the knight and above the ground, out of its reach.
    GameObject* dropper = engine.CreateObject("Dropper");
    dropper->SetActive(false);
    const Vec3 knight = PlayerController::Instance->_playerActor->transform().position();
    dropper->transform().SetPosition(knight + Vec3(4, 1.5f, 0));
    dropper->AddComponent<RigidBody>()->SetBodyType(BodyType::Kinematic);
    dropper->AddComponent<BoxCollider>();
    auto* actor = dropper->AddComponent<BaseActor>();
    auto table = std::make_shared<DropTable>();
    table->_drops = {{coin, 1.0f}};
    actor->_dropTable = AssetRef<DropTable>(table);
    dropper->SetActive(true);
    session.render().SetDrawOnlyScreenshots(false);

    constexpr int kPerSecond = 1000, kFrames = 600, kWarmUp = 60, kCollectAfter = 30;
    // The first texts come with the first coins' collections: the coins fall for this long before
    // the storm's 10 s, so that both run at their rate all through them.
    const int lead = kCollectAfter + static_cast<int>(std::ceil(BaseCollectable::COLLECT_TIME * 60));
    std::vector<int> born;  // the frame (from the lead's start) each pooled coin was dropped at, -1 while not waiting
    born.reserve(8192);
    std::vector<MoneyItem*> due;  // this frame's coins to collect
    due.reserve(8192);
    std::vector<double> feedbackMs;
    feedbackMs.reserve(kFrames);
    FrameCounts counts(kFrames - kWarmUp);
    long lastAllocatingFrame = -1, allocatingFrames = 0;
    for (auto _ : state) {
        for (int frame = -lead; frame < kFrames; ++frame) {
            // The drops and collections are the frame's game logic, as an actor's update would
            // run them: their allocations count with the frame's.
            // Timed: the game's own calls, not the bookkeeping that stands in for the knight
            // touching each coin (a walk of every coin made, its state looked at).
            const auto feedback = [&] {
                using Clock = std::chrono::steady_clock;
                auto start = Clock::now();
                const int drops = (frame + 1) * kPerSecond / 60 - frame * kPerSecond / 60;
                for (int i = 0; i < drops; ++i) actor->HandleDrops();
                Clock::duration spent = Clock::now() - start;
                due.clear();
                const std::vector<Ref<BaseEntity>>& made = EntityPool::_entityMapping[coin];
                if (born.size() < made.size()) born.resize(made.size(), -1);
                for (size_t i = 0; i < made.size(); ++i) {
                    auto* m = static_cast<MoneyItem*>(made[i].get());
                    // Dead or on its way (a collected coin is seen so for its whole animation):
                    // when the pool hands it out again, its wait starts afresh.
                    if (!m || !m->_isAlive() || m->_collected) born[i] = -1;
                    else if (born[i] < 0) born[i] = frame + lead;
                    else if (frame + lead - born[i] >= kCollectAfter) due.push_back(m);
                }
                start = Clock::now();
                for (MoneyItem* m : due) m->Collect();
                spent += Clock::now() - start;
                return std::chrono::duration<double, std::milli>(spent).count();
            };
            if (frame < kWarmUp) {
                feedback();
                engine.RunFrame();
                continue;
            }
            double ms = 0;
            if (counts.Frame([&] {
                    ms = feedback();
                    engine.RunFrame();
                }) > 0) {
                lastAllocatingFrame = frame;
                ++allocatingFrames;
            }
            feedbackMs.push_back(ms);
        }
    }
    counts.Report(state);
    std::sort(feedbackMs.begin(), feedbackMs.end());
    state.counters["feedback_ms"] = feedbackMs.empty() ? 0 : feedbackMs[feedbackMs.size() / 2];
    // The pools grow until as many coins and texts are out as ever at once (a text lives about
    // 1.3 s after its coin's 0.5 s): the frames whose own code still allocated (SDL's apart,
    // SDL_mixer's per sound played), and the last of them.
    state.counters["allocating_frames"] = static_cast<double>(allocatingFrames);
    state.counters["last_allocating_s"] = static_cast<double>(lastAllocatingFrame + 1) / 60.0;
    state.counters["coins_pooled"] = static_cast<double>(EntityPool::Count(coin));
    if (TextDooberManager* texts = TextDooberManager::Instance.get())
        state.counters["texts_pooled"] = static_cast<double>(EntityPool::Count(texts->_dooberPrefab));
}
BENCHMARK(BM_FeedbackStorm)->Unit(benchmark::kMillisecond)->Iterations(1);

// A session as the game starts it for a player: a window, sound, real frame times, pacing;
// with `settingsDir`, the settings a returning player's earlier start left there.
bool StartWindowedGame(AppSession& session, std::string& error, const std::filesystem::path& settingsDir = {}) {
    AppOptions options;
    options.inMemorySettings = settingsDir.empty();
    options.settingsDir = settingsDir.string();
    options.assetsDir = HK_ASSET_ROOT;
    GameHooks hooks;
    hooks.registerTypes = RegisterGameTypes;
    return session.Start(options, hooks, error) && session.LoadFirstScene(error);
}

void BM_PacedFrame(benchmark::State& state) {
    if (const std::string reason = NoDisplayReason(); !reason.empty()) {
        state.SkipWithError(reason.c_str());
        return;
    }
    AppSession session;
    std::string error;
    if (!StartWindowedGame(session, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    // The size the game measures its frames at, whatever the desktop the window was fitted to.
    SDL_SetWindowSize(session.render().display().sdlWindow(), 1920, 1080);
    session.render().SetRetainedFrames(state.range(0) != 0);
    Engine& engine = session.engine();
    PressStart(session);
    session.input().Inject(InputEvent::KeyDown(KeyCode::D));
    engine.RunFrames(240);
    const int64_t drawn = session.render().framesDrawn();
    RunFrames(state, engine);
    const Vec2 size = session.render().display().outputSize();
    state.counters["width"] = size.x;
    state.counters["height"] = size.y;
    state.counters["drawn"] = static_cast<double>(session.render().framesDrawn() - drawn);
    state.counters["paced"] = session.render().display().pacer().pacing() ? 1 : 0;
}
BENCHMARK(BM_PacedFrame)->Arg(1)->Arg(0)->ArgName("retained")->Unit(benchmark::kMillisecond)->Iterations(300);


struct ChildRun {
    double seconds = 0;
    double cpuSeconds = 0;   // user and system time of the child's threads: what load leaves alone
    double peakMiB = 0;      // the child's peak resident memory, as its own process last showed it
    double residentMiB = 0;  // its resident memory when last looked at, just before it ended
    int status = -1;
};

// A line of the child's /proc status in MiB ("VmRSS:" now, "VmHWM:" its peak), 0 when gone.
double StatusMiB(pid_t pid, const std::string& field) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind(field, 0) == 0) return std::stod(line.substr(field.size())) / 1024.0;
    return 0;
}

// Runs the game executable with `args`.
ChildRun RunGame(const std::vector<std::string>& args) {
    std::vector<char*> argv{const_cast<char*>(HK_GAME_EXE)};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ChildRun run;
    // A pipe closed by the child's exec: its memory is the game's from then on, before it the
    // forked copy of this process's.
    int execed[2];
    if (pipe2(execed, O_CLOEXEC) != 0) return run;
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        freopen("/dev/null", "w", stdout);
        freopen("/dev/null", "w", stderr);
        execv(HK_GAME_EXE, argv.data());
        _exit(127);
    }
    close(execed[1]);
    if (pid > 0) {
        char byte;
        while (read(execed[0], &byte, 1) < 0 && errno == EINTR) {
        }
    }
    close(execed[0]);
    if (pid < 0) return run;
    rusage usage{};
    // Waits in steps of 2 ms (the end is timed to within them), looking at the peak each step and
    // at memory every 100 ms. The peak is the game's own (VmHWM, from its exec on): the kernel's
    // ru_maxrss also keeps what the forked copy of this process held, which after the other
    // cases is several times the game's.
    for (int step = 0;; ++step) {
        const pid_t done = wait4(pid, &run.status, WNOHANG, &usage);
        if (done == pid || done < 0) break;
        if (step % 50 == 0)
            if (const double now = StatusMiB(pid, "VmRSS:"); now > 0) run.residentMiB = now;
        run.peakMiB = std::max(run.peakMiB, StatusMiB(pid, "VmHWM:"));
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const auto secs = [](timeval t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6; };
    run.cpuSeconds = secs(usage.ru_utime) + secs(usage.ru_stime);
    return run;
}

void BM_HeadlessReplay(benchmark::State& state) {
    const std::filesystem::path replay = std::filesystem::path(HK_REPLAY_DIR) / "full_run.txt";
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("hk_bench_replay_" + std::to_string(getpid()));
    // A cache folder of its own, filled by an untimed first start, as a returning player's: the
    // user's own is shared with every other run of any build, so whether its level check stamp
    // is fresh would depend on what ran last.
    const std::filesystem::path cache = dir.string() + "_cache";
    std::filesystem::remove_all(cache);
    setenv("XDG_CACHE_HOME", cache.c_str(), 1);
    RunGame({"--headless", "--frames", "2", "--settings-dir", (cache / "settings").string()});
    std::vector<double> seconds, cpu, peaks;
    double gameTime = 0;
    for (auto _ : state) {
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        const ChildRun run = RunGame({"--headless", "--replay", replay.string(), "--settings-dir", dir.string(),
                                      "--report", (dir / "report.json").string()});
        if (run.status != 0) {
            state.SkipWithError("the replay did not run to its end");
            break;
        }
        std::ifstream in(dir / "report.json");
        gameTime = nlohmann::json::parse(in, nullptr, false).value("gameTime", 0.0);
        seconds.push_back(run.seconds);
        cpu.push_back(run.cpuSeconds);
        peaks.push_back(run.peakMiB);
    }
    std::filesystem::remove_all(dir);
    std::filesystem::remove_all(cache);
    unsetenv("XDG_CACHE_HOME");
    std::sort(seconds.begin(), seconds.end());
    std::sort(cpu.begin(), cpu.end());
    std::sort(peaks.begin(), peaks.end());
    if (seconds.empty()) return;
    const double median = seconds[seconds.size() / 2];
    state.counters["median_s"] = median;
    state.counters["times_real_time"] = median > 0 ? gameTime / median : 0;
    state.counters["cpu_median_s"] = cpu[cpu.size() / 2];
    state.counters["peak_MiB"] = peaks[peaks.size() / 2];
}
BENCHMARK(BM_HeadlessReplay)->Unit(benchmark::kMillisecond)->Iterations(7);

void BM_WindowedMemory(benchmark::State& state) {
    if (const std::string reason = NoDisplayReason(); !reason.empty()) {
        state.SkipWithError(reason.c_str());
        return;
    }
    const std::filesystem::path replay = std::filesystem::path(HK_REPLAY_DIR) / "full_run.txt";
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("hk_bench_window_" + std::to_string(getpid()));
    for (auto _ : state) {
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        // A returning player: a first short start leaves its settings (and the picture cache).
        RunGame({"--frames", "10", "--settings-dir", dir.string()});
        const ChildRun run = RunGame({"--replay", replay.string(), "--frames", "3600", "--settings-dir", dir.string()});
        if (run.status != 0) {
            state.SkipWithError("the windowed run failed");
            break;
        }
        state.counters["resident_MiB"] = run.residentMiB;
        state.counters["peak_MiB"] = run.peakMiB;
        state.counters["seconds"] = run.seconds;
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_WindowedMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_CombatCrowd(benchmark::State& state) {
    AppSession session;
    std::string error;
    if (!StartWalking(session, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    Engine& engine = session.engine();
    session.input().Inject(InputEvent::KeyUp(KeyCode::D));
    Main::Instance->TransitionToScene("scenes/side_cave.json", 0);
    for (int i = 0; i < 300 && (Main::Instance->_isLoading() || Main::Instance->loadedSceneIndex() != 2); ++i)
        engine.RunFrame();
    engine.RunFrames(60);
    const TemplateRef beetle = session.assets().LoadTemplate("templates/enemy_charger.json", error);
    const TemplateRef glob = session.assets().LoadTemplate("templates/enemy_spit.json", error);
    PlayerActor* knight = PlayerController::Instance ? PlayerController::Instance->_playerActor.get() : nullptr;
    if (!beetle || !glob || !knight) {
        state.SkipWithError(knight ? error.c_str() : "no knight");
        return;
    }
    PlayerController::Instance->TeleportPlayer({200, 0.05f, 0});
    const bool crowd = state.range(0) != 0;
    const int kEnemies = crowd ? 50 : 0, kShots = crowd ? 200 : 0;
    constexpr int kFrames = 600, kWarmUp = 60;
    std::vector<BaseEnemyController*> hunters;
    for (int i = 0; i < kEnemies; ++i) {
        const float x = i < 25 ? 152.0f + static_cast<float>(i) : 196.0f + static_cast<float>(i - 25) * 1.4f;
        BaseEntity* e = EntityPool::Spawn(beetle, {x, 0.05f, 0}, Quat(1, 0, 0, 0), nullptr);
        auto* ai = e ? e->gameObject().GetComponent<BaseEnemyController>() : nullptr;
        if (!ai) continue;
        ai->_sqrMaxDetectionRange = 1e6f;  // the whole cave
        ai->_attackDelayTimer = 1e6f;      // chasing, never striking
        ai->SetState(BaseEnemyController::EnemyState::Chase);
        hunters.push_back(ai);
    }
    GameObject* gun = engine.CreateObject("Crowd launcher");
    auto* launcher = gun->AddComponent<BaseProjectileLauncher>();
    launcher->_projectilePrefab = glob;
    gun->SetLayer(Layers::NameToLayer("EnemyWeapon"));
    FrameCounts counts(kFrames - kWarmUp);
    for (auto _ : state) {
        for (int frame = 0; frame < kFrames; ++frame) {
            knight->_invulTimer = 100;  // the shots fly through it
            int flying = 0;
            for (const Ref<BaseEntity>& p : EntityPool::_entityMapping[glob]) flying += p && p->_isAlive();
            for (; flying < kShots; ++flying) {
                const float a = Random::Range(0.0f, 6.2832f);
                const Vec3 from{Random::Range(152.0f, 232.0f), Random::Range(0.5f, 7.0f), 0};
                launcher->LaunchProjectile(glob, Vec3(std::cos(a), std::sin(a), 0) * 3.0f, from, true);
            }
            if (frame < kWarmUp) {
                engine.RunFrame();
                continue;
            }
            counts.Frame(engine);
        }
    }
    counts.Report(state);
    int chasing = 0;
    for (BaseEnemyController* ai : hunters) chasing += ai->_state == BaseEnemyController::EnemyState::Chase;
    state.counters["enemies_chasing"] = chasing;
    state.counters["shots_pooled"] = static_cast<double>(EntityPool::Count(glob));
}
BENCHMARK(BM_CombatCrowd)->Arg(0)->Arg(1)->ArgName("crowd")->Unit(benchmark::kMillisecond)->Iterations(1);

// Times `start` (the session's start to its first frame shown) from before the session
// starts; the teardown is not timed. Each run gets an empty cache folder, or ("warm" 1) the one
// an untimed first start filled; `start` gets the folder for its settings.
template <class Start>
void TimeStarts(benchmark::State& state, Start&& start) {
    const std::filesystem::path root = std::filesystem::temp_directory_path() / ("hk_bench_cache_" + std::to_string(getpid()));
    const bool warm = state.range(0) != 0;
    int run = 0;
    std::vector<double> times;
    for (auto _ : state) {
        state.PauseTiming();
        const std::filesystem::path dir = root / (warm ? std::string("warm") : "cold" + std::to_string(run++));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        setenv("XDG_CACHE_HOME", dir.c_str(), 1);
        std::string error;
        if (warm) {
            AppSession first;
            start(first, dir / "settings", error);
        }
        state.ResumeTiming();
        const auto begin = std::chrono::steady_clock::now();
        {
            AppSession session;
            if (!start(session, dir / "settings", error)) {
                state.SkipWithError(error.c_str());
                break;
            }
            times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count());
            state.PauseTiming();
        }
        state.ResumeTiming();
    }
    std::filesystem::remove_all(root);
    unsetenv("XDG_CACHE_HOME");
    std::sort(times.begin(), times.end());
    state.counters["median_ms"] = times.empty() ? 0 : times[times.size() / 2];
}

void BM_StartToFirstFrame(benchmark::State& state) {
    TimeStarts(state, [](AppSession& session, const std::filesystem::path&, std::string& error) {
        if (!test::StartHeadlessGame(session, error)) return false;
        session.engine().RunFrame();
        return true;
    });
}
BENCHMARK(BM_StartToFirstFrame)->Arg(0)->Arg(1)->ArgName("warm")->Unit(benchmark::kMillisecond)->Iterations(7);

// Warm: a player's second start, with the pictures cached and the settings kept.
void BM_WindowedStart(benchmark::State& state) {
    if (const std::string reason = NoDisplayReason(); !reason.empty()) {
        state.SkipWithError(reason.c_str());
        return;
    }
    TimeStarts(state, [](AppSession& session, const std::filesystem::path& settings, std::string& error) {
        if (!StartWindowedGame(session, error, settings)) return false;
        // Frames until one is presented (the first one is, unless the window is not shown yet).
        const int64_t before = session.render().framesDrawn();
        for (int i = 0; i < 10 && session.render().framesDrawn() == before; ++i) session.engine().RunFrame();
        return true;
    });
}
BENCHMARK(BM_WindowedStart)->Arg(0)->Arg(1)->ArgName("warm")->Unit(benchmark::kMillisecond)->Iterations(5);

BENCHMARK(BM_LevelCopies)->Arg(1)->Arg(8)->ArgName("copies")->Unit(benchmark::kMillisecond)->Iterations(300);

}  // namespace

// A frame while paused, once the pause panel has come to rest: the same draw calls as the
// frame before, so nothing is drawn (compare BM_GameFrame/draw:1).
void BM_PausedFrame(benchmark::State& state) {
    AppSession session;
    std::string error;
    if (!test::StartHeadlessGame(session, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    Engine& engine = session.engine();
    engine.RunFrames(72);
    for (KeyCode key : {KeyCode::Space, KeyCode::Escape}) {
        session.input().Inject(InputEvent::KeyDown(key));
        engine.RunFrame();
        session.input().Inject(InputEvent::KeyUp(key));
        engine.RunFrames(60);
    }
    session.render().SetDrawOnlyScreenshots(false);
    engine.RunFrames(2);
    const int64_t drawn = session.render().framesDrawn();
    for (auto _ : state) engine.RunFrame();
    state.counters["drawn"] = static_cast<double>(session.render().framesDrawn() - drawn);
}
BENCHMARK(BM_PausedFrame)->Unit(benchmark::kMillisecond)->Iterations(300);
