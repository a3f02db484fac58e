#pragma once
// Owns the window (or, headless, an off-screen surface), the textures and the fonts, and
// draws each frame in Render(): the main camera's background, every active world renderer
// (see Renderer for the order), debug geometry when switched on, then every screen layer
// (the UI), then presents and saves requested screenshots.
//
// The view is 16:9 and letterboxed inside the output with black bars. A windowed run paces
// itself to the display's rate (60 Hz when unknown) by sleeping unless vsync is measured to be
// in effect (see FramePacer); a headless run is unpaced.
//
// With SDL's software renderer (headless, or no GPU) textures are kept in the target's
// format, opaque ones are drawn without blending, and scaled or flipped sprites are drawn
// from copies pre-scaled to their size on screen, kept while they are in use, so nearly
// every draw is a 1:1 copy; glyphs (and an outline's rim of eight stamps, as one picture) are
// copies tinted in the colour they are drawn in. The clear and the background fill are skipped
// when an opaque picture covers the view.
// F11 and Alt+Enter toggle fullscreen. Window events are pumped elsewhere (input service).
//
// Idle rules: while the window is minimised or hidden nothing is drawn and the frame sleeps;
// while game time stands still (time scale 0) a frame whose draw calls are all the same as
// the last drawn one is not drawn again (the window keeps its picture, the frame sleeps).

#include "platform/core/engine_service.h"
#include "platform/core/math.h"
#include "platform/render/color.h"
#include "platform/render/frame_pacer.h"
#include "platform/render/raster_cache.h"
#include "platform/render/font_cache.h"
#include "platform/render/rect.h"
#include "platform/render/sprite.h"
#include "platform/render/window_placement.h"

#include <SDL.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

namespace hk {

class Camera;
class Renderer;
class ScreenLayer;
class GameObject;
class SettingsStore;
class WindowEvents;

struct RenderOptions {
    bool headless = false;  // no window: draw into a software surface of width x height
    int width = 1920;       // window or surface size, pixels
    int height = 1080;
    bool vsync = true;
    std::string title = "Hinge Knight";
    bool debugDraw = false;
    /// Headless only: draw just the frames a screenshot was requested for. Animations and
    /// particles still advance every frame; this saves the software drawing, which is nearly
    /// all of a headless frame's cost.
    bool drawOnlyScreenshots = false;
    /// The software renderer's fast path (see above); off draws everything through SDL as is,
    /// to compare against.
    bool fastSoftwarePath = true;
    /// Where rasterised SVG pictures are kept between runs (see RasterCache); empty: nowhere.
    std::filesystem::path rasterCacheDir;
    /// Windowed: open at the stored place (see windowStore) or fitted to the desktop, not at width x height.
    bool fitToDesktop = false;
    /// Windowed: where the last windowed place is read from at opening and kept when it changes.
    SettingsStore* windowStore = nullptr;
    /// Windowed: an SDL render driver to use ("software", "opengl", ...); empty chooses.
    std::string renderDriver;
};

struct SurfaceDeleter {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

class RenderService : public EngineService {
public:
    static constexpr float kViewAspect = 16.0f / 9.0f;

    explicit RenderService(const RenderOptions& options = {});
    ~RenderService() override;
    RenderService(const RenderService&) = delete;
    RenderService& operator=(const RenderService&) = delete;

    /// False when neither a window nor a renderer could be made; frames are then skipped.
    bool ok() const { return _renderer != nullptr; }
    const RenderOptions& options() const { return _options; }
    SDL_Renderer* sdlRenderer() const { return _renderer; }
    /// The window, or null (headless).
    SDL_Window* sdlWindow() const { return _window; }
    /// True when the renderer is SDL's software renderer.
    bool isSoftware() const { return _software; }
    /// The window's pacing: measured frame rate, and whether it sleeps (see FramePacer).
    const FramePacer& pacer() const { return _pacer; }
    /// Renderers registered (active and enabled), drawn with the world or by a screen layer.
    size_t rendererCount() const { return _renderers.size(); }
    /// Pre-scaled copies kept by the software fast path.
    size_t scaledCopyCount() const { return _scaled.size(); }
    /// Glyphs (and rims) kept by the software fast path in the colours they were drawn in.
    size_t tintedGlyphCount() const { return _tinted.size(); }
    /// A screen layer was added or removed somewhere: which renderers it owns may have changed.
    static void NoteScreenLayersChanged();

