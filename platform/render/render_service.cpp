#include "platform/render/render_service.h"

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/render/camera.h"
#include "platform/render/renderer.h"
#include "platform/render/screen_layer.h"
#include "platform/render/window_events.h"
#include "platform/render/window_setup.h"

#include "platform/input/input.h"

#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace hk {

namespace {
constexpr double kPacedFrameSeconds = 1.0 / 60.0;
constexpr Color kLetterbox = Color::Black();
constexpr Color kNoCamera = Color::FromBytes(24, 24, 24);
constexpr int kDebugCircleSegments = 24;
constexpr uint64_t kHashSeed = 0xcbf29ce484222325ULL;  // FNV-1a
constexpr uint64_t kHashPrime = 0x100000001b3ULL;

SDL_Color ToSdl(Color c) { return {ColorByte(c.r), ColorByte(c.g), ColorByte(c.b), ColorByte(c.a)}; }

bool Near(float a, float b) { return std::fabs(a - b) < 0.01f; }
}  // namespace

RenderService::RenderService(const RenderOptions& options) : _options(options) {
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
    if (_renderer) SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_BLEND);
    _fonts = std::make_unique<FontCache>(_renderer);
    _world.reserve(4096);
    _screen.reserve(16);
}

RenderService::~RenderService() {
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
    if (SDL_Surface* s = IMG_Load(path.c_str())) {
        texture = CreateTexture(s, path);
        SDL_FreeSurface(s);
    } else {
        Log::Warning("Render: cannot load image {}: {}", path, IMG_GetError());
    }
    _textures.emplace(path, texture);
    return texture;
}

std::shared_ptr<Texture> RenderService::CreateTexture(SDL_Surface* surface, std::string name) {
    if (!surface) return nullptr;
    SDL_Texture* t = _renderer ? SDL_CreateTextureFromSurface(_renderer, surface) : nullptr;
    if (t) SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    auto texture = std::make_shared<Texture>(t, surface->w, surface->h, std::move(name));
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
    return viewport().h / (2.0f * std::max(camera.size(), 1e-4f));
}

Vec2 RenderService::WorldToOutput(const Camera& camera, Vec3 world) const {
    const Rect v = viewport();
    const float ppu = PixelsPerUnit(camera);
    const Vec3 c = camera.transform().position();
    return {v.x + v.w * 0.5f + (world.x - c.x) * ppu, v.y + v.h * 0.5f - (world.y - c.y) * ppu};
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
    if (Near(bl.y, br.y) && Near(bl.x, tl.x)) {
        // Edges on whole pixels, rounded each on its own: quads that share an edge (tiles) then
        // meet exactly, with neither a gap nor an overlap at any camera position.
        const float x0 = std::round(std::min(bl.x, br.x)), x1 = std::round(std::max(bl.x, br.x));
        const float y0 = std::round(std::min(tl.y, bl.y)), y1 = std::round(std::max(tl.y, bl.y));
        const SDL_FRect dst{x0, y0, x1 - x0, y1 - y0};
        if (dst.w <= 0 || dst.h <= 0) return;
        if (!tex) {
            SetDrawColor(color);
            SDL_RenderFillRectF(_renderer, &dst);
            return;
        }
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
    float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
    if (texture && texture->width() > 0 && texture->height() > 0) {
        u0 = src.x / static_cast<float>(texture->width());
        u1 = src.xMax() / static_cast<float>(texture->width());
        v0 = src.y / static_cast<float>(texture->height());
        v1 = src.yMax() / static_cast<float>(texture->height());
    }
    const SDL_Color c = ToSdl(color);
    const SDL_Vertex v[4] = {{{bl.x, bl.y}, c, {u0, v1}},
                             {{br.x, br.y}, c, {u1, v1}},
                             {{tl.x, tl.y}, c, {u0, v0}},
                             {{tr.x, tr.y}, c, {u1, v0}}};
    static constexpr int kQuad[6] = {0, 1, 2, 1, 3, 2};
    if (tex) {
        SDL_SetTextureColorMod(tex, 255, 255, 255);
        SDL_SetTextureAlphaMod(tex, 255);
    }
    SDL_RenderGeometry(_renderer, tex, v, 4, kQuad, 6);
}

void RenderService::FillRect(const Rect& r, Color color) {
    if (!_renderer || color.a <= 0 || r.w <= 0 || r.h <= 0) return;
    if (_fingerprinting) return Mix(r, color);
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
    const Glyph& g = _fonts->GetGlyph(pixelSize, codepoint);
    if (!g.texture) return;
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

void RenderService::DebugLine(Vec2 a, Vec2 b, Color color) { _debug.push_back({a, b, -1, color}); }

void RenderService::DebugCircle(Vec2 centre, float radius, Color color) {
    _debug.push_back({centre, centre, std::max(radius, 0.0f), color});
}

void RenderService::DrawDebug(const Camera& camera) {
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

bool RenderService::SaveScreenshot(const std::string& path) const {
    SurfacePtr s = CaptureFrame();
    if (!s || IMG_SavePNG(s.get(), path.c_str()) != 0) {
        Log::Warning("Render: cannot save screenshot {}: {}", path, IMG_GetError());
        return false;
    }
    return true;
}

void RenderService::SaveRequestedScreenshots(int64_t frame) {
    for (const auto& [f, path] : _screenshots)
        if (f == frame) SaveScreenshot(path);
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
    if (elapsed < kPacedFrameSeconds) SDL_Delay(static_cast<Uint32>((kPacedFrameSeconds - elapsed) * 1000.0));
    _lastFrameEnd = SDL_GetPerformanceCounter();
}

void RenderService::HandleWindowKeys() {
    const auto altEnter = [](KeyCode enter) {
        return Input::GetKeyDown(enter) && (Input::GetKeyDownModifiers(enter) & kModifierAlt) != 0;
    };
    if (Input::GetKeyDown(KeyCode::F11) || altEnter(KeyCode::Return) || altEnter(KeyCode::KeypadEnter))
        SetFullscreen(!_fullscreen);
}

void RenderService::Collect(GameObject& go) {
    if (!go.activeInHierarchy()) return;
    if (auto* layer = go.GetComponent<ScreenLayer>()) {
        // Its subtree is UI even while the layer is switched off.
        if (layer->isActiveAndEnabled()) _screen.push_back({layer->sortOrder(), go.id(), layer});
        return;
    }
    _componentScratch.clear();
    go.GetComponents(_componentScratch);
    for (size_t i = 0; i < _componentScratch.size(); ++i) {
        Renderer* r = _componentScratch[i];
        if (r->isActiveAndEnabled()) _world.push_back({r->sortingLayer(), r->orderInLayer(), go.id(), i, r});
    }
    for (Transform* child : go.transform().children()) Collect(child->gameObject());
}

void RenderService::Pace() {
    if (_options.headless || _vsyncActive) return;
    const uint64_t freq = SDL_GetPerformanceFrequency();
    const uint64_t now = SDL_GetPerformanceCounter();
    if (_lastPresent != 0) {
        const double elapsed = static_cast<double>(now - _lastPresent) / static_cast<double>(freq);
        if (elapsed < kPacedFrameSeconds) SDL_Delay(static_cast<Uint32>((kPacedFrameSeconds - elapsed) * 1000.0));
    }
    _lastPresent = SDL_GetPerformanceCounter();
}

void RenderService::Render() {
    Engine* engine = Engine::CurrentOrNull();
    if (!_renderer || !engine) return;
    HandleWindowKeys();
    if (!UpdateWindowState()) return;  // hidden: nobody would see it
    _viewport = viewport();

    _world.clear();
    _screen.clear();
    for (const auto& obj : engine->objects())
        if (!obj->transform().parent()) Collect(*obj);
    std::sort(_world.begin(), _world.end(), [](const WorldItem& a, const WorldItem& b) {
        if (a.layer != b.layer) return a.layer < b.layer;
        if (a.order != b.order) return a.order < b.order;
        if (a.object != b.object) return a.object < b.object;
        return a.index < b.index;
    });
    std::sort(_screen.begin(), _screen.end(), [](const ScreenItem& a, const ScreenItem& b) {
        return a.order != b.order ? a.order < b.order : a.object < b.object;
    });

    const float dt = engine->clock().deltaTime;
    for (const WorldItem& item : _world) item.renderer->Advance(dt);

    const int64_t frame = engine->clock().frameCount;
    if (_options.headless && _options.drawOnlyScreenshots &&
        std::none_of(_screenshots.begin(), _screenshots.end(), [frame](const auto& s) { return s.first == frame; })) {
        _debug.clear();
        std::erase_if(_screenshots, [frame](const auto& s) { return s.first <= frame; });
        return;
    }

    Camera* camera = Camera::Main();
    if (SkipUnchangedFrame(camera, frame)) return;
    SDL_RenderSetClipRect(_renderer, nullptr);
    SetDrawColor(kLetterbox);
    SDL_RenderClear(_renderer);
    FillRect(_viewport, camera ? camera->background() : kNoCamera);
    const SDL_Rect clip{static_cast<int>(_viewport.x), static_cast<int>(_viewport.y), static_cast<int>(_viewport.w),
                        static_cast<int>(_viewport.h)};
    SDL_RenderSetClipRect(_renderer, &clip);
    if (camera) {
        for (const WorldItem& item : _world) item.renderer->Draw(*this, *camera);
        if (_options.debugDraw) DrawDebug(*camera);
    }
    _debug.clear();
    for (const ScreenItem& item : _screen) item.layer->DrawScreen(*this);
    SDL_RenderSetClipRect(_renderer, nullptr);

    ++_framesDrawn;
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
