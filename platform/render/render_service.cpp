/*
 * Takes each frame from the draw list to the window, and maps between world units and output
 * pixels. Render leaves early for a hidden window, a frame without a wanted screenshot, or an
 * unchanged picture; otherwise DrawCalls runs once to draw, preceded on the retained fast path by
 * a run that only finds the changed cells. Renderers reach their target through _painter, so a
 * pass that swaps it must put _sdlPainter back. _inFrame and _frameCamera decide whether the
 * transforms use values stored for the frame or work them out afresh.
 */
#include "platform/render/render_service.h"

#include "platform/core/engine.h"
#include "platform/core/time.h"
#include "platform/render/camera.h"
#include "platform/render/renderer.h"
#include "platform/render/screen_layer.h"

#include <algorithm>
#include <cmath>

namespace hk {

namespace {
constexpr Color kNoCamera = Color::FromBytes(24, 24, 24);
}  // namespace

// Members are built in the header's order, not this list's: the display has to come first, since
// the textures, fonts, blitter and painter are made from it or its SDL renderer.
RenderService::RenderService(const RenderOptions& options)
    : _options(options),
      _display(options),
      _textures(_display.sdlRenderer(), options.headless, options.rasterCacheDir, _display.opaqueFormat()),
      _fonts(std::make_unique<FontCache>(_display.sdlRenderer())),
      _blitter(_display, *_fonts),
      _sdlPainter(_display.sdlRenderer(), *_fonts, _blitter),
      _damagePainter(_damage, *_fonts),
      _painter(&_sdlPainter),
      _screenshots(_display) {
    static_cast<DisplayOptions&>(_options) = _display.options();
    SetFastSoftwarePath(_options.fastSoftwarePath);
}

RenderService::~RenderService() = default;

void RenderService::SetFastSoftwarePath(bool on) {
    _options.fastSoftwarePath = on;
    // The switch alone is not enough: with a hardware renderer the fast path stays off.
    const bool fast = _display.isSoftware() && on;
    _textures.SetFastPath(fast);
    _sdlPainter.SetFastPath(fast);
    _blitter.EvictAll();
    // The last picture came from the other path, so it cannot serve as the base for drawing only
    // changes.
    _damage.Invalidate();
}

void RenderService::SetRetainedFrames(bool on) {
    _retainedFrames = on;
    _damage.Invalidate();
}

// ---------------------------------------------------------------------------------------------
// Coordinate transforms

Rect RenderService::viewport() const {
    // Within a frame the stored view is used, so all its draw calls agree on one geometry.
    if (_inFrame) return _viewport;
    const Vec2 out = outputSize();
    // Fits the full width first, then the full height if that is too tall. 1920 x 1200 gives a
    // 1920 x 1080 view at y 60; 2560 x 1080 would need a height of 1440, so it gives 1920 x 1080
    // at x 320.
    float w = out.x, h = out.x / kViewAspect;
    if (h > out.y) {
        h = out.y;
        w = out.y * kViewAspect;
    }
    return {std::floor((out.x - w) * 0.5f), std::floor((out.y - h) * 0.5f), w, h};
}

float RenderService::PixelsPerUnit(const Camera& camera) const {
    if (&camera == _frameCamera) return _framePpu;
    // The camera's size is half the view's height in world units: size 5 in a 1080-pixel view
    // gives 108 pixels per unit. The lower bound avoids dividing by zero.
    return viewport().h / (2.0f * std::max(camera.size(), 1e-4f));
}

Vec2 RenderService::WorldToOutput(const Camera& camera, Vec3 world) const {
    const Rect& v = _inFrame ? _viewport : viewport();
    const float ppu = PixelsPerUnit(camera);
    const Vec2 c = &camera == _frameCamera ? _frameCentre : Vec2(camera.transform().position());
    // World y points up and output y down, hence the minus. At 108 pixels per unit in a 1080-pixel
    // view at y 0, a point 2 units above the camera lands at 540 - 216 = 324.
    return {v.x + v.w * 0.5f + (world.x - c.x) * ppu, v.y + v.h * 0.5f - (world.y - c.y) * ppu};
}

bool RenderService::InView(const Camera& camera, Vec2 centre, float radius) const {
    const Rect& v = _inFrame ? _viewport : viewport();
    const float ppu = PixelsPerUnit(camera);
    const Vec2 c = &camera == _frameCamera ? _frameCentre : Vec2(camera.transform().position());
    // Widens the view by the radius and tests the centre against that box. A circle just off a
    // corner may still pass, but one that overlaps the view is not rejected.
    const float halfW = v.w * 0.5f / ppu + radius, halfH = v.h * 0.5f / ppu + radius;
    return std::fabs(centre.x - c.x) <= halfW && std::fabs(centre.y - c.y) <= halfH;
}

// The inverse of WorldToOutput on the plane z = 0.
Vec3 RenderService::OutputToWorld(const Camera& camera, Vec2 output) const {
    const Rect v = viewport();
    const float ppu = PixelsPerUnit(camera);
    const Vec3 c = camera.transform().position();
    return {c.x + (output.x - v.x - v.w * 0.5f) / ppu, c.y - (output.y - v.y - v.h * 0.5f) / ppu, 0};
}

// ---------------------------------------------------------------------------------------------
// The frame

void RenderService::AdoptEnabled() {
    // The scan of the engine's objects happens at most once, in the first frame that gets this
    // far.
    if (_adopted) return;
    _adopted = true;
    Engine* engine = Engine::CurrentOrNull();
    if (!engine || engine->GetService<RenderService>() != this) return;
    for (const auto& obj : engine->objects()) {
        for (const auto& c : obj->components()) {
            if (!c->isActiveAndEnabled()) continue;
            // A component that is both a Renderer and a ScreenLayer would be added only as a
            // Renderer.
            if (auto* r = dynamic_cast<Renderer*>(c.get())) _drawList.Add(*r);
            else if (auto* l = dynamic_cast<ScreenLayer*>(c.get())) _drawList.Add(*l);
        }
    }
}

void RenderService::DrawDebugShapes(Painter& painter, const Camera& camera) {
    _debug.Draw(painter, [&](Vec2 world) { return WorldToOutput(camera, Vec3(world, 0)); });
}

// A frame nobody needs to see again: its shapes go, and a window sleeps out the rest of it.
void RenderService::SkipFrame() {
    // Shapes last one frame; without this, those of skipped frames would pile up in the next drawn
    // one.
    _debug.Clear();
    ++_framesSkipped;
    _display.SleepOutFrame();
}

// While time stands still, draw calls are only fingerprinted first; an equal fingerprint skips drawing.
bool RenderService::SkipUnchangedFrame(const Camera* camera, int64_t frame) {
    // Such a frame is drawn without a fingerprint, so the stored hash no longer describes the
    // picture on screen and must not be compared with later.
    if (Time::TimeScale() != 0 || _screenshots.Wants(frame)) {
        _drawnHashValid = false;
        return false;
    }
    _fingerprint.Begin();
    // The view and output size go in as well, so a resize alone makes the frame count as changed.
    _fingerprint.Mix(_viewport, outputSize());
    _painter = &_fingerprint;
    if (camera) {
        _fingerprint.Mix(camera->background());
        for (const DrawList::WorldItem& item : _drawList.world()) item.renderer->Draw(*this, *camera);
        if (_options.debugDraw) DrawDebugShapes(_fingerprint, *camera);
    }
    for (const DrawList::ScreenItem& item : _drawList.screen()) item.layer->DrawScreen(*this);
    _painter = &_sdlPainter;
    if (_drawnHashValid && _fingerprint.hash() == _drawnHash) {
        SkipFrame();
        return true;
    }
    // Recorded before the drawing itself: returning false sends Render on to draw these same
    // calls.
    _drawnHash = _fingerprint.hash();
    _drawnHashValid = true;
    return false;
}

void RenderService::Render() {
    Engine* engine = Engine::CurrentOrNull();
    if (!_display.ok() || !engine) return;
    if (!_display.BeginFrame()) return SkipFrame();  // hidden: nobody would see it
    const bool redraw = _display.TakeRedraw();
    // Dropping the hash makes sure the frame is drawn even if its calls equal the last ones.
    if (redraw) _drawnHashValid = false;
    // viewport() returns the stored rectangle while this is set, so it is cleared to measure the
    // output anew and set again once _viewport holds the result.
    _inFrame = false;
    _viewport = viewport();
    const Vec2 out = outputSize();
    _inFrame = true;
    _blitter.SetOutputSize(out);
    AdoptEnabled();
    _drawList.Refresh();

    // Advancing comes before the return for unwanted screenshots, so particles keep moving through
    // headless frames that are not drawn.
    const float dt = _redrawing ? 0.0f : engine->clock().deltaTime;
    if (!_redrawing)
        for (const DrawList::WorldItem& item : _drawList.world()) item.renderer->Advance(dt);

    const int64_t frame = engine->clock().frameCount;
    if (_options.headless && _options.drawOnlyScreenshots && !_screenshots.Wants(frame)) {
        _debug.Clear();
        _screenshots.Drop(frame);
        _inFrame = false;
        return;
    }

    Camera* camera = Camera::Main();
    if (SkipUnchangedFrame(camera, frame)) {
        _inFrame = false;
        return;
    }
    const Color background = camera ? camera->background() : kNoCamera;
    if (camera) {
        // Must come before _frameCamera is set: once that points at this camera, PixelsPerUnit
        // would hand back the previous frame's _framePpu.
        _framePpu = PixelsPerUnit(*camera);
        _frameCentre = Vec2(camera->transform().position());
        _frameCamera = camera;
    }
    // Drawn whole to compare with, the grid keeps the last frame's cells: the picture is the same.
    const bool retained = _sdlPainter.fastPath() && _retainedFrames && !_redrawWhole;
    if (retained) FindDamage(camera, background, redraw);
    // Null means no limit: the painters draw the whole picture and Present gets no list of changed
    // parts.
    DamageGrid* damage = retained && !_damage.everything() ? &_damage : nullptr;
    _blitter.SetDamage(damage);
    _sdlPainter.SetDamage(damage);
    if (_sdlPainter.fastPath()) _blitter.BeginFrame(_viewport, background, _framesDrawn);
    _sdlPainter.BeginFrame(_viewport, out, background);
    DrawCalls(_sdlPainter, camera);
    _sdlPainter.EndFrame();
    // The limit holds for this frame's calls only.
    _blitter.SetDamage(nullptr);
    _sdlPainter.SetDamage(nullptr);
    _inFrame = false;

    ++_framesDrawn;
    if (_sdlPainter.fastPath()) _blitter.EndFrame(_framesDrawn);
    // Saved before Present, since SDL does not promise that a back buffer keeps its contents after
    // being presented.
    _screenshots.SaveFrame(frame);
    // The window is sent only what changed.
    _display.Present(damage ? &_damage.changedRects() : nullptr);
}

// Goes through Render with flags that suppress Advance. The hash is dropped because with time
// standing still the same calls would otherwise be skipped as unchanged.
void RenderService::Redraw(bool whole) {
    _redrawing = true;
    _redrawWhole = whole;
    _drawnHashValid = false;
    Render();
    _redrawing = _redrawWhole = false;
}

// Every draw call of the frame, in order, into `painter`.
void RenderService::DrawCalls(Painter& painter, Camera* camera) {
    if (camera) {
        for (const DrawList::WorldItem& item : _drawList.world()) item.renderer->Draw(*this, *camera);
        if (_options.debugDraw) DrawDebugShapes(painter, *camera);
    }
    // Screen layers run without the stored camera, so a transform they ask for reads the camera's
    // position and size as they are then. After a looking pass the pointer is put back and the
    // debug shapes are kept, as the drawing pass needs both; after the drawing pass it stays null
    // until the next frame sets it.
    const Camera* drawn = _frameCamera;
    _frameCamera = nullptr;
    for (const DrawList::ScreenItem& item : _drawList.screen()) item.layer->DrawScreen(*this);
    // Looking first, the calls are made again to draw them.
    if (&painter == &_sdlPainter) _debug.Clear();
    else _frameCamera = drawn;
}

// The frame's calls looked at first: which cells of the picture they change.
void RenderService::FindDamage(Camera* camera, Color background, bool redraw) {
    const SDL_Surface* target = _display.softwareTarget();
    const Vec2 out = outputSize();
    // Covers what no draw call carries: the view, the output size and the background colour.
    FingerprintPainter seed;
    seed.Mix(_viewport, out, background);
    // A new window surface, or one the window system lost, holds nothing of the last frame.
    _damage.Begin(static_cast<int>(out.x), static_cast<int>(out.y), seed.hash(),
                  redraw || target != _retainedTarget || !target);
    // Remembered so that the next frame can tell whether it still draws into the same surface.
    _retainedTarget = target;
    // Renderers fetch their painter from the service, so passing one to DrawCalls is not enough;
    // this redirects their calls too.
    _painter = &_damagePainter;
    DrawCalls(_damagePainter, camera);
    _painter = &_sdlPainter;
    // Render asks the grid for its changed cells only after this.
    _damage.Finish();
}

}  // namespace hk
