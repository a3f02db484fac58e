// One frame of the real game on the first level, knight walking, at 1920 x 1080 with the
// software renderer (the worst case: a machine without a GPU). "draw" 0 skips the drawing, as
// headless runs do, so the difference is what the picture costs.

#include "platform/core/engine.h"
#include "platform/input/input_service.h"
#include "platform/render/render_service.h"
#include "support/headless_game.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

using namespace hk;

void BM_GameFrame(benchmark::State& state) {
    AppSession session;
    std::string error;
    if (!test::StartHeadlessGame(session, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    Engine& engine = session.engine();
    engine.RunFrames(72);
    session.input().Inject(InputEvent::KeyDown(KeyCode::Space));
    engine.RunFrame();
    session.input().Inject(InputEvent::KeyUp(KeyCode::Space));
    engine.RunFrames(60);
    session.render().SetDrawOnlyScreenshots(state.range(0) == 0);
    session.input().Inject(InputEvent::KeyDown(KeyCode::D));  // the camera moves along
    for (auto _ : state) engine.RunFrame();
}
BENCHMARK(BM_GameFrame)->Arg(1)->Arg(0)->ArgName("draw")->Unit(benchmark::kMillisecond)->Iterations(300);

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
