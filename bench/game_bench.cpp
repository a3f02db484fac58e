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
