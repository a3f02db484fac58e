/*
 * Turns frames that were just drawn into PNG files. Requests wait as pairs of frame and path;
 * SaveFrame picks the matching ones, and Save reads the pixels back, encodes them into a string
 * through a custom SDL_RWops and hands that string to WriteOutputFile. A failed save is counted
 * but not tried again, since Drop then removes its request too.
 */
#include "platform/render/screenshot_writer.h"

#include "platform/log/log.h"
#include "platform/settings/atomic_file.h"
#include "platform/window/display.h"

#include <SDL_image.h>

#include <algorithm>
#include <system_error>

namespace hk {

namespace {

// The PNG is made in memory first: SDL_image does not report a failed write to a file.
Sint64 PngBufferWrite(SDL_RWops* rw, const void* data, size_t size, size_t count) {
    static_cast<std::string*>(rw->hidden.unknown.data1)->append(static_cast<const char*>(data), size * count);
    // SDL expects the number of objects, not bytes: 4 objects of 16 bytes append 64 bytes and
    // return 4.
    return static_cast<Sint64>(count);
}
size_t PngBufferWriteCount(SDL_RWops* rw, const void* data, size_t size, size_t count) {
    return static_cast<size_t>(PngBufferWrite(rw, data, size, count));
}
Sint64 PngBufferSize(SDL_RWops* rw) { return static_cast<Sint64>(static_cast<std::string*>(rw->hidden.unknown.data1)->size()); }
Sint64 PngBufferSeek(SDL_RWops* rw, Sint64 offset, int whence) {
    const Sint64 end = PngBufferSize(rw);
    // Writes only append, so the position is the size: asking for it or going to the end succeeds,
    // any other seek fails.
    return offset == 0 && (whence == RW_SEEK_CUR || whence == RW_SEEK_END) ? end : -1;
}
int PngBufferClose(SDL_RWops* rw) {
    // Frees the handle alone; the string belongs to the caller of EncodePng.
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
    // The 1 makes SDL_image close rw, which frees it through PngBufferClose.
    return IMG_SavePNG_RW(surface, rw, 1) == 0 && !png.empty();
}

}  // namespace

void ScreenshotWriter::Request(int64_t frame, std::string path) { _requests.emplace_back(frame, std::move(path)); }

bool ScreenshotWriter::Wants(int64_t frame) const {
    return std::any_of(_requests.begin(), _requests.end(), [frame](const auto& s) { return s.first == frame; });
}

void ScreenshotWriter::SaveFrame(int64_t frame) {
    for (const auto& [f, path] : _requests)
        if (f == frame && !Save(path)) ++_failed;
    Drop(frame);
}

void ScreenshotWriter::Drop(int64_t frame) {
    // Earlier frames go too, as their picture can no longer be taken.
    std::erase_if(_requests, [frame](const auto& s) { return s.first <= frame; });
}

SurfacePtr ScreenshotWriter::CaptureFrame() const {
    SDL_Renderer* renderer = _display.sdlRenderer();
    if (!renderer) return nullptr;
    const Vec2 size = _display.outputSize();
    SurfacePtr s(SDL_CreateRGBSurfaceWithFormat(0, static_cast<int>(size.x), static_cast<int>(size.y), 32,
                                                SDL_PIXELFORMAT_RGBA32));
    if (!s) return nullptr;
    // Draw commands SDL still holds must reach the target before it is read.
    SDL_RenderFlush(renderer);
    if (SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGBA32, s->pixels, s->pitch) != 0) {
        Log::Warning("Render: cannot read the frame: {}", SDL_GetError());
        return nullptr;
    }
    return s;
}

bool ScreenshotWriter::Save(const std::string& path) const {
    SurfacePtr s = CaptureFrame();
    std::string png, why;
    if (!s) why = "no frame to capture";
    else if (!EncodePng(s.get(), png)) why = IMG_GetError();
    if (why.empty() && WriteOutputFile(path, png, why)) return true;
    Log::Warning("Render: cannot save screenshot {}: {}", path, why);
    return false;
}

}  // namespace hk
