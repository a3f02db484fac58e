// Per-frame cost of the engine core: idle behaviours and running tweens.

#include "platform/core/engine.h"
#include "platform/tween/tween_service.h"

#include <benchmark/benchmark.h>

namespace {

using namespace hk;

// The hooks are overridden but left empty, so a timed frame measures the engine's own
// per-behaviour cost and no work done inside them.
struct Idle : Behaviour {
    void OnUpdate() override {}
    void OnFixedUpdate() override {}
    void OnLateUpdate() override {}
};

EngineConfig Frames60() {
    EngineConfig c;
    c.fixedFrameTime = 1.0 / 60.0;
    return c;
}

void BM_IdleBehaviours(benchmark::State& state) {
    Engine engine(Frames60());
    for (int64_t i = 0; i < state.range(0); ++i) engine.CreateObject("idle")->AddComponent<Idle>();
    // One frame runs untimed, keeping whatever the first frame does once for new objects out of
    // the figures.
    engine.RunFrame();
    for (auto _ : state) engine.RunFrame();
    // An item is one behaviour for one frame: 100 iterations over 10,000 objects count as
    // 1,000,000 items.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_IdleBehaviours)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_RunningTweens(benchmark::State& state) {
    Engine engine(Frames60());
    std::vector<GameObject*> objects;
    for (int64_t i = 0; i < state.range(0); ++i) objects.push_back(engine.CreateObject("tweened"));
    auto startAll = [&] {
        for (size_t i = 0; i < objects.size(); ++i) {
            // Odd indices move an object with easing, even ones drive a plain value into an empty
            // callback; 1,000 objects give 500 of each.
            if (i % 2) Tweens(engine).MoveLocal(*objects[i], {5, 5, 0}, 1000).SetEase(Ease::InOutSine);
            else Tweens(engine).Value(objects[i], 0, 1, 1000).OnUpdate([](float) {});
        }
    };
    startAll();
    engine.RunFrame();
    for (auto _ : state) engine.RunFrame();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_RunningTweens)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace
