/*
 * Lists the connected displays and makes a window's renderer. The choice runs from the SDL hint,
 * through the caller's preferred driver and the remembered OpenGL result, to a fresh try of an
 * accelerated renderer. If that one turns out to be OpenGL running on the processor, SDL's
 * software renderer replaces it.
 */
#include "platform/window/window_setup.h"

#include "platform/log/log.h"

#include <SDL_opengl.h>

#include <algorithm>
#include <array>
#include <cstring>

namespace hk {

namespace {

int DriverIndex(std::string_view name) {
    for (int i = 0, n = SDL_GetNumRenderDrivers(); i < n; ++i) {
        SDL_RendererInfo info{};
        if (SDL_GetRenderDriverInfo(i, &info) == 0 && info.name && name == info.name) return i;
    }
    return -1;
}

// Empty when the renderer is not OpenGL or its name cannot be read; the caller then keeps the
// renderer it has.
std::string_view GlRendererName(SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    // Comparing six characters also accepts SDL's "opengles" and "opengles2" drivers.
    if (SDL_GetRendererInfo(renderer, &info) != 0 || !info.name || std::strncmp(info.name, "opengl", 6) != 0) return {};
    // The renderer's context is current right after it was made.
    using GetString = const GLubyte*(APIENTRY*)(GLenum);
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const GLubyte* name = getString ? getString(GL_RENDERER) : nullptr;
    return name ? std::string_view(reinterpret_cast<const char*>(name)) : std::string_view{};
}

// Tries accelerated, then software, then whatever SDL accepts without flags; null if all three
// fail.
SDL_Renderer* Fallbacks(SDL_Window* window, Uint32 vsync) {
    SDL_Renderer* r = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | vsync);
    if (!r) r = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!r) r = SDL_CreateRenderer(window, -1, 0);
    return r;
}

}  // namespace

std::vector<DisplayArea> ConnectedDisplays() {
    std::vector<DisplayArea> displays;
    for (int i = 0, n = SDL_GetNumVideoDisplays(); i < n; ++i) {
        SDL_Rect b{}, u{};
        if (SDL_GetDisplayBounds(i, &b) != 0) continue;
        // Without a sensible usable area the whole display stands in, so fitting never starts from
        // an empty one.
        if (SDL_GetDisplayUsableBounds(i, &u) != 0 || u.w < 1 || u.h < 1) u = b;
        displays.push_back({{b.x, b.y, b.w, b.h}, {u.x, u.y, u.w, u.h}});
    }
    return displays;
}

// Matches part of the name, case-sensitively, because drivers add details: "llvmpipe (LLVM 15.0.7,
// 256 bits)" counts as software. An empty name never matches.
bool IsSoftwareGlRenderer(std::string_view name) {
    static constexpr std::array<std::string_view, 5> kSoftware = {"llvmpipe", "softpipe", "Software Rasterizer",
                                                                  "SWR", "swrast"};
    return std::any_of(kSoftware.begin(), kSoftware.end(),
                       [name](std::string_view s) { return name.find(s) != std::string_view::npos; });
}

SDL_Renderer* CreateWindowRenderer(SDL_Window* window, bool vsync, const std::string& preferred, GlProbeMemo* memo) {
    const Uint32 vsyncFlag = vsync ? SDL_RENDERER_PRESENTVSYNC : 0;
    const char* forced = SDL_GetHint(SDL_HINT_RENDER_DRIVER);  // also read from the environment
    // SDL's software renderer asked for by name: its picture goes to the window as it is, as on
    // the automatic path, not through OpenGL (on the processor's OpenGL, ten times the cost).
    if ((forced && *forced ? std::string_view(forced) : std::string_view(preferred)) == "software")
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // The hint outranks `preferred`. SDL applies it itself when asked for driver -1, so no index
    // is looked up, and the memo stays as it was.
    if (forced && *forced) return Fallbacks(window, vsyncFlag);
    if (!preferred.empty()) {
        const int index = DriverIndex(preferred);
        if (index < 0) Log::Warning("Render: no render driver named \"{}\"; choosing one", preferred);
        else if (SDL_Renderer* r = SDL_CreateRenderer(window, index, vsyncFlag)) return r;
        else Log::Warning("Render: the \"{}\" renderer failed: {}; choosing one", preferred, SDL_GetError());
    }
    const int software = DriverIndex("software");
    // Each start served from the memo raises its count; at kProbeAgainAfter this branch is skipped
    // and OpenGL is tried afresh.
    if (memo && memo->drawsOnProcessor && memo->startsSinceProbe < GlProbeMemo::kProbeAgainAfter && software >= 0) {
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        if (SDL_Renderer* s = SDL_CreateRenderer(window, software, 0)) {
            ++memo->startsSinceProbe;
            Log::Info("Render: OpenGL drew on the processor when last tried; using the software renderer");
            return s;
        }
        // Undo the override, or it would still hold for the renderers tried below.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, nullptr);
    }
    // Forget the old result before trying again; it is set once more only if the software renderer
    // really takes over.
    if (memo) *memo = GlProbeMemo{};
    SDL_Renderer* r = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | vsyncFlag);
    if (r) {
        const std::string_view gl = GlRendererName(r);
        if (!IsSoftwareGlRenderer(gl)) return r;
        // A window holds one renderer at a time, so the OpenGL one is given up only when a
        // software driver exists to replace it.
        if (software < 0) return r;
        // Measured at 1080p on llvmpipe: SDL's software renderer costs 10-30 % less.
        SDL_DestroyRenderer(r);
        // Its picture then goes to the window as it is, not through that same OpenGL.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        if (SDL_Renderer* s = SDL_CreateRenderer(window, software, 0)) {
            Log::Info("Render: OpenGL draws on the processor ({}); using the software renderer", gl);
            if (memo) memo->drawsOnProcessor = true;
            return s;
        }
    }
    // Reached when no accelerated renderer could be made, or when the software one failed after
    // OpenGL was destroyed.
    return Fallbacks(window, vsyncFlag);
}

}  // namespace hk
