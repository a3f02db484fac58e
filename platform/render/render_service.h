#pragma once
// Draws each frame in Render(): the main camera's background, every active world renderer
// (see DrawList for the order), debug shapes when switched on, then every screen layer (the UI),
// then presents and saves requested screenshots. Renderers and screen layers draw with painter()
// and place things with the coordinate transforms here.
//
// The view is 16:9 and letterboxed inside the output with black bars. Where frames go, and how a
// windowed run is paced, is the Display's; with SDL's software renderer (headless, or no GPU) most
// drawing takes the SoftwareBlitter's fast path.
//
// Idle rules: while the window is minimised or hidden nothing is drawn and the frame sleeps;
// while game time stands still (time scale 0) a frame whose draw calls are all the same as
// the last drawn one's (see FingerprintPainter) is not drawn again (the window keeps its
// picture, the frame sleeps). With the software fast path, only the parts of the picture whose
// draw calls changed are drawn and sent to the window (see DamageGrid).

#include "platform/core/engine_service.h"
#include "platform/core/math.h"
#include "platform/render/damage_grid.h"
#include "platform/render/damage_painter.h"
#include "platform/render/debug_shapes.h"
#include "platform/render/draw_list.h"
#include "platform/render/fingerprint_painter.h"
#include "platform/text/font_cache.h"
#include "platform/render/rect.h"
#include "platform/render/screenshot_writer.h"
#include "platform/render/sdl_painter.h"
#include "platform/render/software_blitter.h"
#include "platform/render/surface_ptr.h"
#include "platform/render/texture_library.h"
#include "platform/window/display.h"

#include <cstdint>
#include <filesystem>
#include <memory>

namespace hk {

class Camera;

struct RenderOptions : DisplayOptions {
    bool debugDraw = false;
    /// Headless only: draw just the frames a screenshot was requested for. Animations and
    /// particles still advance every frame; this saves the software drawing, which is nearly
    /// all of a headless frame's cost.
    bool drawOnlyScreenshots = false;
    /// The software renderer's fast path (see SoftwareBlitter); off draws everything through SDL
    /// as is, to compare against.
    bool fastSoftwarePath = true;
    /// Where rasterised SVG pictures are kept between runs (see RasterCache); empty: nowhere.
    std::filesystem::path rasterCacheDir;
};

class RenderService : public EngineService {
public:
    static constexpr float kViewAspect = 16.0f / 9.0f;

    explicit RenderService(const RenderOptions& options = {});
    ~RenderService() override;
    RenderService(const RenderService&) = delete;
    RenderService& operator=(const RenderService&) = delete;

    /// False when neither a window nor a renderer could be made; frames are then skipped.
    bool ok() const { return _display.ok(); }
    const RenderOptions& options() const { return _options; }

    Display& display() { return _display; }
    const Display& display() const { return _display; }
    TextureLibrary& textures() { return _textures; }
    FontCache& fonts() { return *_fonts; }
    DrawList& drawList() { return _drawList; }
    ScreenshotWriter& screenshots() { return _screenshots; }
    const ScreenshotWriter& screenshots() const { return _screenshots; }
    const SoftwareBlitter& blitter() const { return _blitter; }
    /// This frame's debug shapes, in world units.
    DebugShapes& debugShapes() { return _debug; }
    /// What renderers and screen layers draw with in this frame.
    Painter& painter() { return *_painter; }

    // Geometry of the current output

    /// Output size in pixels.
    Vec2 outputSize() const { return _display.outputSize(); }
    /// The 16:9 view inside the output, pixels.
    Rect viewport() const;
    /// Output pixels per world unit for `camera`.
    float PixelsPerUnit(const Camera& camera) const;
    /// A world point (z ignored) in output pixels, y down.
    Vec2 WorldToOutput(const Camera& camera, Vec3 world) const;
    /// A world circle overlaps the view of `camera` (for culling before the per-sprite maths).
    bool InView(const Camera& camera, Vec2 centre, float radius) const;
    Vec3 OutputToWorld(const Camera& camera, Vec2 output) const;

    // Switches

    bool debugDraw() const { return _options.debugDraw; }
    void SetDebugDraw(bool on) { _options.debugDraw = on; }
    void SetDrawOnlyScreenshots(bool on) { _options.drawOnlyScreenshots = on; }
    /// Switches the software fast path; textures keep the form they were made in.
    void SetFastSoftwarePath(bool on);
    /// Fast path: draw only what changed since the last drawn frame (on by default); off draws
    /// every frame whole, to compare against.
    void SetRetainedFrames(bool on);
    /// Cells (DamageGrid) the last drawn frame drew, of all its cells.
    size_t changedCells() const { return _damage.changedCells(); }
    /// The share of the picture the last drawn frame drew (1: whole).
    double drawnShare() const {
        return _damage.cells() && _damage.changedCells() < _damage.cells()
                   ? static_cast<double>(_damage.changedCells()) / static_cast<double>(_damage.cells())
                   : 1.0;
    }

    /// A copy of the last drawn frame (RGBA8888, output size), or null.
    SurfacePtr CaptureFrame() const { return _screenshots.CaptureFrame(); }
    /// Frames drawn so far (with drawOnlyScreenshots, only those that were drawn).
    int64_t framesDrawn() const { return _framesDrawn; }
    /// Frames left undrawn because the window was hidden or nothing on screen changed.
    int64_t framesSkipped() const { return _framesSkipped; }

    void Render() override;
    /// Draws the frame again as it stands, nothing advanced (particles, trails): the picture
    /// Render gave, made anew; `whole`, every part of it, as if nothing were kept from the last
    /// frame (what drawing only the changes must equal).
    void Redraw(bool whole);

private:
    void AdoptEnabled();
    bool SkipUnchangedFrame(const Camera* camera, int64_t frame);
    void SkipFrame();
    void DrawDebugShapes(Painter& painter, const Camera& camera);
    void DrawCalls(Painter& painter, Camera* camera);
    void FindDamage(Camera* camera, Color background, bool redraw);

    // Destroyed in reverse: what draws goes before the fonts and textures, and they before the display.
    RenderOptions _options;
    Display _display;
    TextureLibrary _textures;
    std::unique_ptr<FontCache> _fonts;
    SoftwareBlitter _blitter;
    SdlPainter _sdlPainter;
    FingerprintPainter _fingerprint;
    DamageGrid _damage;
    DamagePainter _damagePainter;
    bool _retainedFrames = true;
    bool _redrawing = false, _redrawWhole = false;
    const SDL_Surface* _retainedTarget = nullptr;  // what the last drawn frame went into
    Painter* _painter;  // _sdlPainter, or one that only looks at the frame's calls
    DrawList _drawList;
    ScreenshotWriter _screenshots;
    DebugShapes _debug;
    bool _adopted = false;  // renderers enabled before we existed are in the draw list
    int64_t _framesDrawn = 0;
    int64_t _framesSkipped = 0;
    uint64_t _drawnHash = 0;
    bool _drawnHashValid = false;
    // This frame's view, and the camera being drawn as seen at the start of it.
    Rect _viewport;
    bool _inFrame = false;
    const Camera* _frameCamera = nullptr;
    Vec2 _frameCentre{0, 0};
    float _framePpu = 1;
};

}  // namespace hk
