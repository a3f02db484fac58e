// The software renderer's fast path draws what SDL itself draws.

#include "platform/core/engine.h"
#include "platform/render/particle_emitter.h"
#include "platform/render/render_service.h"
#include "platform/render/text_label.h"
#include "support/render_fixture.h"

#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>

namespace hk::test {
namespace {

namespace fs = std::filesystem;

// Scaled, mirrored, faded, turned and partly transparent sprites over an opaque backdrop
// bigger than the view, partly under opaque ground, and outlined, tagged and faded text: the
// fast path's picture is SDL's own within a small tolerance, and drawn again unchanged it stays
// the same picture.
TEST_F(RenderServiceTest, TheFastSoftwarePathDrawsWhatSdlDraws) {
    SurfacePtr gradient(SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_RGBA32));
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            auto* p = static_cast<Uint8*>(gradient->pixels) + y * gradient->pitch + x * 4;
            p[0] = Uint8(x * 4);
            p[1] = Uint8(y * 4);
            p[2] = Uint8(255 - x * 2);
            p[3] = Uint8(x < 8 ? 0 : 255 - y);
        }
    std::shared_ptr<Texture> soft = rs->textures().Create(gradient.get(), "gradient");
    std::shared_ptr<Texture> backdrop = SolidTexture(*rs, 40, 24, kBlue, kYellow);
    EXPECT_TRUE(backdrop->opaque());
    EXPECT_FALSE(soft->opaque());
    AddSprite("backdrop", {0, 0, 0}, backdrop, 6);
    // A hill: clear above a sloping skyline, solid below it, hiding part of what is behind.
    SurfacePtr hill(SDL_CreateRGBSurfaceWithFormat(0, 40, 20, 32, SDL_PIXELFORMAT_RGBA32));
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x) {
            auto* p = static_cast<Uint8*>(hill->pixels) + y * hill->pitch + x * 4;
            const bool solid = y > 6 + x / 5;
            p[0] = 200;
            p[1] = 60;
            p[2] = Uint8(x * 6);
            p[3] = solid ? 255 : (y == 6 + x / 5 ? 128 : 0);
        }
    std::shared_ptr<Texture> hillTexture = rs->textures().Create(hill.get(), "hill");
    // Wider than the view: kept in tiles.
    AddSprite("far hill", {0.4f, 1.4f, 0}, hillTexture, 3);
    AddSprite("scaled", {-2, 0.5f, 0}, soft, 40);
    AddSprite("mirrored", {-0.5f, 0.5f, 0}, soft, 50)->transform().SetLocalEulerAngles({0, 180, 0});
    AddSprite("faded", {1, 0.5f, 0}, soft, 30)->SetAlpha(0.5f);
    AddSprite("turned", {2.2f, -0.5f, 0}, soft, 45)->transform().SetLocalEulerAngles({0, 0, 30});
    SpriteRenderer* tinted = AddSprite("tinted", {-1, -1, 0}, backdrop, 30);
    tinted->SetColor(Color::FromBytes(255, 128, 0, 200));
    AddSprite("tinted opaque", {-2.6f, -0.9f, 0}, backdrop, 40)->SetColor(Color::FromBytes(128, 255, 160));
    AddSprite("hill", {0, 0.2f, 0}, hillTexture, 8);
    // Opaque and across the whole view: what it covers of the others is not drawn at all.
    AddSprite("ground", {0, -1.4f, 0}, SolidTexture(*rs, 40, 6, kGreen), 6);
    const auto addLabel = [&](const char* text, Vec3 at, Color color, Color outline) {
        GameObject* go = engine.CreateObject("label");
        go->transform().SetPosition(at);
        auto* label = go->AddComponent<TextLabel>(text);
        label->SetRectSize({3, 0.6f});
        label->SetFontSize(0.5f);
        label->SetColor(color);
        label->SetOutlineColor(outline);
        label->SetOrderInLayer(2);
        return label;
    };
    // Untextured, so filled: half-clear dust over everything, and one opaque.
    ParticleSettings dust;
    dust.startSpeed = 0;
    dust.lifetime = 10;
    dust.startSize = dust.endSize = 0.6f;
    dust.startColor = dust.endColor = Color::FromBytes(250, 250, 230, 128);
    GameObject* dustObject = engine.CreateObject("dust");
    dustObject->transform().SetPosition({-0.4f, -0.6f, 0});
    auto* emitter = dustObject->AddComponent<ParticleEmitter>(dust);
    emitter->SetEmitting(false);
    emitter->SetOrderInLayer(1);
    emitter->Emit(3);
    dust.startColor = dust.endColor = Color::FromBytes(90, 20, 160);
    GameObject* solidObject = engine.CreateObject("solid dust");
    solidObject->transform().SetPosition({0.9f, -0.3f, 0});
    auto* solid = solidObject->AddComponent<ParticleEmitter>(dust);
    solid->SetEmitting(false);
    solid->Emit(1);
    addLabel("0:42 <color=#30C0FF>HP</color>", {-1.2f, 1.3f, 0}, Color::FromBytes(40, 30, 20),
             Color::FromBytes(250, 240, 220));
    addLabel("Faded 19", {1.5f, 1.3f, 0}, Color::FromBytes(255, 255, 255, 140), Color::FromBytes(20, 20, 90));
    addLabel("plain", {1.5f, -1.5f, 0}, Color::FromBytes(255, 220, 0), Color::Clear());

    Frame();
    SurfacePtr first = rs->CaptureFrame();
    // Nothing changed: the frame is drawn only where it changed, which is nowhere; nothing is
    // drawn over itself (a faded or turned picture would darken).
    rs->Render();
    SurfacePtr fast = rs->CaptureFrame();
    ASSERT_TRUE(first && fast);
    EXPECT_LT(rs->changedCells(), 4u) << "the frame did not change";
    for (int y = 0; y < fast->h; ++y)
        ASSERT_EQ(std::memcmp(static_cast<const Uint8*>(first->pixels) + y * first->pitch,
                              static_cast<const Uint8*>(fast->pixels) + y * fast->pitch, static_cast<size_t>(fast->w) * 4),
                  0)
            << "row " << y << " changed, drawn again unchanged";
    EXPECT_GT(rs->blitter().scaledCopyCount(), 0u);
    EXPECT_GT(rs->blitter().tintedGlyphCount(), 0u);
    rs->SetFastSoftwarePath(false);
    rs->Render();
    SurfacePtr plain = rs->CaptureFrame();
    rs->SetFastSoftwarePath(true);
    ASSERT_TRUE(fast && plain);
    IMG_SavePNG(fast.get(), (fs::temp_directory_path() / "hk_render_fast.png").c_str());
    IMG_SavePNG(plain.get(), (fs::temp_directory_path() / "hk_render_plain.png").c_str());
    int largest = 0;
    long beyond = 0;
    for (int y = 0; y < fast->h; ++y)
        for (int x = 0; x < fast->w; ++x) {
            const Rgb a = PixelAt(*fast, x, y), b = PixelAt(*plain, x, y);
            const int d = std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
            largest = std::max(largest, d);
            if (d > 12) ++beyond;
        }
    // Only the turned sprite's edge pixels may land differently.
    EXPECT_LT(beyond, 200) << "largest difference " << largest;
}

}  // namespace
}  // namespace hk::test