    // Assets

    /// Loads a PNG or SVG once per path; later calls share it. Null (with a warning) if missing.
    std::shared_ptr<Texture> LoadTexture(const std::string& path);
    /// A texture from pixels made in code; the surface stays the caller's.
    std::shared_ptr<Texture> CreateTexture(SDL_Surface* surface, std::string name);
    /// A sprite cut from `path`: the whole image unless `rect` is given (pixels, top-left origin).
    Sprite LoadSprite(const std::string& path, std::optional<Rect> rect = std::nullopt, Vec2 pivot = {0.5f, 0.5f},
                      float pixelsPerUnit = 100);
    FontCache& fonts() { return *_fonts; }

    // Geometry of the current output

    /// Output size in pixels.
    Vec2 outputSize() const;
    /// The 16:9 view inside the output, pixels.
    Rect viewport() const;
    /// Window coordinates (as input reports them) to output pixels.
    Vec2 WindowToOutput(Vec2 window) const;
    /// Output pixels to window coordinates.
    Vec2 OutputToWindow(Vec2 output) const;
    /// Output pixels per world unit for `camera`.
    float PixelsPerUnit(const Camera& camera) const;
    /// A world point (z ignored) in output pixels, y down.
    Vec2 WorldToOutput(const Camera& camera, Vec3 world) const;
    /// A world circle overlaps the view of `camera` (for culling before the per-sprite maths).
    bool InView(const Camera& camera, Vec2 centre, float radius) const;
    Vec3 OutputToWorld(const Camera& camera, Vec2 output) const;

    // Drawing, valid inside a frame (renderers and screen layers call these)

    /// A textured parallelogram in output pixels: the source rect's bottom-left goes to `bottomLeft`,
    /// its bottom-right to `bottomRight`, its top-left to `topLeft`. Null texture fills with `color`.
    void DrawQuad(const Texture* texture, const Rect& source, Vec2 bottomLeft, Vec2 bottomRight, Vec2 topLeft,
                  Color color);
    void FillRect(const Rect& output, Color color);
    /// Triangles in output pixels; `texture` may be null.
    void DrawTriangles(const Texture* texture, std::span<const SDL_Vertex> vertices, std::span<const int> indices);
    /// One rich-text glyph from the font cache at its output position; with `degrees` (counter-clockwise
    /// on screen) the glyph is turned by that much about `pivot` (output pixels).
    void DrawGlyph(char32_t codepoint, int pixelSize, Vec2 topLeft, Color color, float degrees = 0, Vec2 pivot = {});
    /// The glyph's rim, under it: the glyph stamped at its eight neighbours `radius` pixels away
    /// (the software fast path draws the stamps as one picture made once).
    void DrawGlyphRim(char32_t codepoint, int pixelSize, int radius, Vec2 topLeft, Color color, float degrees = 0,
                      Vec2 pivot = {});

    // Debug geometry in world units, for one frame, drawn over the world when debug draw is on

    void DebugLine(Vec2 a, Vec2 b, Color color);
    void DebugCircle(Vec2 centre, float radius, Color color);
    bool debugDraw() const { return _options.debugDraw; }
    void SetDrawOnlyScreenshots(bool on) { _options.drawOnlyScreenshots = on; }
    /// Switches the software fast path; textures keep the form they were made in.
    void SetFastSoftwarePath(bool on);
    void SetDebugDraw(bool on) { _options.debugDraw = on; }

    // Screenshots

    /// Saves the picture of frame `frame` (the engine's frame count, 1 = first) as a PNG after drawing it.
    void RequestScreenshot(int64_t frame, std::string path);
    /// A copy of the last drawn frame (RGBA8888, output size), or null.
    SurfacePtr CaptureFrame() const;
    /// False, with a warning, unless the whole PNG reached the file (a full disk, a path that
    /// cannot be written).
    bool SaveScreenshot(const std::string& path) const;
    /// Requested screenshots that could not be written so far, and those whose frame has not come yet.
    int failedScreenshots() const { return _failedScreenshots; }
    const std::vector<std::pair<int64_t, std::string>>& pendingScreenshots() const { return _screenshots; }

    // Window

