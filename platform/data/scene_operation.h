#pragma once
// A background scene load or unload, polled once per frame until done.

#include "platform/data/scene_handle.h"

#include <string>

namespace hk {

class SceneOperation {
public:
    /// The load or unload has taken effect (or failed).
    bool isDone() const { return _done; }
    bool failed() const { return !_error.empty(); }
    /// Why it failed; empty otherwise.
    const std::string& error() const { return _error; }
    /// The scene loaded or unloaded; invalid for a failed load.
    SceneHandle scene() const { return _scene; }

private:
    friend class SceneManager;
    bool _done = false;
    std::string _error;
    SceneHandle _scene;
};

}  // namespace hk
