// Frames of the real game on the first level, knight walking, at 1920 x 1080 with the software
// renderer (the worst case: a machine without a GPU).
//
// BM_GameFrame: "fast" 1 is the software fast path, 0 draws everything through SDL as is (the
// old path), side by side in one run; "draw" 0 skips the drawing, as headless runs do;
// "thousandths" 1 shows the timer's thousandths, so the HUD's text changes every frame.
// BM_LevelCopies: the level copied side by side `copies` times; the view holds the same, so
// the frame should cost about the same.
// BM_StageCrossing: each stage crossed by its committed replay with its own sword form, every
// frame drawn, fast path: which stage is the busiest, and what a crossing's frames cost (the
// allocations include what is first seen on the way: pictures coming into view, glyphs).
// BM_FeedbackStorm: on the first level, an actor beside the knight drops 1,000 coins a second
// from its drop table (the pool's), and each is collected half a second later, which throws its
// "+$5" floating text: 1,000 drops and 1,000 texts a second for 10 s, every frame drawn. Frames
// and allocations are counted after the first second; "feedback_ms" is the drops and
// collections themselves, the rest of the frame is the game's usual logic, physics and drawing.
// BM_CombatCrowd: the side cave with 50 beetles from the pool all chasing the knight (their
// attacks held off) and 200 pooled globs in flight, a lost one replaced by a new launch each
// frame; drawing off, as headless: the frame is the game's logic and physics. Counted after the
// first second. "crowd" 0 is the same cave with the knight alone, for the difference.
// BM_StartToFirstFrame: the session's start, the first scene and its first frame; "warm" 1
// with the rasterised pictures cached on disk by an earlier run, 0 with an empty cache.
// Counters: median frame time (wall clock, and the frame thread's CPU time, which leaves out
// what other processes ran on its core), and heap allocations per frame (operator new and
// SDL's malloc).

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
#include "support/headless_game.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <ctime>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <new>
#include <vector>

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

// Title, a key, then walking with the camera moving along.
bool StartWalking(AppSession& session, std::string& error) {
    if (!test::StartHeadlessGame(session, error)) return false;
    Engine& engine = session.engine();
    engine.RunFrames(72);
    session.input().Inject(InputEvent::KeyDown(KeyCode::Space));
    engine.RunFrame();
    session.input().Inject(InputEvent::KeyUp(KeyCode::Space));
    engine.RunFrames(60);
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
        g_traceAllocs = getenv("HK_TRACE_ALLOCS") != nullptr;
    }
    void Frame(Engine& engine) {
        const long before = g_allocations.load(), sdlBefore = g_sdlAllocations.load();
        const double cpuStart = ThreadCpuMs();
        const auto start = std::chrono::steady_clock::now();
        engine.RunFrame();
        _times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        _cpuTimes.push_back(ThreadCpuMs() - cpuStart);
        _allocations += g_allocations.load() - before;
        _sdl += g_sdlAllocations.load() - sdlBefore;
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
};

void RunFrames(benchmark::State& state, Engine& engine) {
    FrameCounts counts(static_cast<size_t>(state.max_iterations));
    for (auto _ : state) counts.Frame(engine);
    counts.Report(state);
}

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
    PlayerController::Instance->TeleportPlayer(*start);
    engine.RunFrames(30);
    session.render().SetDrawOnlyScreenshots(false);
    const int64_t frames = replay->lastFrame();
    session.input().PlayReplay(std::move(*replay));
    if (const char* shot = getenv("HK_BENCH_SCREENSHOT"))
        session.render().screenshots().Request(engine.clock().frameCount + frames / 2, shot);
    FrameCounts counts(static_cast<size_t>(frames));
    for (auto _ : state)
        for (int64_t i = 0; i < frames; ++i) counts.Frame(engine);
    counts.Report(state);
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
    std::vector<int> born;  // the frame each pooled coin was dropped at, -1 while it waits in the pool
    born.reserve(8192);
    std::vector<double> feedbackMs;
    feedbackMs.reserve(kFrames);
    FrameCounts counts(kFrames - kWarmUp);
    for (auto _ : state) {
        for (int frame = 0; frame < kFrames; ++frame) {
            const auto start = std::chrono::steady_clock::now();
            const int drops = (frame + 1) * kPerSecond / 60 - frame * kPerSecond / 60;
            for (int i = 0; i < drops; ++i) actor->HandleDrops();
            const std::vector<Ref<BaseEntity>>& made = EntityPool::_entityMapping[coin];
            if (born.size() < made.size()) born.resize(made.size(), -1);
            for (size_t i = 0; i < made.size(); ++i) {
                auto* m = static_cast<MoneyItem*>(made[i].get());
                if (!m || !m->_isAlive()) born[i] = -1;
                else if (m->_collected) continue;
                else if (born[i] < 0) born[i] = frame;
                else if (frame - born[i] >= kCollectAfter) m->Collect();
            }
            const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            if (frame < kWarmUp) {
                engine.RunFrame();
                continue;
            }
            feedbackMs.push_back(ms);
            counts.Frame(engine);
        }
    }
    counts.Report(state);
    std::sort(feedbackMs.begin(), feedbackMs.end());
    state.counters["feedback_ms"] = feedbackMs.empty() ? 0 : feedbackMs[feedbackMs.size() / 2];
    state.counters["coins_pooled"] = static_cast<double>(EntityPool::Count(coin));
    if (TextDooberManager* texts = TextDooberManager::Instance.get())
        state.counters["texts_pooled"] = static_cast<double>(EntityPool::Count(texts->_dooberPrefab));
}
BENCHMARK(BM_FeedbackStorm)->Unit(benchmark::kMillisecond)->Iterations(1);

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

void BM_StartToFirstFrame(benchmark::State& state) {
    const std::filesystem::path root = std::filesystem::temp_directory_path() / "hk_bench_cache";
    const bool warm = state.range(0) != 0;
    int run = 0;
    std::vector<double> times;
    for (auto _ : state) {
        state.PauseTiming();
        const std::filesystem::path dir = root / (warm ? std::string("warm") : "cold" + std::to_string(run++));
        std::filesystem::remove_all(dir);
        setenv("XDG_CACHE_HOME", dir.c_str(), 1);
        if (warm) {
            AppSession first;
            std::string error;
            test::StartHeadlessGame(first, error);
        }
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        {
            AppSession session;
            std::string error;
            if (!test::StartHeadlessGame(session, error)) {
                state.SkipWithError(error.c_str());
                break;
            }
            session.engine().RunFrame();
            times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
            state.PauseTiming();  // not the teardown
        }
        state.ResumeTiming();
    }
    std::filesystem::remove_all(root);
    unsetenv("XDG_CACHE_HOME");
    std::sort(times.begin(), times.end());
    state.counters["median_ms"] = times.empty() ? 0 : times[times.size() / 2];
}
BENCHMARK(BM_StartToFirstFrame)->Arg(0)->Arg(1)->ArgName("warm")->Unit(benchmark::kMillisecond)->Iterations(7);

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
