#pragma once
// Opening the game's window and choosing its renderer.

#include "platform/window/window_placement.h"

#include <SDL.h>

#include <string>
#include <string_view>
#include <vector>

namespace hk {

/// Every connected display's bounds and usable area, the primary first.
std::vector<DisplayArea> ConnectedDisplays();

/// Mesa's llvmpipe and softpipe, and the other OpenGL drivers that draw on the processor.
bool IsSoftwareGlRenderer(std::string_view glRendererName);

/// What earlier starts found out about this machine's OpenGL, kept between runs by the caller:
/// finding out loads the whole OpenGL driver (on the processor's, a compiler of 40 MB and more).
struct GlProbeMemo {
    static constexpr int kProbeAgainAfter = 20;  // starts; a new driver or card is then noticed
    bool drawsOnProcessor = false;               // the last probe found OpenGL on the processor
    int startsSinceProbe = 0;
};

/// A renderer for `window`. `SDL_RENDER_DRIVER` in the environment wins, then `preferred`
/// (an SDL render driver name such as "software" or "opengl"); otherwise a GPU renderer,
/// unless its OpenGL draws on the processor: SDL's own software renderer costs less there.
/// With `memo`, a recent finding that OpenGL draws on the processor goes straight to the
/// software renderer, and each probe updates it. Null if none could be made.
SDL_Renderer* CreateWindowRenderer(SDL_Window* window, bool vsync, const std::string& preferred,
                                   GlProbeMemo* memo = nullptr);

/// True on an X11 display that no window manager runs (or one without the desktop hints):
/// fullscreen requests would go unanswered there, and SDL waits for the answer.
bool X11WithoutWindowManager(SDL_Window* window);

}  // namespace hk
