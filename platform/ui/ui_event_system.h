#pragma once
// Delivers pointer presses, drags and releases to the UI's selectables, once per frame in
// BeginFrame, on real time (it works at time scale 0). Add it after the input service so
// it reads the frame's fresh input. Each pointer (the mouse, every finger) is tracked on
// its own, so two buttons can be held at once. A press goes to the topmost canvas (highest
// sortOrder) whose active image lies under the pointer; an image without a selectable
// above it swallows the press.

#include "platform/core/engine_service.h"
#include "platform/core/ref.h"
#include "platform/render/rect.h"
#include "platform/ui/pointer_source.h"
#include "platform/ui/selectable.h"

#include <memory>
#include <vector>

namespace hk {

class Canvas;
class GameObject;
class RenderService;

class UiEventSystem : public EngineService {
public:
    /// Null uses the input service's mouse and touches (when the input library is built in).
    explicit UiEventSystem(std::unique_ptr<PointerSource> source = nullptr);
    void SetSource(std::unique_ptr<PointerSource> source) { _source = std::move(source); }

    /// This frame's pointers, as sampled.
    const std::vector<PointerSample>& pointers() const { return _samples; }
    /// The topmost raycast image under a window point, or null.
    GameObject* Raycast(Vec2 window) const;
    /// The selectable that would take a press at a window point, or null.
    Selectable* SelectableAt(Vec2 window) const;
    /// `element`'s screen rectangle in window coordinates; empty if it has no canvas.
    Rect WindowRect(const GameObject& element) const;
    /// The view rectangle the canvases are laid out in, output pixels.
    Rect viewport() const;

    /// Samples the pointers and dispatches their events (BeginFrame calls it).
    void Process();
    void BeginFrame() override { Process(); }

private:
    struct Tracked {
        int64_t id;
        Ref<Selectable> target;
        PointerEvent last;
        bool seen;
    };
    PointerEvent MakeEvent(const PointerSample& s) const;
    Vec2 WindowToOutput(Vec2 window) const;
    const RenderService* render() const;

    std::unique_ptr<PointerSource> _source;
    std::vector<PointerSample> _samples;
    std::vector<Tracked> _tracked;
};

}  // namespace hk
