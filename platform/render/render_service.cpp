#include "platform/render/render_service.h"

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/render/camera.h"
#include "platform/render/image_limits.h"
#include "platform/settings/atomic_file.h"
#include "platform/render/renderer.h"
#include "platform/render/screen_layer.h"
#include "platform/render/window_events.h"
#include "platform/render/window_setup.h"

#include "platform/input/input.h"

#include <SDL_image.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <numbers>
#include <thread>

namespace hk {

namespace {
constexpr Color kLetterbox = Color::Black();
constexpr Color kNoCamera = Color::FromBytes(24, 24, 24);
constexpr int kDebugCircleSegments = 24;
constexpr uint64_t kHashSeed = 0xcbf29ce484222325ULL;  // FNV-1a
constexpr uint64_t kHashPrime = 0x100000001b3ULL;

SDL_Color ToSdl(Color c) { return {ColorByte(c.r), ColorByte(c.g), ColorByte(c.b), ColorByte(c.a)}; }

bool Near(float a, float b) { return std::fabs(a - b) < 0.01f; }

// The software renderer blits without conversion only between equal formats: pictures are
// kept in this one, the headless target's (opaque ones in the window's, see _opaqueFormat).
constexpr Uint32 kSoftwareFormat = SDL_PIXELFORMAT_ARGB8888;
// Pre-scaled copies unused for this many drawn frames are dropped (checked every kEvictEvery).
constexpr int64_t kScaledKeepFrames = 120;
constexpr int64_t kEvictEvery = 64;
// Wide opaque copies are cut into strips this wide, each hidden as far as the opaque ones over
// it reach.
constexpr int kBlitStrip = 160;
// Partly transparent copies wider than two of these are kept in tiles this wide.
constexpr int kTileWidth = 256;
// Tinted glyphs made in one frame at most; past that (a colour tween) glyphs go through SDL.
constexpr int kTintedPerFrame = 256;
constexpr size_t kTintedKept = 1024;
constexpr Vec2 kRimStamps[8] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}};

uint64_t g_screenLayerEpoch = 0;

bool AllOpaque(const SDL_Surface& s) {
    if (!SDL_ISPIXELFORMAT_ALPHA(s.format->format)) return true;
    if (s.format->BytesPerPixel != 4 || !s.format->Amask) return false;
    const Uint32 mask = s.format->Amask;
    for (int y = 0; y < s.h; ++y) {
        const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s.pixels) + y * s.pitch);
        for (int x = 0; x < s.w; ++x)
            if ((row[x] & mask) != mask) return false;
    }
    return true;
}

// Per column, the first row from which every pixel down to the bottom is opaque (s.h if none).
std::vector<int> SolidFrom(const SDL_Surface& s) {
    std::vector<int> from(static_cast<size_t>(s.w), s.h);
    if (s.format->BytesPerPixel != 4 || !s.format->Amask) return from;
    const Uint32 mask = s.format->Amask;
    std::vector<bool> open(static_cast<size_t>(s.w), true);  // still solid from the bottom up
    for (int y = s.h - 1; y >= 0; --y) {
        const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s.pixels) + y * s.pitch);
        bool any = false;
        for (int x = 0; x < s.w; ++x) {
            if (!open[static_cast<size_t>(x)]) continue;
            if ((row[x] & mask) == mask) {
                from[static_cast<size_t>(x)] = y;
                any = true;
            } else {
                open[static_cast<size_t>(x)] = false;
            }
        }
        if (!any) break;
    }
    return from;
}

void FlipPixels(SDL_Surface& s, int flip) {
    auto* base = static_cast<Uint8*>(s.pixels);
    if (flip & SDL_FLIP_HORIZONTAL) {
        for (int y = 0; y < s.h; ++y) {
            auto* row = reinterpret_cast<Uint32*>(base + y * s.pitch);
            std::reverse(row, row + s.w);
        }
    }
    if (flip & SDL_FLIP_VERTICAL) {
        for (int y = 0; y < s.h / 2; ++y)
            std::swap_ranges(base + y * s.pitch, base + y * s.pitch + s.w * 4, base + (s.h - 1 - y) * s.pitch);
    }
}

// What SDL's software renderer makes of a float rectangle: it truncates each field.
SDL_Rect SoftwareRect(float x, float y, float w, float h) {
    return {static_cast<int>(x), static_cast<int>(y), static_cast<int>(w), static_cast<int>(h)};
}

// Two triangles; `uv` is the texture's part (0..1) with its top-left at `tl`.
void DrawParallelogram(SDL_Renderer* renderer, SDL_Texture* texture, Vec2 bl, Vec2 br, Vec2 tl, Color color, Rect uv) {
    const Vec2 tr = br + tl - bl;
    const SDL_Color c = ToSdl(color);
    const SDL_Vertex v[4] = {{{bl.x, bl.y}, c, {uv.x, uv.yMax()}},
                             {{br.x, br.y}, c, {uv.xMax(), uv.yMax()}},
                             {{tl.x, tl.y}, c, {uv.x, uv.y}},
                             {{tr.x, tr.y}, c, {uv.xMax(), uv.y}}};
    static constexpr int kQuad[6] = {0, 1, 2, 1, 3, 2};
    SDL_RenderGeometry(renderer, texture, v, 4, kQuad, 6);
}

// An axis-aligned quad's edges on whole pixels, rounded each on its own: quads that share an
// edge (tiles) then meet exactly, with neither a gap nor an overlap at any camera position.
SDL_FRect PixelEdges(Vec2 bl, Vec2 br, Vec2 tl) {
    const float x0 = std::round(std::min(bl.x, br.x)), x1 = std::round(std::max(bl.x, br.x));
    const float y0 = std::round(std::min(tl.y, bl.y)), y1 = std::round(std::max(tl.y, bl.y));
    return {x0, y0, x1 - x0, y1 - y0};
}

// `color` (the target's own packing) over `d` at `alpha`, two channels at a time, each share
// divided by 255 and truncated as SDL's own blended fill does.
struct BlendInto {
    static constexpr Uint32 Div255(Uint32 x) { return ((x + 0x00010001 + ((x >> 8) & 0x00FF00FF)) >> 8) & 0x00FF00FF; }
    explicit BlendInto(Uint32 color, Uint32 alpha)
        : ia(255 - alpha), rb(Div255((color & 0x00FF00FF) * alpha)), ag(Div255(((color >> 8) & 0x00FF00FF) * alpha)) {}
    Uint32 operator()(Uint32 d) const {
        return (Div255((d & 0x00FF00FF) * ia) + rb) | (Div255(((d >> 8) & 0x00FF00FF) * ia) + ag) << 8;
    }
    Uint32 ia, rb, ag;
};

// SDL's blended fill goes pixel by pixel through its generic code; this one the compiler
// can vectorise.
void FillPixels(SDL_Surface& target, const SDL_Rect& r, Color color) {
    const Uint32 c = SDL_MapRGBA(target.format, ColorByte(color.r), ColorByte(color.g), ColorByte(color.b), 255);
    const Uint32 alpha = ColorByte(color.a);
    const BlendInto blend(c, alpha);
    for (int y = r.y; y < r.y + r.h; ++y) {
        Uint32* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(target.pixels) + y * target.pitch) + r.x;
        if (alpha == 255) std::fill(row, row + r.w, c);
        else
            for (int x = 0; x < r.w; ++x) row[x] = blend(row[x]);
    }
}

std::vector<Uint8> Coverage(const SDL_Surface& s) {
    std::vector<Uint8> out(static_cast<size_t>(s.w) * static_cast<size_t>(s.h));
    for (int y = 0; y < s.h; ++y) {
        const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s.pixels) + y * s.pitch);
        for (int x = 0; x < s.w; ++x) out[static_cast<size_t>(y * s.w + x)] = static_cast<Uint8>(row[x] >> 24);
    }
    return out;
}

// A coverage mask in one colour at `alpha` over `r` (the mask's place), within `clip`: what
// SDL does for a faded glyph, without its per-pixel modulation.
void BlendCoverage(SDL_Surface& target, const std::vector<Uint8>& coverage, Uint32 rgb, const SDL_Rect& r,
                   const SDL_Rect& clip, Uint32 alpha) {
    const Uint32 c = SDL_MapRGBA(target.format, Uint8(rgb >> 16), Uint8(rgb >> 8), Uint8(rgb), 255);
    const int x0 = std::max(r.x, clip.x), x1 = std::min(r.x + r.w, clip.x + clip.w);
    const int y0 = std::max(r.y, clip.y), y1 = std::min(r.y + r.h, clip.y + clip.h);
    for (int y = y0; y < y1; ++y) {
        Uint32* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(target.pixels) + y * target.pitch);
        const Uint8* from = coverage.data() + static_cast<size_t>((y - r.y) * r.w);
        for (int x = x0; x < x1; ++x) {
            const Uint32 a = from[x - r.x] * alpha / 255;
            if (a) row[x] = BlendInto(c, a)(row[x]);
        }
    }
}

// A white glyph's coverage in one colour. With a rim radius: the glyph stamped at its eight
// neighbours that far away, one over the other, as one picture (what the stamps leave of the
// picture below is the product of what each leaves), `rim` wider on every side.
SDL_Surface* TintGlyph(const SDL_Surface& glyph, int rim, Uint32 rgb) {
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, glyph.w + 2 * rim, glyph.h + 2 * rim, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!out) return nullptr;
    const auto alphaAt = [&glyph](int x, int y) -> Uint32 {
        if (x < 0 || y < 0 || x >= glyph.w || y >= glyph.h) return 0;
        return reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(glyph.pixels) + y * glyph.pitch)[x] >> 24;
    };
    for (int y = 0; y < out->h; ++y) {
        auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(out->pixels) + y * out->pitch);
        for (int x = 0; x < out->w; ++x) {
            Uint32 a = 0;
            if (rim == 0) {
                a = alphaAt(x, y);
            } else {
                float left = 1;
                for (const Vec2 d : kRimStamps)
                    left *= 1.0f - static_cast<float>(alphaAt(x - rim - static_cast<int>(d.x) * rim,
                                                              y - rim - static_cast<int>(d.y) * rim)) / 255.0f;
                a = static_cast<Uint32>(std::lround((1.0f - left) * 255.0f));
            }
            row[x] = a << 24 | rgb;
        }
    }
    SDL_SetSurfaceBlendMode(out, SDL_BLENDMODE_BLEND);
    SDL_SetSurfaceRLE(out, 1);
    return out;
}
}  // namespace

void RenderService::FreeTiles(const std::vector<Scaled::Tile>& tiles) {
    for (const Scaled::Tile& t : tiles) {
        SDL_FreeSurface(t.top);
        SDL_FreeSurface(t.bottom);
    }
}

size_t RenderService::ScaledKeyHash::operator()(const ScaledKey& k) const {
    uint64_t h = k.texture * 0x9E3779B97F4A7C15ULL;
    for (int v : {k.x, k.y, k.w, k.h, k.width, k.height, k.flip})
        h = (h ^ static_cast<uint32_t>(v)) * 0x100000001B3ULL;
    return static_cast<size_t>(h ^ (h >> 29));
}

size_t RenderService::TintKeyHash::operator()(const TintKey& k) const {
    uint64_t h = k.glyph * 0x9E3779B97F4A7C15ULL;
    h = (h ^ static_cast<uint32_t>(k.rim)) * 0x100000001B3ULL;
    h = (h ^ k.rgb) * 0x100000001B3ULL;
    return static_cast<size_t>(h ^ (h >> 29));
}

void RenderService::NoteScreenLayersChanged() { ++g_screenLayerEpoch; }

RenderService::RenderService(const RenderOptions& options) : _options(options), _rasters(options.rasterCacheDir) {
    _options.width = std::max(1, _options.width);
    _options.height = std::max(1, _options.height);
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    if (_options.headless) {
        _target = SDL_CreateRGBSurfaceWithFormat(0, _options.width, _options.height, 32, SDL_PIXELFORMAT_ARGB8888);
        if (_target) _renderer = SDL_CreateSoftwareRenderer(_target);
        _software = true;
    } else {
        OpenWindow();
        if (_renderer) {
            SDL_RendererInfo info{};
            SDL_GetRendererInfo(_renderer, &info);
            _software = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
            // SDL's software renderer reports vsync on a window but never waits for the display.
            _vsyncActive = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0 && !_software;
        }
    }
    if (!_renderer) Log::Error("Render: no renderer: {}", SDL_GetError());
    _fast = _software && _options.fastSoftwarePath;
    if (_window && _software) {
        // A window's surface usually has no alpha (XRGB): opaque pictures are kept in it.
        if (SDL_Surface* surface = SDL_GetWindowSurface(_window)) {
            const Uint32 f = surface->format->format;
            if (f == SDL_PIXELFORMAT_RGB888 || f == SDL_PIXELFORMAT_ARGB8888) _opaqueFormat = f;
        }
    }
    if (_window) {
        SDL_DisplayMode mode{};
        const int display = SDL_GetWindowDisplayIndex(_window);
        const double hz = display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 ? mode.refresh_rate : 0;
        _pacer = FramePacer(hz, _vsyncActive);
    }
    if (_renderer) SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_BLEND);
    _fonts = std::make_unique<FontCache>(_renderer);
    _world.reserve(4096);
    _blits.reserve(4096);
    _screen.reserve(16);
}

RenderService::~RenderService() {
    for (Renderer* r : _renderers) r->_service = nullptr;
    for (ScreenLayer* l : _layers) l->_service = nullptr;
    EvictScaledCopies(true);
    // Sprites may outlive us; their textures must not outlive the renderer.
    _fonts.reset();
    for (auto& [path, t] : _textures)
        if (t) t->Release();
    for (auto& w : _madeTextures)
        if (auto t = w.lock()) t->Release();
    _events.reset();
    if (_renderer) SDL_DestroyRenderer(_renderer);
    if (_target) SDL_FreeSurface(_target);
    if (_window) SDL_DestroyWindow(_window);
    if (_videoStarted) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void RenderService::OpenWindow() {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return;
    _videoStarted = true;
    WindowRect place{SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, _options.width, _options.height};
    if (_options.fitToDesktop) {
        std::optional<WindowRect> stored;
        if (_options.windowStore) stored = LoadWindowRect(*_options.windowStore);
        place = ChooseWindowRect(ConnectedDisplays(), stored, place);
        _options.width = place.w;
        _options.height = place.h;
    }
    _window = SDL_CreateWindow(_options.title.c_str(), place.x, place.y, place.w, place.h,
                               SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!_window) return;
    if (_options.fitToDesktop) {
        _openedAt = place;
        _settleFrames = 60;
    }
    _renderer = CreateWindowRenderer(_window, _options.vsync, _options.renderDriver);
    _events = std::make_unique<WindowEvents>(_window);
}

template <class... T>
void RenderService::Mix(const T&... values) {
    (MixBytes(&values, sizeof(values)), ...);
}

void RenderService::MixBytes(const void* data, size_t size) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i) _hash = (_hash ^ p[i]) * kHashPrime;
}

std::shared_ptr<Texture> RenderService::LoadTexture(const std::string& path) {
    if (auto it = _textures.find(path); it != _textures.end()) return it->second;
    std::shared_ptr<Texture> texture;
    std::string tooLarge;
    if (!ImageWithinLimits(path, tooLarge)) {
        Log::Warning("Render: cannot load image {}", tooLarge);
        _textures.emplace(path, texture);
        return texture;
    }
    const bool vector = std::filesystem::path(path).extension() == ".svg";
    int width = 0, height = 0;
    const auto deferred = [&] {
        return vector && _options.headless && _rasters.Peek(path, width, height);
    };
    SDL_Surface* s = nullptr;
    if (vector && _options.headless && !deferred()) {
        // The first run rasterises into the cache, then keeps no pixels either: a headless run
        // holds only what it draws.
        std::string why;
        s = LoadImageFile(path, why);
        if (s) _rasters.Store(path, *s);
        if (s && deferred()) {
            SDL_FreeSurface(s);
            s = nullptr;
        }
    }
    if (!s && deferred()) {
        // Headless runs draw only the frames asked for: the pixels wait until one needs them.
        texture = std::make_shared<Texture>(
            [this, path](bool& opaque) {
                SurfacePtr s(_rasters.Load(path));
                std::string why;
                if (!s) s.reset(LoadImageFile(path, why));
                if (!s) Log::Warning("Render: cannot load image {}: {}", path, why);
                return s ? MakeSdlTexture(*s, opaque) : nullptr;
            },
            width, height, path);
        _textures.emplace(path, texture);
        return texture;
    }
    if (!s && vector) s = _rasters.Load(path);
    std::string why;
    if (!s) {
        s = LoadImageFile(path, why);
        if (s && vector) _rasters.Store(path, *s);
    }
    if (s) {
        texture = CreateTexture(s, path);
        SDL_FreeSurface(s);
    } else {
        Log::Warning("Render: cannot load image {}: {}", path, why);
    }
    _textures.emplace(path, texture);
    return texture;
}

SDL_Texture* RenderService::MakeSdlTexture(const SDL_Surface& surface, bool& opaque) {
    SDL_Texture* t = nullptr;
    opaque = false;
    if (_fast) {
        // In the target's format, so that blits copy instead of converting; streaming, so the
        // pre-scaled copies can read the pixels without a second copy of them.
        SurfacePtr converted;
        const SDL_Surface* pixels = &surface;
        if (surface.format->format != kSoftwareFormat) {
            converted.reset(SDL_ConvertSurfaceFormat(const_cast<SDL_Surface*>(&surface), kSoftwareFormat, 0));
            pixels = converted.get();
        }
        if (pixels) {
            opaque = AllOpaque(*pixels);
            if (opaque && _opaqueFormat != kSoftwareFormat) {
                converted.reset(SDL_ConvertSurfaceFormat(const_cast<SDL_Surface*>(pixels), _opaqueFormat, 0));
                pixels = converted.get();
            }
        }
        if (pixels) {
            t = SDL_CreateTexture(_renderer, pixels->format->format, SDL_TEXTUREACCESS_STREAMING, pixels->w, pixels->h);
            if (t && SDL_UpdateTexture(t, nullptr, pixels->pixels, pixels->pitch) != 0) {
                SDL_DestroyTexture(t);
                t = nullptr;
            }
        }
        if (t) SDL_SetTextureBlendMode(t, opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    } else if (_renderer) {
        t = SDL_CreateTextureFromSurface(_renderer, const_cast<SDL_Surface*>(&surface));
        if (t) SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    }
    return t;
}

std::shared_ptr<Texture> RenderService::CreateTexture(SDL_Surface* surface, std::string name) {
    if (!surface) return nullptr;
    bool opaque = false;
    SDL_Texture* t = MakeSdlTexture(*surface, opaque);
    auto texture = std::make_shared<Texture>(t, surface->w, surface->h, std::move(name), opaque);
    std::erase_if(_madeTextures, [](const std::weak_ptr<Texture>& w) { return w.expired(); });
    _madeTextures.push_back(texture);
    return texture;
}

Sprite RenderService::LoadSprite(const std::string& path, std::optional<Rect> rect, Vec2 pivot, float pixelsPerUnit) {
    Sprite s;
    s.texture = LoadTexture(path);
    if (rect) s.rect = *rect;
    else if (s.texture) s.rect = {0, 0, static_cast<float>(s.texture->width()), static_cast<float>(s.texture->height())};
    s.pivot = pivot;
    s.pixelsPerUnit = pixelsPerUnit > 0 ? pixelsPerUnit : 100;
    return s;
}

Vec2 RenderService::outputSize() const {
    int w = _options.width, h = _options.height;
    if (_renderer) SDL_GetRendererOutputSize(_renderer, &w, &h);
    return {static_cast<float>(w), static_cast<float>(h)};
}

Rect RenderService::viewport() const {
    if (_inFrame) return _viewport;
    const Vec2 out = outputSize();
    float w = out.x, h = out.x / kViewAspect;
    if (h > out.y) {
        h = out.y;
        w = out.y * kViewAspect;
    }
    return {std::floor((out.x - w) * 0.5f), std::floor((out.y - h) * 0.5f), w, h};
}

Vec2 RenderService::WindowToOutput(Vec2 window) const {
    if (!_window) return window;
    int ww = 1, wh = 1;
    SDL_GetWindowSize(_window, &ww, &wh);
    const Vec2 out = outputSize();
    return {window.x * out.x / static_cast<float>(std::max(ww, 1)), window.y * out.y / static_cast<float>(std::max(wh, 1))};
}

Vec2 RenderService::OutputToWindow(Vec2 output) const {
    if (!_window) return output;
    int ww = 1, wh = 1;
    SDL_GetWindowSize(_window, &ww, &wh);
    const Vec2 out = outputSize();
    return {output.x * static_cast<float>(ww) / std::max(out.x, 1.0f), output.y * static_cast<float>(wh) / std::max(out.y, 1.0f)};
}

float RenderService::PixelsPerUnit(const Camera& camera) const {
    if (&camera == _frameCamera) return _framePpu;
    return viewport().h / (2.0f * std::max(camera.size(), 1e-4f));
}

Vec2 RenderService::WorldToOutput(const Camera& camera, Vec3 world) const {
    const Rect& v = _inFrame ? _viewport : viewport();
    const float ppu = PixelsPerUnit(camera);
    const Vec2 c = &camera == _frameCamera ? _frameCentre : Vec2(camera.transform().position());
    return {v.x + v.w * 0.5f + (world.x - c.x) * ppu, v.y + v.h * 0.5f - (world.y - c.y) * ppu};
}

bool RenderService::InView(const Camera& camera, Vec2 centre, float radius) const {
    const Rect& v = _inFrame ? _viewport : viewport();
    const float ppu = PixelsPerUnit(camera);
    const Vec2 c = &camera == _frameCamera ? _frameCentre : Vec2(camera.transform().position());
    const float halfW = v.w * 0.5f / ppu + radius, halfH = v.h * 0.5f / ppu + radius;
    return std::fabs(centre.x - c.x) <= halfW && std::fabs(centre.y - c.y) <= halfH;
}

Vec3 RenderService::OutputToWorld(const Camera& camera, Vec2 output) const {
    const Rect v = viewport();
    const float ppu = PixelsPerUnit(camera);
    const Vec3 c = camera.transform().position();
    return {c.x + (output.x - v.x - v.w * 0.5f) / ppu, c.y - (output.y - v.y - v.h * 0.5f) / ppu, 0};
}

void RenderService::SetDrawColor(Color c) {
    const Uint8 alpha = ColorByte(c.a);
    SDL_SetRenderDrawColor(_renderer, ColorByte(c.r), ColorByte(c.g), ColorByte(c.b), alpha);
    // An opaque fill needs no blending, and the software renderer's blended fill of a whole view
    // costs as much as everything else in the frame.
    SDL_SetRenderDrawBlendMode(_renderer, alpha == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
}

void RenderService::DrawQuad(const Texture* texture, const Rect& src, Vec2 bl, Vec2 br, Vec2 tl, Color color) {
    if (!_renderer || color.a <= 0) return;
    if (_fingerprinting) return Mix(texture, src, bl, br, tl, color);
    SDL_Texture* tex = texture ? texture->sdl() : nullptr;
    if (texture && !tex) return;
    // Most of a level is off screen: skip it here rather than in SDL's clipping.
    const Vec2 tr = br + tl - bl;
    const Vec2 lo = glm::min(glm::min(bl, br), glm::min(tl, tr));
    const Vec2 hi = glm::max(glm::max(bl, br), glm::max(tl, tr));
    if (_viewport.w > 0 && (hi.x < _viewport.x || hi.y < _viewport.y || lo.x > _viewport.xMax() || lo.y > _viewport.yMax()))
        return;
    const bool axisAligned = Near(bl.y, br.y) && Near(bl.x, tl.x);
    if (tex && _fast && DrawFast(*texture, src, bl, br, tl, color, axisAligned)) return;
    if (axisAligned) {
        const SDL_FRect dst = PixelEdges(bl, br, tl);
        if (dst.w <= 0 || dst.h <= 0) return;
        if (!tex) {
            FillRect({dst.x, dst.y, dst.w, dst.h}, color);
            return;
        }
        FlushQueued();
        if (texture->opaque()) SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);  // as the fast path left it
        const SDL_Rect s{static_cast<int>(src.x), static_cast<int>(src.y), static_cast<int>(src.w), static_cast<int>(src.h)};
        int flip = SDL_FLIP_NONE;
        if (br.x < bl.x) flip |= SDL_FLIP_HORIZONTAL;
        if (tl.y > bl.y) flip |= SDL_FLIP_VERTICAL;
        SDL_SetTextureColorMod(tex, ColorByte(color.r), ColorByte(color.g), ColorByte(color.b));
        SDL_SetTextureAlphaMod(tex, ColorByte(color.a));
        if (flip == SDL_FLIP_NONE) SDL_RenderCopyF(_renderer, tex, &s, &dst);  // the software renderer's fast path
        else SDL_RenderCopyExF(_renderer, tex, &s, &dst, 0, nullptr, static_cast<SDL_RendererFlip>(flip));
        return;
    }
    FlushQueued();
    float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
    if (texture && texture->width() > 0 && texture->height() > 0) {
        u0 = src.x / static_cast<float>(texture->width());
        u1 = src.xMax() / static_cast<float>(texture->width());
        v0 = src.y / static_cast<float>(texture->height());
        v1 = src.yMax() / static_cast<float>(texture->height());
    }
    if (tex) {
        if (texture->opaque()) SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
        SDL_SetTextureColorMod(tex, 255, 255, 255);
        SDL_SetTextureAlphaMod(tex, 255);
    }
    DrawParallelogram(_renderer, tex, bl, br, tl, color, {u0, v0, u1 - u0, v1 - v0});
}

bool RenderService::DrawFast(const Texture& texture, const Rect& src, Vec2 bl, Vec2 br, Vec2 tl, Color color,
                             bool axisAligned) {
    const SDL_Rect s{static_cast<int>(src.x), static_cast<int>(src.y), static_cast<int>(src.w), static_cast<int>(src.h)};
    if (s.w <= 0 || s.h <= 0) return true;
    const Uint8 alpha = ColorByte(color.a);
    if (axisAligned) {
        const SDL_FRect edges = PixelEdges(bl, br, tl);
        const SDL_Rect dst{static_cast<int>(edges.x), static_cast<int>(edges.y), static_cast<int>(edges.w),
                           static_cast<int>(edges.h)};
        if (dst.w <= 0 || dst.h <= 0) return true;
        int flip = SDL_FLIP_NONE;
        if (br.x < bl.x) flip |= SDL_FLIP_HORIZONTAL;
        if (tl.y > bl.y) flip |= SDL_FLIP_VERTICAL;
        Scaled* copy = ScaledCopy(texture, s, dst.w, dst.h, flip);
        if (!copy) return false;
        const bool opaque = copy->opaque && alpha == 255;
        if (opaque && CoversView(dst)) _backgroundPending = false;
        FlushBackground();
        BlitToTarget(*copy, dst, color);
        return true;
    }
    // Turned: the triangles sample a copy at the size it has on screen.
    const int w = static_cast<int>(std::lround(glm::length(br - bl)));
    const int h = static_cast<int>(std::lround(glm::length(tl - bl)));
    if (w <= 0 || h <= 0) return true;
    SDL_Texture* from = texture.sdl();
    bool opaque = texture.opaque();
    float u0 = static_cast<float>(s.x) / static_cast<float>(texture.width());
    float u1 = static_cast<float>(s.x + s.w) / static_cast<float>(texture.width());
    float v0 = static_cast<float>(s.y) / static_cast<float>(texture.height());
    float v1 = static_cast<float>(s.y + s.h) / static_cast<float>(texture.height());
    if (w != s.w || h != s.h) {
        Scaled* copy = ScaledCopy(texture, s, w, h, SDL_FLIP_NONE);
        if (!copy) return false;
        from = ScaledTexture(*copy);
        if (!from) return false;
        opaque = copy->opaque;
        u0 = v0 = 0;
        u1 = v1 = 1;
    }
    FlushQueued();
    SDL_SetTextureBlendMode(from, opaque && alpha == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_SetTextureColorMod(from, 255, 255, 255);
    SDL_SetTextureAlphaMod(from, 255);
    DrawParallelogram(_renderer, from, bl, br, tl, color, {u0, v0, u1 - u0, v1 - v0});
    return true;
}

RenderService::Scaled* RenderService::ScaledCopy(const Texture& texture, const SDL_Rect& s, int width,
                                                       int height, int flip) {
    const ScaledKey key{texture.id(), s.x, s.y, s.w, s.h, width, height, flip};
    if (auto it = _scaled.find(key); it != _scaled.end()) {
        it->second.lastUsed = _framesDrawn;
        return &it->second;
    }
    // A size that changes from one frame to the next (a tween) would make a copy per frame: such
    // a sprite goes through SDL until its size settles.
    const ScaledKey source{texture.id(), s.x, s.y, s.w, s.h, 0, 0, 0};
    auto [miss, first] = _scaledMisses.try_emplace(source, ScaledMiss{-1, width, height});
    const bool changing = !first && miss->second.frame == _framesDrawn - 1 &&
                          (miss->second.width != width || miss->second.height != height);
    miss->second = {_framesDrawn, width, height};
    if (changing) return nullptr;
    // A huge zoom is cheaper to clip than to copy whole.
    const Vec2 out = _scaledFor;
    if (static_cast<double>(width) * height > 4.0 * std::max(out.x * out.y, 1.0f)) return nullptr;

    Uint32 format = 0;
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_QueryTexture(texture.sdl(), &format, nullptr, nullptr, nullptr) != 0 ||
        SDL_LockTexture(texture.sdl(), nullptr, &pixels, &pitch) != 0)
        return nullptr;
    SurfacePtr whole(SDL_CreateRGBSurfaceWithFormatFrom(pixels, texture.width(), texture.height(), 32, pitch, format));
    SurfacePtr scaled(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, format));
    bool made = whole && scaled;
    if (made && width == s.w && height == s.h) {
        SDL_SetSurfaceBlendMode(whole.get(), SDL_BLENDMODE_NONE);
        SDL_Rect from = s;
        made = SDL_BlitSurface(whole.get(), &from, scaled.get(), nullptr) == 0;
    } else if (made) {
        made = SDL_SoftStretchLinear(whole.get(), &s, scaled.get(), nullptr) == 0;
    }
    SDL_UnlockTexture(texture.sdl());
    if (!made) return nullptr;
    FlipPixels(*scaled, flip);
    const bool opaque = AllOpaque(*scaled);
    std::vector<int> solidFrom;
    std::vector<Scaled::Tile> tiles;
    if (!opaque) {
        solidFrom = SolidFrom(*scaled);
        if (width > 2 * kTileWidth) {
            SDL_SetSurfaceBlendMode(scaled.get(), SDL_BLENDMODE_NONE);
            for (int x = 0; x < width; x += kTileWidth) {
                const int w = std::min(kTileWidth, width - x);
                Scaled::Tile tile;
                tile.split = *std::max_element(solidFrom.begin() + x, solidFrom.begin() + x + w);
                const auto cut = [&](int y0, int y1) -> SDL_Surface* {
                    if (y0 >= y1) return nullptr;
                    SDL_Rect part{x, y0, w, y1 - y0};
                    SDL_Surface* piece = SDL_CreateRGBSurfaceWithFormat(0, w, y1 - y0, 32, format);
                    if (piece && SDL_BlitSurface(scaled.get(), &part, piece, nullptr) == 0) return piece;
                    SDL_FreeSurface(piece);
                    made = false;
                    return nullptr;
                };
                tile.top = cut(0, tile.split);
                tile.bottom = cut(tile.split, height);
                if (tile.top) SDL_SetSurfaceRLE(tile.top, 1);
                tiles.push_back(tile);
                if (!made) {
                    FreeTiles(tiles);
                    return nullptr;
                }
            }
            scaled.reset();
        } else {
            // Skips the clear runs and copies the solid ones, blending only the pixels in between.
            SDL_SetSurfaceRLE(scaled.get(), 1);
        }
    }
    const auto [it, added] = _scaled.emplace(
        key, Scaled{scaled.release(), std::move(tiles), nullptr, opaque, std::move(solidFrom), _framesDrawn});
    return &it->second;
}

SDL_Texture* RenderService::ScaledTexture(Scaled& copy) {
    if (copy.texture) return copy.texture;
    // Pieces and where they go; a whole copy is one piece.
    std::vector<std::pair<SDL_Surface*, SDL_Point>> parts;
    if (copy.surface) parts.push_back({copy.surface, {0, 0}});
    int width = copy.surface ? copy.surface->w : 0, height = copy.surface ? copy.surface->h : 0;
    for (const Scaled::Tile& t : copy.tiles) {
        if (t.top) parts.push_back({t.top, {width, 0}});
        if (t.bottom) parts.push_back({t.bottom, {width, t.split}});
        width += (t.top ? t.top : t.bottom)->w;
        height = t.split + (t.bottom ? t.bottom->h : 0);
    }
    if (parts.empty()) return nullptr;
    copy.texture = SDL_CreateTexture(_renderer, parts[0].first->format->format, SDL_TEXTUREACCESS_STATIC, width, height);
    for (auto [p, at] : parts) {
        if (copy.texture && SDL_LockSurface(p) == 0) {
            const SDL_Rect to{at.x, at.y, p->w, p->h};
            SDL_UpdateTexture(copy.texture, &to, p->pixels, p->pitch);
            SDL_UnlockSurface(p);
        }
    }
    return copy.texture;
}

// Copies wait in a run so that what later opaque copies cover (the backdrop under the ground)
// is never drawn; anything else drawn, and the end of the frame, plays the run first.
void RenderService::BlitToTarget(const Scaled& copy, const SDL_Rect& dst, Color color) {
    const bool full = ColorByte(color.a) == 255;
    const bool opaque = copy.opaque && full;
    const int* solidFrom = full && !copy.solidFrom.empty() ? copy.solidFrom.data() : nullptr;
    // A run-length coded copy is walked whole for every part blitted: it goes in one piece, or
    // tile by tile.
    const int strip = copy.opaque ? kBlitStrip : (copy.tiles.empty() ? dst.w : kTileWidth);
    for (int x = 0; x < dst.w; x += strip) {
        if (_blits.size() + 1 >= _blits.capacity()) FlushBlits();
        const SDL_Rect part{dst.x + x, dst.y, std::min(strip, dst.w - x), dst.h};
        const int* solid = solidFrom ? solidFrom + x : nullptr;
        if (copy.tiles.empty()) {
            _blits.push_back({copy.surface, x, part, color, opaque, solid, part.y + part.h});
            continue;
        }
        const Scaled::Tile& tile = copy.tiles[static_cast<size_t>(x / kTileWidth)];
        if (tile.top) {
            const SDL_Rect top{part.x, part.y, part.w, tile.split};
            _blits.push_back({tile.top, 0, top, color, false, solid, top.y + top.h});
        }
        if (tile.bottom) {
            const SDL_Rect bottom{part.x, part.y + tile.split, part.w, part.h - tile.split};
            _blits.push_back({tile.bottom, 0, bottom, color, full, nullptr, bottom.y + bottom.h});
        }
    }
}

// Straight into the target surface, bypassing SDL's texture blit: only a plain surface blit
// takes the run-length coded fast path. SDL's queue is flushed first, so the order holds.
void RenderService::FlushBlits() {
    if (_blits.empty()) return;
    SDL_Surface* target = BlitTarget();
    if (!target) {
        _blits.clear();
        return;
    }
    const SDL_Rect clip{static_cast<int>(_viewport.x), static_cast<int>(_viewport.y), static_cast<int>(_viewport.w),
                        static_cast<int>(_viewport.h)};
    const int bottom = clip.y + clip.h;
    // Back to front: how far down each copy is still seen, then what it covers for those before it.
    _coveredFrom.assign(static_cast<size_t>(std::max(clip.w, 0)), bottom);
    for (auto it = _blits.rbegin(); it != _blits.rend(); ++it) {
        const int x0 = std::max(it->dst.x, clip.x), x1 = std::min(it->dst.x + it->dst.w, clip.x + clip.w);
        if (x0 >= x1) {
            it->visibleBottom = it->dst.y;  // beside the view
            continue;
        }
        const int end = it->dst.y + it->dst.h;
        int seen = clip.y;
        for (int x = x0; x < x1; ++x) seen = std::max(seen, _coveredFrom[static_cast<size_t>(x - clip.x)]);
        it->visibleBottom = std::min(end, seen);
        if (!it->opaque && !it->solidFrom) continue;
        for (int x = x0; x < x1; ++x) {
            int& covered = _coveredFrom[static_cast<size_t>(x - clip.x)];
            const int top = it->dst.y + (it->solidFrom ? it->solidFrom[x - it->dst.x] : 0);
            if (end >= covered) covered = std::min(covered, top);
        }
    }
    SDL_RenderFlush(_renderer);
    SDL_Rect before;
    SDL_GetClipRect(target, &before);
    SDL_SetClipRect(target, &clip);
    const bool direct = !SDL_MUSTLOCK(target) && target->format->BytesPerPixel == 4;
    for (const Blit& b : _blits) {
        if (b.visibleBottom <= b.dst.y) continue;
        if (!b.surface) {
            if (const SDL_Rect seen = Seen(b, clip); seen.w > 0 && seen.h > 0) FillPixels(*target, seen, b.color);
            continue;
        }
        SDL_Surface& from = *b.surface;
        if (direct && b.coverage && ColorByte(b.color.a) != 255) {
            const SDL_Rect seen{clip.x, clip.y, clip.w, std::min(clip.h, b.visibleBottom - clip.y)};
            BlendCoverage(*target, *b.coverage, b.rgb, b.dst, seen, ColorByte(b.color.a));
            continue;
        }
        const bool untinted = ColorByte(b.color.r) == 255 && ColorByte(b.color.g) == 255 && ColorByte(b.color.b) == 255;
        if (direct && b.opaque && untinted && from.format->format == target->format->format && !SDL_MUSTLOCK(&from)) {
            // SDL's own copy moves 8 bytes at a time unless both rows are 16-byte aligned.
            const SDL_Rect seen = Seen(b, clip);
            if (seen.w <= 0 || seen.h <= 0) continue;
            const auto* src = static_cast<const Uint8*>(from.pixels) + (seen.y - b.dst.y) * from.pitch +
                              (b.sourceX + seen.x - b.dst.x) * 4;
            auto* dst = static_cast<Uint8*>(target->pixels) + seen.y * target->pitch + seen.x * 4;
            const size_t bytes = static_cast<size_t>(seen.w) * 4;
            for (int y = 0; y < seen.h; ++y, src += from.pitch, dst += target->pitch) std::memcpy(dst, src, bytes);
            continue;
        }
        SDL_SetSurfaceBlendMode(&from, b.opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
        SDL_SetSurfaceColorMod(&from, ColorByte(b.color.r), ColorByte(b.color.g), ColorByte(b.color.b));
        SDL_SetSurfaceAlphaMod(&from, ColorByte(b.color.a));
        SDL_Rect source{b.sourceX, 0, b.dst.w, b.visibleBottom - b.dst.y};
        SDL_Rect to{b.dst.x, b.dst.y, source.w, source.h};
        SDL_BlitSurface(&from, &source, target, &to);
    }
    SDL_SetClipRect(target, &before);
    _blits.clear();
}

void RenderService::EvictScaledCopies(bool all) {
    const int64_t before = _framesDrawn - kScaledKeepFrames;
    for (auto it = _scaled.begin(); it != _scaled.end();) {
        if (all || it->second.lastUsed < before) {
            if (it->second.texture) SDL_DestroyTexture(it->second.texture);
            SDL_FreeSurface(it->second.surface);
            FreeTiles(it->second.tiles);
            it = _scaled.erase(it);
        } else {
            ++it;
        }
    }
    std::erase_if(_scaledMisses, [&](const auto& m) { return all || m.second.frame < before; });
    // Glyphs are small, and a clock's digits may rest for minutes: they go only when many.
    const bool manyTinted = _tinted.size() > kTintedKept;
    std::erase_if(_tinted, [&](const auto& t) {
        if (!all && (!manyTinted || t.second.lastUsed >= before)) return false;
        SDL_FreeSurface(t.second.surface);
        return true;
    });
}

// What of a queued copy or fill lands inside `clip`, down to where later opaque copies cover it;
// empty (w or h at most 0) when nothing does.
SDL_Rect RenderService::Seen(const Blit& b, const SDL_Rect& clip) {
    const int x0 = std::max(b.dst.x, clip.x), x1 = std::min(b.dst.x + b.dst.w, clip.x + clip.w);
    const int y0 = std::max(b.dst.y, clip.y), y1 = std::min(b.visibleBottom, clip.y + clip.h);
    return {x0, y0, x1 - x0, y1 - y0};
}

SDL_Surface* RenderService::BlitTarget() const {
    return _target ? _target : (_window ? SDL_GetWindowSurface(_window) : nullptr);
}

// A fill joins the run of copies (so it neither ends the run nor goes through SDL's blending).
bool RenderService::QueueFill(const Rect& r, Color color) {
    SDL_Surface* target = BlitTarget();
    if (!target || SDL_MUSTLOCK(target) || target->format->BytesPerPixel != 4) return false;
    const Uint8 alpha = ColorByte(color.a);
    if (alpha == 0) return true;
    SDL_Rect dst = SoftwareRect(r.x, r.y, r.w, r.h);
    dst.w = std::max(dst.w, 1);  // as SDL fills
    dst.h = std::max(dst.h, 1);
    FlushBackground();
    if (_blits.size() == _blits.capacity()) FlushBlits();
    _blits.push_back({nullptr, 0, dst, color, alpha == 255, nullptr, dst.y + dst.h});
    return true;
}

bool RenderService::CoversView(const SDL_Rect& r) const {
    return r.x <= _viewport.x && r.y <= _viewport.y && r.x + r.w >= _viewport.xMax() && r.y + r.h >= _viewport.yMax();
}

// In the fast path the background is a fill that joins the run of copies: before FlushBlits.
void RenderService::FlushBackground() {
    if (!_backgroundPending) return;
    _backgroundPending = false;
    FillRect(_viewport, _background);
}

// Before SDL draws anything itself: the background first (in the fast path a fill that joins
// the run of copies), then the run.
void RenderService::FlushQueued() {
    FlushBackground();
    FlushBlits();
}

void RenderService::FillRect(const Rect& r, Color color) {
    if (!_renderer || color.a <= 0 || r.w <= 0 || r.h <= 0) return;
    if (_fingerprinting) return Mix(r, color);
    if (_fast && ColorByte(color.a) == 255 && CoversView(SoftwareRect(r.x, r.y, r.w, r.h))) _backgroundPending = false;
    if (_fast && QueueFill(r, color)) return;
    FlushQueued();
    SetDrawColor(color);
    const SDL_FRect f{r.x, r.y, r.w, r.h};
    SDL_RenderFillRectF(_renderer, &f);
}

void RenderService::DrawTriangles(const Texture* texture, std::span<const SDL_Vertex> vertices,
                                  std::span<const int> indices) {
    if (!_renderer || vertices.empty()) return;
    if (_fingerprinting) {
        Mix(texture);
        MixBytes(vertices.data(), vertices.size_bytes());
        return MixBytes(indices.data(), indices.size_bytes());
    }
    FlushQueued();
    SDL_Texture* tex = texture ? texture->sdl() : nullptr;
    if (tex) {
        SDL_SetTextureColorMod(tex, 255, 255, 255);
        SDL_SetTextureAlphaMod(tex, 255);
    }
    SDL_RenderGeometry(_renderer, tex, vertices.data(), static_cast<int>(vertices.size()),
                       indices.empty() ? nullptr : indices.data(), static_cast<int>(indices.size()));
}

void RenderService::DrawGlyph(char32_t codepoint, int pixelSize, Vec2 topLeft, Color color, float degrees, Vec2 pivot) {
    if (!_renderer || color.a <= 0) return;
    if (_fingerprinting) return Mix(codepoint, pixelSize, topLeft, color, degrees, pivot);
    if (_fast && degrees == 0 && DrawTinted(codepoint, pixelSize, 0, topLeft, color)) return;
    const Glyph& g = _fonts->GetGlyph(pixelSize, codepoint);
    if (!g.texture) return;
    FlushQueued();
    SDL_SetTextureColorMod(g.texture, ColorByte(color.r), ColorByte(color.g), ColorByte(color.b));
    SDL_SetTextureAlphaMod(g.texture, ColorByte(color.a));
    const float w = static_cast<float>(g.width), h = static_cast<float>(g.height);
    if (degrees == 0) {
        const SDL_FRect dst{std::round(topLeft.x), std::round(topLeft.y), w, h};
        SDL_RenderCopyF(_renderer, g.texture, nullptr, &dst);
        return;
    }
    // The glyph's centre goes round the pivot; the glyph turns about its own centre by the same
    // angle. Screen y points down, so counter-clockwise is a negative angle there.
    const float rad = degrees * std::numbers::pi_v<float> / 180.0f;
    const float c = std::cos(rad), s = std::sin(rad);
    const Vec2 d = topLeft + Vec2{w, h} * 0.5f - pivot;
    const Vec2 centre = pivot + Vec2{d.x * c + d.y * s, -d.x * s + d.y * c};
    const SDL_FRect dst{centre.x - w * 0.5f, centre.y - h * 0.5f, w, h};
    SDL_RenderCopyExF(_renderer, g.texture, nullptr, &dst, -degrees, nullptr, SDL_FLIP_NONE);
}

void RenderService::DrawGlyphRim(char32_t codepoint, int pixelSize, int radius, Vec2 topLeft, Color color,
                                 float degrees, Vec2 pivot) {
    if (!_renderer || color.a <= 0 || radius <= 0) return;
    if (_fingerprinting) return Mix(codepoint, pixelSize, radius, topLeft, color, degrees, pivot);
    // Faded stamps show through one another, unlike one faded picture of them all.
    if (_fast && degrees == 0 && ColorByte(color.a) == 255 && DrawTinted(codepoint, pixelSize, radius, topLeft, color))
        return;
    for (const Vec2 d : kRimStamps)
        DrawGlyph(codepoint, pixelSize, topLeft + d * static_cast<float>(radius), color, degrees, pivot);
}

// `glyph` in the key's colour (and rim), kept under `key`; null when SDL could not make it.
SDL_Surface* RenderService::MakeTinted(const TintKey& key, const SDL_Surface& glyph, Color color) {
    SDL_Surface* s = TintGlyph(glyph, key.rim, key.rgb);
    if (!s) return nullptr;
    SDL_SetSurfaceAlphaMod(s, ColorByte(color.a));
    _tinted.emplace(key, Tinted{s, _framesDrawn, Coverage(*s)});
    return s;
}

// False when the glyph should go through SDL instead.
bool RenderService::DrawTinted(char32_t codepoint, int pixelSize, int rim, Vec2 topLeft, Color color) {
    if (ColorByte(color.a) == 0) return true;
    pixelSize = std::clamp(pixelSize, FontCache::kMinPixelSize, FontCache::kMaxPixelSize);
    const Uint32 rgb = Uint32(ColorByte(color.r)) << 16 | Uint32(ColorByte(color.g)) << 8 | ColorByte(color.b);
    const TintKey key{static_cast<uint64_t>(pixelSize) << 32 | codepoint, rim, rgb};
    auto it = _tinted.find(key);
    if (it == _tinted.end()) {
        if (_tintedFrame != _framesDrawn) {
            _tintedFrame = _framesDrawn;
            _tintedMade = 0;
        }
        const Glyph& g = _fonts->GetGlyph(pixelSize, codepoint);
        if (!g.texture) return true;  // nothing to draw (a space)
        if (!g.pixels || _tintedMade >= kTintedPerFrame) return false;
        if (!MakeTinted(key, *g.pixels, color)) return false;
        ++_tintedMade;
        // As the font cache does: a counter's other digits now, not one by one as it runs.
        if (codepoint >= U'0' && codepoint <= U'9') {
            for (char32_t d = U'0'; d <= U'9'; ++d) {
                const TintKey other{static_cast<uint64_t>(pixelSize) << 32 | d, rim, rgb};
                const Glyph& digit = _fonts->GetGlyph(pixelSize, d);
                if (_tinted.contains(other) || !digit.pixels) continue;
                // SDL codes the runs and links the copy to the target on its first blit: an empty
                // one does that now, not when the digit first shows.
                if (SDL_Surface* t = MakeTinted(other, *digit.pixels, color); t && BlitTarget()) {
                    SDL_Rect none{0, 0, 0, 0}, at{0, 0, 0, 0};
                    SDL_LowerBlit(t, &none, BlitTarget(), &at);
                }
            }
        }
        it = _tinted.find(key);
    }
    it->second.lastUsed = _framesDrawn;
    SDL_Surface* s = it->second.surface;
    const SDL_Rect dst{static_cast<int>(std::round(topLeft.x)) - rim, static_cast<int>(std::round(topLeft.y)) - rim, s->w,
                       s->h};
    if (dst.x >= _viewport.xMax() || dst.y >= _viewport.yMax() || dst.x + dst.w <= _viewport.x ||
        dst.y + dst.h <= _viewport.y)
        return true;
    FlushBackground();
    if (_blits.size() == _blits.capacity()) FlushBlits();
    _blits.push_back({s, 0, dst, Color{1, 1, 1, color.a}, false, nullptr, dst.y + dst.h, &it->second.coverage, rgb});
    return true;
}

void RenderService::DebugLine(Vec2 a, Vec2 b, Color color) { _debug.push_back({a, b, -1, color}); }

void RenderService::DebugCircle(Vec2 centre, float radius, Color color) {
    _debug.push_back({centre, centre, std::max(radius, 0.0f), color});
}

void RenderService::DrawDebug(const Camera& camera) {
    if (!_debug.empty()) FlushBackground();
    FlushBlits();
    for (const DebugShape& d : _debug) {
        SetDrawColor(d.color);
        if (d.radius < 0) {
            const Vec2 a = WorldToOutput(camera, Vec3(d.a, 0)), b = WorldToOutput(camera, Vec3(d.b, 0));
            SDL_RenderDrawLineF(_renderer, a.x, a.y, b.x, b.y);
            continue;
        }
        Vec2 prev = WorldToOutput(camera, Vec3(d.a.x + d.radius, d.a.y, 0));
        for (int i = 1; i <= kDebugCircleSegments; ++i) {
            const float t = 2.0f * std::numbers::pi_v<float> * static_cast<float>(i) / kDebugCircleSegments;
            const Vec2 p = WorldToOutput(camera, Vec3(d.a.x + d.radius * std::cos(t), d.a.y + d.radius * std::sin(t), 0));
            SDL_RenderDrawLineF(_renderer, prev.x, prev.y, p.x, p.y);
            prev = p;
        }
    }
}

void RenderService::RequestScreenshot(int64_t frame, std::string path) {
    _screenshots.emplace_back(frame, std::move(path));
}

SurfacePtr RenderService::CaptureFrame() const {
    if (!_renderer) return nullptr;
    const Vec2 size = outputSize();
    SurfacePtr s(SDL_CreateRGBSurfaceWithFormat(0, static_cast<int>(size.x), static_cast<int>(size.y), 32,
                                                SDL_PIXELFORMAT_RGBA32));
    if (!s) return nullptr;
    SDL_RenderFlush(_renderer);
    if (SDL_RenderReadPixels(_renderer, nullptr, SDL_PIXELFORMAT_RGBA32, s->pixels, s->pitch) != 0) {
        Log::Warning("Render: cannot read the frame: {}", SDL_GetError());
        return nullptr;
    }
    return s;
}

namespace {

// The PNG is made in memory first: SDL_image does not report a failed write to a file.
Sint64 PngBufferWrite(SDL_RWops* rw, const void* data, size_t size, size_t count) {
    static_cast<std::string*>(rw->hidden.unknown.data1)->append(static_cast<const char*>(data), size * count);
    return static_cast<Sint64>(count);
}
size_t PngBufferWriteCount(SDL_RWops* rw, const void* data, size_t size, size_t count) {
    return static_cast<size_t>(PngBufferWrite(rw, data, size, count));
}
Sint64 PngBufferSize(SDL_RWops* rw) { return static_cast<Sint64>(static_cast<std::string*>(rw->hidden.unknown.data1)->size()); }
Sint64 PngBufferSeek(SDL_RWops* rw, Sint64 offset, int whence) {
    const Sint64 end = PngBufferSize(rw);
    return offset == 0 && (whence == RW_SEEK_CUR || whence == RW_SEEK_END) ? end : -1;
}
int PngBufferClose(SDL_RWops* rw) {
    SDL_FreeRW(rw);
    return 0;
}

bool EncodePng(SDL_Surface* surface, std::string& png) {
    SDL_RWops* rw = SDL_AllocRW();
    if (!rw) return false;
    rw->type = SDL_RWOPS_UNKNOWN;
    rw->hidden.unknown.data1 = &png;
    rw->size = PngBufferSize;
    rw->seek = PngBufferSeek;
    rw->read = [](SDL_RWops*, void*, size_t, size_t) -> size_t { return 0; };
    rw->write = PngBufferWriteCount;
    rw->close = PngBufferClose;
    return IMG_SavePNG_RW(surface, rw, 1) == 0 && !png.empty();
}

}  // namespace

bool RenderService::SaveScreenshot(const std::string& path) const {
    SurfacePtr s = CaptureFrame();
    std::string png, why;
    if (!s) why = "no frame to capture";
    else if (!EncodePng(s.get(), png)) why = IMG_GetError();
    // Replacing only a regular file there, whole: a torn picture never shows, a device is never written.
    if (why.empty() && WriteOutputFile(path, png, why)) return true;
    Log::Warning("Render: cannot save screenshot {}: {}", path, why);
    return false;
}

void RenderService::SaveRequestedScreenshots(int64_t frame) {
    for (const auto& [f, path] : _screenshots)
        if (f == frame && !SaveScreenshot(path)) ++_failedScreenshots;
    std::erase_if(_screenshots, [frame](const auto& s) { return s.first <= frame; });
}

void RenderService::SetFullscreen(bool fullscreen) {
    if (!_window || fullscreen == _fullscreen) return;
    if (fullscreen) StoreWindowedPlace();
    if (X11WithoutWindowManager(_window)) {
        // Nobody would grant a fullscreen request (SDL waits 100 ms for an answer): cover the
        // display with the window ourselves.
        if (fullscreen) {
            SDL_Rect b{};
            if (SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(_window)), &b) == 0) {
                SDL_SetWindowPosition(_window, b.x, b.y);
                SDL_SetWindowSize(_window, b.w, b.h);
                SDL_RaiseWindow(_window);
            }
        }
        _fullscreen = fullscreen;
        if (!fullscreen) RestoreWindowedPlace();
    } else if (SDL_SetWindowFullscreen(_window, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0) {
        _fullscreen = fullscreen;
    }
    // The output changed size: the next frame's letterbox is worked out from the renderer anew.
    SDL_RenderSetViewport(_renderer, nullptr);
    _drawnHashValid = false;
    _pacer.Reset();  // presenting fullscreen may wait for vsync where a window did not
}

