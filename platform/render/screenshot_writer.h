#pragma once
// Pictures of chosen frames saved as PNG files: requests by frame, the picture read back from
// the display after the frame is drawn, encoded in memory and written whole (see WriteOutputFile:
// a regular file is replaced at once; a FIFO, a device or a directory at the path is refused).

#include "platform/render/surface_ptr.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace hk {

class Display;

class ScreenshotWriter {
public:
    explicit ScreenshotWriter(const Display& display) : _display(display) {}

    /// Saves the picture of frame `frame` (the engine's frame count, 1 = first) after drawing it.
    void Request(int64_t frame, std::string path);
    /// A picture of `frame` was asked for.
    bool Wants(int64_t frame) const;
    /// Saves the pictures asked of `frame`, just drawn, and forgets every request up to it.
    void SaveFrame(int64_t frame);
    /// Forgets the requests up to `frame`, which was not drawn.
    void Drop(int64_t frame);

    /// A copy of the last drawn frame (RGBA8888, output size), or null.
    SurfacePtr CaptureFrame() const;
    /// False, with a warning, unless the whole PNG reached the file (a full disk, a path that
    /// cannot be written).
    bool Save(const std::string& path) const;

    /// Requested pictures that could not be written so far.
    int failed() const { return _failed; }
    /// Those whose frame has not come yet.
    const std::vector<std::pair<int64_t, std::string>>& pending() const { return _requests; }

private:
    const Display& _display;
    std::vector<std::pair<int64_t, std::string>> _requests;
    int _failed = 0;
};

}  // namespace hk
