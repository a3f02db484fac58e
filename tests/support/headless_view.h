#pragma once
// A headless view to draw into and read back: the render service at a size, a camera, solid
// textures, and pixel checks.

#include "platform/core/engine.h"
#include "platform/render/camera.h"
#include "platform/render/render_service.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

namespace hk::test {

struct Rgb {
    int r, g, b;
};

/// A headless render service of `width` x `height` pixels added to `engine`.
inline RenderService* AddHeadlessView(Engine& engine, int width, int height, RenderOptions o = {}) {
    o.headless = true;
    o.width = width;
    o.height = height;
    return engine.AddService(std::make_unique<RenderService>(o));
}

/// The main camera: half the view's height is `size` world units.
inline Camera* AddCamera(Engine& engine, float size, Color background) {
    auto* camera = engine.CreateObject("camera")->AddComponent<Camera>();
    camera->SetSize(size);
    camera->SetBackground(background);
    return camera;
}

/// A texture of one colour, or of two with `right` filling its right half.
inline std::shared_ptr<Texture> SolidTexture(RenderService& rs, int w, int h, Rgb left, std::optional<Rgb> right = {}) {
    SurfacePtr s(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32));
    SDL_FillRect(s.get(), nullptr, SDL_MapRGBA(s->format, Uint8(left.r), Uint8(left.g), Uint8(left.b), 255));
    if (right) {
        const SDL_Rect half{w / 2, 0, w - w / 2, h};
        SDL_FillRect(s.get(), &half, SDL_MapRGBA(s->format, Uint8(right->r), Uint8(right->g), Uint8(right->b), 255));
    }
    return rs.textures().Create(s.get(), "solid");
}

/// A pixel of an RGBA8888 surface (as CaptureFrame gives).
inline Rgb PixelAt(const SDL_Surface& s, int x, int y) {
    const auto* p = static_cast<const Uint8*>(s.pixels) + y * s.pitch + x * 4;
    return {p[0], p[1], p[2]};
}

/// The pixel at (x, y) is `want`, each channel within `tolerance`.
inline ::testing::AssertionResult Near(const SDL_Surface& s, int x, int y, Rgb want, int tolerance = 8) {
    const Rgb got = PixelAt(s, x, y);
    if (std::abs(got.r - want.r) <= tolerance && std::abs(got.g - want.g) <= tolerance && std::abs(got.b - want.b) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << got.r << "," << got.g << ","
                                         << got.b << ", expected " << want.r << "," << want.g << "," << want.b;
}

}  // namespace hk::test