void RenderService::StoreWindowedPlace() {
    if (!_window || _fullscreen) return;
    if (SDL_GetWindowFlags(_window) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_MAXIMIZED | SDL_WINDOW_MINIMIZED)) return;
    WindowRect r;
    SDL_GetWindowPosition(_window, &r.x, &r.y);
    SDL_GetWindowSize(_window, &r.w, &r.h);
    if (r.w < 1 || r.h < 1) return;
    _windowedPlace = r;
    if (_options.windowStore) SaveWindowRect(*_options.windowStore, r);
}

// Also tells SDL the size again: without a window manager it keeps the fullscreen size as the
// window's after leaving, and the picture would be drawn for the wrong size.
void RenderService::RestoreWindowedPlace() {
    if (!_window || !_windowedPlace) return;
    SDL_SetWindowSize(_window, _windowedPlace->w, _windowedPlace->h);
    SDL_SetWindowPosition(_window, _windowedPlace->x, _windowedPlace->y);
}

// A window manager may put its frame, not the window, where a new window was asked to open; the
// stored place would then creep down by a title bar each run. Once the frame's size is known,
// move the window once to where it was asked to be (SDL then allows for the frame).
void RenderService::SettlePlace() {
    if (_settleFrames <= 0 || _fullscreen) return;
    --_settleFrames;
    int top = 0, left = 0, x = 0, y = 0;
    if (SDL_GetWindowBordersSize(_window, &top, &left, nullptr, nullptr) != 0 || (top <= 0 && left <= 0)) return;
    SDL_GetWindowPosition(_window, &x, &y);
    if (x != _openedAt.x || y != _openedAt.y) SDL_SetWindowPosition(_window, _openedAt.x, _openedAt.y);
    _settleFrames = 0;
}

bool RenderService::UpdateWindowState() {
    if (!_events) return true;
    SettlePlace();
    if (_events->TakePlacementChanged()) {
        SDL_RenderSetViewport(_renderer, nullptr);
        StoreWindowedPlace();
        _drawnHashValid = false;
    }
    if (_events->TakeRedraw()) _drawnHashValid = false;
    if (!_events->hidden()) return true;
    _debug.clear();
    ++_framesSkipped;
    SleepOutFrame();
    return false;
}

bool RenderService::SkipUnchangedFrame(const Camera* camera, int64_t frame) {
    const bool screenshot =
        std::any_of(_screenshots.begin(), _screenshots.end(), [frame](const auto& s) { return s.first == frame; });
    if (Time::TimeScale() != 0 || screenshot) {
        _drawnHashValid = false;
        return false;
    }
    _fingerprinting = true;
    _hash = kHashSeed;
    Mix(_viewport, outputSize());
    if (camera) {
        Mix(camera->background());
        for (const WorldItem& item : _world) item.renderer->Draw(*this, *camera);
        if (_options.debugDraw)
            for (const DebugShape& d : _debug) Mix(d.a, d.b, d.radius, d.color);
    }
    for (const ScreenItem& item : _screen) item.layer->DrawScreen(*this);
    _fingerprinting = false;
    if (_drawnHashValid && _hash == _drawnHash) {
        _debug.clear();
        ++_framesSkipped;
        SleepOutFrame();
        return true;
    }
    _drawnHash = _hash;
    _drawnHashValid = true;
    return false;
}

// Nothing was presented, so no vsync wait holds the frame: sleep out the rest of it.
void RenderService::SleepOutFrame() {
    if (_options.headless) return;
    const uint64_t freq = SDL_GetPerformanceFrequency();
    const uint64_t now = SDL_GetPerformanceCounter();
    const double elapsed = _lastFrameEnd ? static_cast<double>(now - _lastFrameEnd) / static_cast<double>(freq) : 0;
    const double period = 1.0 / _pacer.targetRate();
    if (elapsed < period) SDL_Delay(static_cast<Uint32>((period - elapsed) * 1000.0));
    _lastFrameEnd = SDL_GetPerformanceCounter();
}

