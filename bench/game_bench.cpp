// One frame of the real game on the first level, knight walking, at 1920 x 1080 with the
// software renderer (the worst case: a machine without a GPU). "draw" 0 skips the drawing, as
// headless runs do, so the difference is what the picture costs.

#include "game/game_types.h"
#include "platform/app/app_session.h"
#include "platform/core/engine.h"
#include "platform/input/input_service.h"
#include "platform/render/render_service.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

using namespace hk;

void BM_GameFrame(benchmark::State& state) {
    AppOptions options;
    options.headless = true;
    options.inMemorySettings = true;
    options.assetsDir = HK_ASSET_ROOT;
    GameHooks hooks;
    hooks.registerTypes = RegisterGameTypes;
    AppSession session;
    std::string error;
    if (!session.Start(options, hooks, error) || !session.LoadFirstScene(error)) {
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
