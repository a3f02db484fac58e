// Frame render cost with the software renderer at 1920 x 1080: 2,000 sprites and 200 labels.

#include "platform/core/engine.h"
#include "platform/render/camera.h"
#include "platform/render/render_service.h"
#include "platform/render/sprite_renderer.h"
#include "platform/render/text_label.h"

#include <benchmark/benchmark.h>

namespace {

using namespace hk;

constexpr int kSprites = 2000;
constexpr int kLabels = 200;

std::shared_ptr<Texture> Checker(RenderService& rs) {
    SurfacePtr s(SDL_CreateRGBSurfaceWithFormat(0, 32, 32, 32, SDL_PIXELFORMAT_RGBA32));
    // A null rectangle fills the whole surface; the top-left 16 x 16 is then painted over in a
    // lighter colour.
    SDL_FillRect(s.get(), nullptr, SDL_MapRGBA(s->format, 200, 120, 40, 255));
    const SDL_Rect quarter{0, 0, 16, 16};
    SDL_FillRect(s.get(), &quarter, SDL_MapRGBA(s->format, 240, 220, 180, 255));
    return rs.textures().Create(s.get(), "checker");
}

// `rotated`: every sprite turns a little, which takes the textured-triangle path.
void BuildScene(Engine& engine, RenderService& rs, bool rotated) {
    engine.CreateObject("camera")->AddComponent<Camera>()->SetSize(5.4f);
    Sprite sprite;
    sprite.texture = Checker(rs);
    sprite.rect = {0, 0, 32, 32};
    // 32 pixels at 64 per unit make each sprite half a unit square.
    sprite.pixelsPerUnit = 64;
    // The fixed seed repeats the same scene on every run. The rotated scene draws one more number
    // per sprite, so its positions differ from the unrotated one's after the first sprite.
    RandomSource random(7);
    for (int i = 0; i < kSprites; ++i) {
        GameObject* go = engine.CreateObject("sprite");
        go->transform().SetPosition({random.Range(-9.0f, 9.0f), random.Range(-5.0f, 5.0f), 0});
        if (rotated) go->transform().SetLocalEulerAngles({0, 0, random.Range(0.0f, 360.0f)});
        auto* r = go->AddComponent<SpriteRenderer>(sprite);
        // Orders cycle through 0 to 6, so creation order is not drawing order and the renderer has
        // layers to sort.
        r->SetOrderInLayer(i % 7);
    }
    for (int i = 0; i < kLabels; ++i) {
        GameObject* go = engine.CreateObject("label");
        go->transform().SetPosition({random.Range(-8.0f, 8.0f), random.Range(-5.0f, 5.0f), 0});
        std::string text = "<size=100%>1:05</size><pos=35%>Lap: ";
        // The number makes each label's text different, so no two labels share a string.
        text += std::to_string(i);
        auto* label = go->AddComponent<TextLabel>(std::move(text));
        label->SetRectSize({3, 0.5f});
        label->SetFontSize(0.3f);
    }
}

void BM_RenderFrame(benchmark::State& state) {
    Engine engine;
    RenderOptions o;
    o.headless = true;
    auto* rs = engine.AddService(std::make_unique<RenderService>(o));
    BuildScene(engine, *rs, state.range(0) != 0);
    rs->Render();  // glyphs and layouts are cached from here on
    for (auto _ : state) rs->Render();
    // One frame counts as 2,200 items, so items per second divided by 2,200 gives frames per
    // second.
    state.SetItemsProcessed(state.iterations() * (kSprites + kLabels));
}
// Runs twice: 0 builds upright sprites, 1 rotated ones.
BENCHMARK(BM_RenderFrame)->Arg(0)->Arg(1)->ArgName("rotated")->Unit(benchmark::kMillisecond);

}  // namespace