bool RenderService::SetVSync(bool on) {
    if (!_renderer || _options.headless) return false;
    if (SDL_RenderSetVSync(_renderer, on ? 1 : 0) != 0) return false;
    // As at opening: the software renderer never waits for the display; the pacer measures anew.
    _vsyncActive = on && !_software;
    _pacer = FramePacer(_pacer.targetRate(), _vsyncActive);
    return true;
}

void RenderService::HandleWindowKeys() {
    const auto altEnter = [](KeyCode enter) {
        return Input::GetKeyDown(enter) && (Input::GetKeyDownModifiers(enter) & kModifierAlt) != 0;
    };
    if (Input::GetKeyDown(KeyCode::F11) || altEnter(KeyCode::Return) || altEnter(KeyCode::KeypadEnter))
        SetFullscreen(!_fullscreen);
}

void RenderService::SetFastSoftwarePath(bool on) {
    _options.fastSoftwarePath = on;
    _fast = _software && on;
    EvictScaledCopies(true);
}

template <class T>
void RenderService::Join(std::vector<T*>& list, T& member) {
    member._service = this;
    member._slot = list.size();
    list.push_back(&member);
    _listsDirty = true;
}

template <class T>
void RenderService::Leave(std::vector<T*>& list, T& member) {
    if (member._service != this) return;
    T* last = list.back();
    list[member._slot] = last;
    last->_slot = member._slot;
    list.pop_back();
    member._service = nullptr;
    _listsDirty = true;
}

void RenderService::Register(Renderer& r) {
    if (r._service) return;
    r._placed = false;
    int index = 0;
    for (const auto& c : r.gameObject().components()) {
        if (c.get() == &r) break;
        if (dynamic_cast<const Renderer*>(c.get())) ++index;
    }
    r._indexOnObject = index;
    Join(_renderers, r);
}

void RenderService::Unregister(Renderer& r) { Leave(_renderers, r); }

void RenderService::Register(ScreenLayer& l) {
    if (!l._service) Join(_layers, l);
}

void RenderService::Unregister(ScreenLayer& l) { Leave(_layers, l); }

void RenderService::AdoptEnabled() {
    if (_adopted) return;
    _adopted = true;
    Engine* engine = Engine::CurrentOrNull();
    if (!engine || engine->GetService<RenderService>() != this) return;
    for (const auto& obj : engine->objects()) {
        for (const auto& c : obj->components()) {
            if (!c->isActiveAndEnabled()) continue;
            if (auto* r = dynamic_cast<Renderer*>(c.get())) Register(*r);
            else if (auto* l = dynamic_cast<ScreenLayer*>(c.get())) Register(*l);
        }
    }
}

void RenderService::RefreshDrawLists() {
    bool sort = false;
    const uint64_t hierarchy = Transform::hierarchyEpoch();
    const bool moved = hierarchy != _listsHierarchy || g_screenLayerEpoch != _listsLayers;
    if (_listsDirty || moved) {
        _listsDirty = false;
        _listsHierarchy = hierarchy;
        _listsLayers = g_screenLayerEpoch;
        _world.clear();
        for (Renderer* r : _renderers) {
            if (moved || !r->_placed) {
                // Below a screen layer (even one switched off) it is UI, drawn by that layer.
                r->_belowScreenLayer = false;
                for (const Transform* t = &r->transform(); t && !r->_belowScreenLayer; t = t->parent())
                    r->_belowScreenLayer = t->gameObject().GetComponent<ScreenLayer>() != nullptr;
                r->_placed = true;
            }
            if (!r->_belowScreenLayer)
                _world.push_back({r->_sortingLayer, r->_order, r->gameObject().id(),
                                  static_cast<size_t>(r->_indexOnObject), r});
        }
        _screen.clear();
        for (ScreenLayer* l : _layers) _screen.push_back({l->sortOrder(), l->gameObject().id(), l});
        sort = true;
    } else {
        // A sort key changed by code since the last frame.
        for (WorldItem& item : _world) {
            if (item.layer == item.renderer->_sortingLayer && item.order == item.renderer->_order) continue;
            item.layer = item.renderer->_sortingLayer;
            item.order = item.renderer->_order;
            sort = true;
        }
        for (ScreenItem& item : _screen) {
            if (item.order == item.layer->sortOrder()) continue;
            item.order = item.layer->sortOrder();
            sort = true;
        }
    }
    if (!sort) return;
    std::sort(_world.begin(), _world.end(), [](const WorldItem& a, const WorldItem& b) {
        if (a.layer != b.layer) return a.layer < b.layer;
        if (a.order != b.order) return a.order < b.order;
        if (a.object != b.object) return a.object < b.object;
        return a.index < b.index;
    });
    std::sort(_screen.begin(), _screen.end(), [](const ScreenItem& a, const ScreenItem& b) {
        return a.order != b.order ? a.order < b.order : a.object < b.object;
    });
}

void RenderService::Pace() {
    if (_options.headless) return;
    const double now =
        static_cast<double>(SDL_GetPerformanceCounter()) / static_cast<double>(SDL_GetPerformanceFrequency());
    const bool probing = _pacer.probing();
    const double sleep = _pacer.FramePresented(now);
    if (probing && _pacer.pacing())
        Log::Info("Render: vsync is not in effect ({:.0f} frames a second measured); pacing to {:.0f} Hz",
                  _pacer.measuredRate(), _pacer.targetRate());
    if (sleep > 0) std::this_thread::sleep_for(std::chrono::duration<double>(sleep));
}

void RenderService::Render() {
    Engine* engine = Engine::CurrentOrNull();
    if (!_renderer || !engine) return;
    HandleWindowKeys();
    if (!UpdateWindowState()) return;  // hidden: nobody would see it
    _inFrame = false;
    _viewport = viewport();
    const Vec2 out = outputSize();
    _inFrame = true;
    if (out != _scaledFor) {
        // The copies were made for the old size.
        EvictScaledCopies(true);
        _scaledFor = out;
    }
    AdoptEnabled();
    RefreshDrawLists();

    const float dt = engine->clock().deltaTime;
    for (const WorldItem& item : _world) item.renderer->Advance(dt);

    const int64_t frame = engine->clock().frameCount;
    if (_options.headless && _options.drawOnlyScreenshots &&
        std::none_of(_screenshots.begin(), _screenshots.end(), [frame](const auto& s) { return s.first == frame; })) {
        _debug.clear();
        std::erase_if(_screenshots, [frame](const auto& s) { return s.first <= frame; });
        _inFrame = false;
        return;
    }

    Camera* camera = Camera::Main();
    if (SkipUnchangedFrame(camera, frame)) {
        _inFrame = false;
        return;
    }
    SDL_RenderSetClipRect(_renderer, nullptr);
    const Color background = camera ? camera->background() : kNoCamera;
    if (_fast) {
        // The bars only; the view is filled before the first thing drawn, unless that covers it.
        if (_viewport.x > 0 || _viewport.y > 0 || _viewport.w < out.x || _viewport.h < out.y) {
            SetDrawColor(kLetterbox);
            SDL_RenderClear(_renderer);
        }
        _background = background;
        _backgroundPending = true;
    } else {
        SetDrawColor(kLetterbox);
        SDL_RenderClear(_renderer);
        FillRect(_viewport, background);
    }
    const SDL_Rect clip{static_cast<int>(_viewport.x), static_cast<int>(_viewport.y), static_cast<int>(_viewport.w),
                        static_cast<int>(_viewport.h)};
    SDL_RenderSetClipRect(_renderer, &clip);
    if (camera) {
        _framePpu = PixelsPerUnit(*camera);
        _frameCentre = Vec2(camera->transform().position());
        _frameCamera = camera;
        for (const WorldItem& item : _world) item.renderer->Draw(*this, *camera);
        if (_options.debugDraw) DrawDebug(*camera);
    }
    _frameCamera = nullptr;
    _debug.clear();
    for (const ScreenItem& item : _screen) item.layer->DrawScreen(*this);
    FlushQueued();
    SDL_RenderSetClipRect(_renderer, nullptr);
    _inFrame = false;

    ++_framesDrawn;
    if (_fast && _framesDrawn % kEvictEvery == 0) EvictScaledCopies(false);
    SaveRequestedScreenshots(frame);
    if (_window) {
        SDL_RenderPresent(_renderer);
        Pace();
        _lastFrameEnd = SDL_GetPerformanceCounter();
    } else {
        SDL_RenderFlush(_renderer);
    }
}

}  // namespace hk
