#pragma once
// Where frames are shown: the game's window and its renderer, or, headless, an off-screen
// surface of the asked size with SDL's software renderer. Owns the window's place (opened at
// the stored place or fitted to the desktop, kept as it moves), fullscreen, vsync, presenting
// and the pacing of a windowed run (see FramePacer); a headless run is unpaced.

#include "platform/core/math.h"
#include "platform/window/frame_pacer.h"
#include "platform/window/window_placement.h"

#include <SDL.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace hk {

class SettingsStore;
class WindowEvents;

struct DisplayOptions {
    bool headless = false;  // no window: draw into a software surface of width x height
    int width = 1920;       // window or surface size, pixels
    int height = 1080;
    bool vsync = true;
    std::string title = "Hinge Knight";
    /// Windowed: open at the stored place (see windowStore) or fitted to the desktop, not at width x height.
    bool fitToDesktop = false;
    /// Windowed: where the last windowed place is read from at opening and kept when it changes.
    SettingsStore* windowStore = nullptr;
    /// Windowed: an SDL render driver to use ("software", "opengl", ...); empty chooses.
    std::string renderDriver;
};

class Display {
public:
    explicit Display(const DisplayOptions& options);
    ~Display();
    Display(const Display&) = delete;
    Display& operator=(const Display&) = delete;

    /// False when neither a window nor a renderer could be made.
    bool ok() const { return _renderer != nullptr; }
    /// As asked, with the size the window opened at when fitted to the desktop.
    const DisplayOptions& options() const { return _options; }
    SDL_Renderer* sdlRenderer() const { return _renderer; }
    /// The window, or null (headless).
    SDL_Window* sdlWindow() const { return _window; }
    /// True when the renderer is SDL's software renderer.
    bool isSoftware() const { return _software; }
    /// The surface SDL's software renderer draws into (the off-screen one, or the window's); null
    /// with another renderer.
    SDL_Surface* softwareTarget() const;
    /// The pixel format of the window's surface when the software renderer draws into it (a
    /// window's surface usually has no alpha), else ARGB8888.
    Uint32 opaqueFormat() const { return _opaqueFormat; }

    /// Output size in pixels.
    Vec2 outputSize() const;
    /// Window coordinates (as input reports them) to output pixels.
    Vec2 WindowToOutput(Vec2 window) const;
    /// Output pixels to window coordinates.
    Vec2 OutputToWindow(Vec2 output) const;

    void SetFullscreen(bool fullscreen);
    bool fullscreen() const { return _fullscreen; }
    /// Switches the renderer's vsync; false when the renderer cannot. Without vsync the
    /// windowed frame pacing takes over.
    bool SetVSync(bool on);
    bool vsyncActive() const { return _vsyncActive; }
    /// The window's pacing: measured frame rate, and whether it sleeps (see FramePacer).
    const FramePacer& pacer() const { return _pacer; }

    /// Once a frame, before drawing: follows the window manager's placing and keeps the
    /// window's new place. False while the window is minimised or hidden: nobody would see a frame.
    bool BeginFrame();
    /// The picture on screen may be stale or lost (shown, exposed, resized, fullscreen
    /// switched, renderer reset); true once per happening.
    bool TakeRedraw();
    /// Shows the drawn frame and paces a windowed run; headless, finishes the drawing. With
    /// `changed` (software renderer only), only those parts of the window are sent again.
    void Present(const std::vector<SDL_Rect>* changed = nullptr);
    /// A frame left undrawn: nothing presented, so no vsync wait holds it; a window sleeps out the rest of it.
    void SleepOutFrame();

private:
    void OpenWindow();
    void StoreWindowedPlace();
    void RestoreWindowedPlace();
    void SettlePlace();
    void Pace();

    DisplayOptions _options;
    SDL_Window* _window = nullptr;
    SDL_Surface* _target = nullptr;  // headless only
    SDL_Renderer* _renderer = nullptr;
    bool _software = false;
    bool _vsyncActive = false;
    bool _videoStarted = false;
    bool _fullscreen = false;
    bool _redraw = false;  // a switch of fullscreen since TakeRedraw
    Uint32 _opaqueFormat = SDL_PIXELFORMAT_ARGB8888;
    uint64_t _lastFrameEnd = 0;  // performance counter, for sleeping out undrawn frames
    std::unique_ptr<WindowEvents> _events;
    std::optional<WindowRect> _windowedPlace;  // the last place seen while windowed
    WindowRect _openedAt;                      // the place asked for at opening
    int _settleFrames = 0;                     // frames left to see the window manager's placing
    FramePacer _pacer;
};

}  // namespace hk