    void SetFullscreen(bool fullscreen);
    bool fullscreen() const { return _fullscreen; }
    /// Switches the renderer's vsync; false when the renderer cannot. Without vsync the
    /// windowed frame pacing takes over.
    bool SetVSync(bool on);
    bool vsyncActive() const { return _vsyncActive; }
    /// Frames drawn so far (with drawOnlyScreenshots, only those that were drawn).
    int64_t framesDrawn() const { return _framesDrawn; }
    /// Frames left undrawn because the window was hidden or nothing on screen changed.
    int64_t framesSkipped() const { return _framesSkipped; }

    void Render() override;

private:
    friend class Renderer;
    friend class ScreenLayer;
    void Register(Renderer& r);
    void Unregister(Renderer& r);
    void Register(ScreenLayer& l);
    void Unregister(ScreenLayer& l);
    template <class T>
    void Join(std::vector<T*>& list, T& member);
    template <class T>
    void Leave(std::vector<T*>& list, T& member);

    struct ScaledKey {
        uint64_t texture;
        int x, y, w, h;  // source rect
        int width, height;  // on screen
        int flip;
        bool operator==(const ScaledKey&) const = default;
    };
    struct ScaledKeyHash {
        size_t operator()(const ScaledKey& k) const;
    };
    struct Scaled {
        SDL_Surface* surface = nullptr;  // run-length coded when partly transparent; null when in tiles
        // A wide partly transparent copy in column tiles, each run-length coded on its own, so
        // each can stop where the opaque copies over it begin without walking the others' runs;
        // a tile's rows that are opaque all across (a hill below its skyline) are kept apart,
        // plain, to be copied row by row.
        struct Tile {
            SDL_Surface* top = nullptr;     // rows 0 .. split, run-length coded; null if none
            SDL_Surface* bottom = nullptr;  // rows split .. end, opaque; null if none
            int split = 0;
        };
        std::vector<Tile> tiles;
        SDL_Texture* texture = nullptr;  // made for turned draws only
        bool opaque = false;
        // Per column, the first row from which every pixel down to the bottom is opaque (a
        // backdrop layer below its skyline); empty when opaque.
        std::vector<int> solidFrom;
        int64_t lastUsed = 0;  // drawn-frame count
    };
    // A 1:1 copy waiting in the current run of them; wide ones are cut into column strips.
    struct Blit {
        SDL_Surface* surface;  // null: a fill of `color`
        int sourceX;
        SDL_Rect dst;
        Color color;
        bool opaque;
        const int* solidFrom;  // the copy's, for its column sourceX on; null: solid throughout if opaque
        int visibleBottom;     // rows from here down are covered by later opaque copies
        // A tinted glyph's coverage (a byte a pixel) and colour: faded, it is blended by our own
        // loop rather than by SDL's modulating one.
        const std::vector<Uint8>* coverage = nullptr;
        Uint32 rgb = 0;
    };
    // A glyph, or its rim (radius > 0), in one colour: blitted straight, without SDL's
    // per-pixel colour modulation.
    struct TintKey {
        uint64_t glyph;  // pixel size << 32 | code point
        int rim;
        uint32_t rgb;
        bool operator==(const TintKey&) const = default;
    };
    struct TintKeyHash {
        size_t operator()(const TintKey& k) const;
    };
    struct Tinted {
        SDL_Surface* surface = nullptr;  // run-length coded
        int64_t lastUsed = 0;
        std::vector<Uint8> coverage;  // the surface's alpha, row by row
    };
    struct ScaledMiss {
        int64_t frame;
        int width, height;
    };
    struct WorldItem {
        int layer;
        int order;
        uint64_t object;
        size_t index;
        Renderer* renderer;
    };
    struct ScreenItem {
        int order;
        uint64_t object;
        ScreenLayer* layer;
    };
    struct DebugShape {
        Vec2 a;
        Vec2 b;
        float radius;  // < 0: a line
        Color color;
    };
    SDL_Texture* MakeSdlTexture(const SDL_Surface& surface, bool& opaque);
    void AdoptEnabled();
    void RefreshDrawLists();
    void HandleWindowKeys();
    void BeginBackground(Color color);
    void FlushBackground();
    void FlushQueued();
    bool CoversView(const SDL_Rect& r) const;
    Scaled* ScaledCopy(const Texture& texture, const SDL_Rect& source, int width, int height, int flip);
    void EvictScaledCopies(bool all);
    SDL_Texture* ScaledTexture(Scaled& copy);
    void BlitToTarget(const Scaled& copy, const SDL_Rect& dst, Color color);
    SDL_Surface* BlitTarget() const;
    bool QueueFill(const Rect& output, Color color);
    void FlushBlits();
    static SDL_Rect Seen(const Blit& b, const SDL_Rect& clip);
    static void FreeTiles(const std::vector<Scaled::Tile>& tiles);
    bool DrawFast(const Texture& texture, const Rect& source, Vec2 bl, Vec2 br, Vec2 tl, Color color, bool axisAligned);
    bool DrawTinted(char32_t codepoint, int pixelSize, int rim, Vec2 topLeft, Color color);
    SDL_Surface* MakeTinted(const TintKey& key, const SDL_Surface& glyph, Color color);
    void DrawDebug(const Camera& camera);
    void SaveRequestedScreenshots(int64_t frame);
    void Pace();
    void SetDrawColor(Color c);
    void OpenWindow();
    bool UpdateWindowState();
    void StoreWindowedPlace();
    void RestoreWindowedPlace();
    void SettlePlace();
    bool SkipUnchangedFrame(const Camera* camera, int64_t frame);
    void SleepOutFrame();
    template <class... T>
    void Mix(const T&... values);
    void MixBytes(const void* data, size_t size);

