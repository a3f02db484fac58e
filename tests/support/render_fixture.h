/*
 * Gives each render test its own engine. Set-up adds the view and then the camera, the test places
 * its sprites, and asking for a frame steps the engine once and hands back the pixels to compare
 * with the named colours.
 */
#pragma once
// A 320 x 180 headless view with the camera's half-height 1.8: 50 pixels a unit, the world's
// origin at pixel (160, 90); sprites of solid textures placed in it.

#include "platform/render/sprite_renderer.h"
#include "support/headless_view.h"

#include <gtest/gtest.h>

#include <memory>

namespace hk::test {

inline Sprite WholeSprite(std::shared_ptr<Texture> t, float ppu) {
    Sprite s;
    // The size is read before the move below leaves `t` null.
    s.rect = {0, 0, static_cast<float>(t->width()), static_cast<float>(t->height())};
    s.texture = std::move(t);
    s.pixelsPerUnit = ppu;
    return s;
}

inline constexpr Rgb kBackground{0, 0, 64}, kRed{255, 0, 0}, kGreen{0, 255, 0}, kBlue{0, 0, 255},
    kYellow{255, 255, 0}, kWhite{255, 255, 255}, kCyan{0, 255, 255}, kBlack{0, 0, 0};

class RenderServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        rs = AddHeadlessView(engine, 320, 180);
        ASSERT_TRUE(rs->ok());
        // The same bytes as kBackground, so checks of empty places against it hold; change both
        // together.
        AddCamera(engine, 1.8f, Color::FromBytes(0, 0, 64));
    }
    SpriteRenderer* AddSprite(const char* name, Vec3 at, std::shared_ptr<Texture> t, float ppu, Transform* parent = nullptr) {
        GameObject* go = engine.CreateObject(name, parent);
        go->transform().SetLocalPosition(at);
        return go->AddComponent<SpriteRenderer>(WholeSprite(std::move(t), ppu));
    }
    SurfacePtr Frame() {
        engine.RunFrame(1.0 / 60);
        return rs->CaptureFrame();
    }
    Engine engine;
    // Borrowed: `engine` owns the service.
    RenderService* rs = nullptr;
};

}  // namespace hk::test