    RenderOptions _options;
    SDL_Window* _window = nullptr;
    SDL_Surface* _target = nullptr;  // headless only
    SDL_Renderer* _renderer = nullptr;
    bool _software = false;
    bool _vsyncActive = false;
    bool _videoStarted = false;
    bool _fullscreen = false;
    int64_t _framesDrawn = 0;
    int64_t _framesSkipped = 0;
    uint64_t _lastFrameEnd = 0;  // performance counter, for sleeping out undrawn frames
    std::unique_ptr<WindowEvents> _events;
    std::optional<WindowRect> _windowedPlace;  // the last place seen while windowed
    WindowRect _openedAt;                      // the place asked for at opening
    int _settleFrames = 0;                     // frames left to see the window manager's placing
    // While time stands still draw calls are only hashed first; an equal hash skips drawing.
    bool _fingerprinting = false;
    uint64_t _hash = 0;
    uint64_t _drawnHash = 0;
    bool _drawnHashValid = false;
    Rect _viewport;
    std::unique_ptr<FontCache> _fonts;
    std::unordered_map<std::string, std::shared_ptr<Texture>> _textures;  // by path
    std::vector<std::weak_ptr<Texture>> _madeTextures;                      // made in code
    std::vector<WorldItem> _world;
    std::vector<ScreenItem> _screen;
    std::vector<Renderer*> _renderers;  // registered, unordered
    std::vector<ScreenLayer*> _layers;   // registered, unordered
    bool _adopted = false;               // renderers enabled before we existed are registered
    bool _listsDirty = true;
    uint64_t _listsHierarchy = UINT64_MAX;  // epochs the draw lists were built at
    uint64_t _listsLayers = UINT64_MAX;
    bool _fast = false;                     // the software fast path is on
    Uint32 _opaqueFormat = SDL_PIXELFORMAT_ARGB8888;  // the target's: opaque pictures copy without conversion
    bool _inFrame = false;                  // _viewport is this frame's
    bool _backgroundPending = false;
    // The camera being drawn, as seen at the start of this frame.
    const Camera* _frameCamera = nullptr;
    Vec2 _frameCentre{0, 0};
    float _framePpu = 1;
    Color _background;
    std::unordered_map<ScaledKey, Scaled, ScaledKeyHash> _scaled;
    std::unordered_map<ScaledKey, ScaledMiss, ScaledKeyHash> _scaledMisses;  // by source, size and flip zeroed
    Vec2 _scaledFor{0, 0};  // output size the copies were made for
    std::unordered_map<TintKey, Tinted, TintKeyHash> _tinted;
    int _tintedMade = 0;        // this frame: a colour tween makes no copy per frame past a few
    int64_t _tintedFrame = -1;
    std::vector<Blit> _blits;
    std::vector<int> _coveredFrom;  // per view column: covered from this row to the view's bottom
    FramePacer _pacer;
    RasterCache _rasters;
    std::vector<DebugShape> _debug;
    std::vector<std::pair<int64_t, std::string>> _screenshots;
    int _failedScreenshots = 0;
};

}  // namespace hk
