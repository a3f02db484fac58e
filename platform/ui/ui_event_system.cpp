/*
 * Turns raw pointer samples into press, drag and release events for widgets. Process matches each
 * sample to a tracked pointer by id; a new press picks its widget through SelectableAt and
 * Raycast, and that widget keeps the pointer until release. Positions arrive in window coordinates
 * and are mapped to output pixels for the canvases.
 */
#include "platform/ui/ui_event_system.h"

#include "platform/core/engine.h"
#include "platform/render/render_service.h"
#include "platform/ui/canvas.h"

#include "platform/ui/input_pointer_source.h"

#include <algorithm>

namespace hk {

namespace {
constexpr Rect kNoRenderViewport{0, 0, 1920, 1080};
}  // namespace

UiEventSystem::UiEventSystem(std::unique_ptr<PointerSource> source) : _source(std::move(source)) {
    if (!_source) _source = std::make_unique<InputPointerSource>();
    _samples.reserve(16);
}

const RenderService* UiEventSystem::render() const {
    Engine* e = Engine::CurrentOrNull();
    return e ? e->GetService<RenderService>() : nullptr;
}

Rect UiEventSystem::viewport() const {
    const RenderService* r = render();
    return r && r->ok() ? r->viewport() : kNoRenderViewport;
}

Vec2 UiEventSystem::WindowToOutput(Vec2 window) const {
    const RenderService* r = render();
    return r ? r->display().WindowToOutput(window) : window;
}

GameObject* UiEventSystem::Raycast(Vec2 window) const {
    Engine* e = Engine::CurrentOrNull();
    if (!e) return nullptr;
    const Rect v = viewport();
    const Vec2 out = WindowToOutput(window);
    const Canvas* best = nullptr;
    GameObject* hit = nullptr;
    for (const auto& obj : e->objects()) {
        const Canvas* c = obj->GetComponent<Canvas>();
        if (!c || !c->isActiveAndEnabled()) continue;
        // Canvases ranked below the best are skipped before their hit test. Only a hit sets
        // `best`, so a canvas on top with nothing under the pointer leaves lower ones in play. At
        // equal sortOrder the higher id wins.
        if (best && (c->sortOrder() < best->sortOrder() ||
                     (c->sortOrder() == best->sortOrder() && obj->id() < best->gameObject().id())))
            continue;
        if (GameObject* h = c->Raycast(v, out)) {
            best = c;
            hit = h;
        }
    }
    return hit;
}

Selectable* UiEventSystem::SelectableAt(Vec2 window) const {
    GameObject* hit = Raycast(window);
    if (!hit) return nullptr;
    // A disabled selectable is passed over and the climb goes on, but one that is not interactable
    // ends it with null, so no widget further up takes the press.
    for (Transform* t = &hit->transform(); t; t = t->parent()) {
        if (t->gameObject().GetComponent<Canvas>()) break;
        if (auto* s = t->gameObject().GetComponent<Selectable>(); s && s->isActiveAndEnabled())
            return s->interactable() ? s : nullptr;
    }
    return nullptr;
}

Rect UiEventSystem::WindowRect(const GameObject& element) const {
    const Canvas* canvas = element.GetComponentInParent<Canvas>();
    if (!canvas) return {};
    const Rect out = canvas->OutputRect(viewport(), element);
    const RenderService* r = render();
    if (!r) return out;
    // Output and window may differ in scale, so both corners are mapped.
    const Vec2 a = r->display().OutputToWindow({out.x, out.y}), b = r->display().OutputToWindow({out.xMax(), out.yMax()});
    return {a.x, a.y, b.x - a.x, b.y - a.y};
}

PointerEvent UiEventSystem::MakeEvent(const PointerSample& s) const {
    return {s.id, s.position, WindowToOutput(s.position), s.touch};
}

void UiEventSystem::Process() {
    _samples.clear();
    if (_source) _source->Sample(_samples);
    for (Tracked& t : _tracked) t.seen = false;

    for (const PointerSample& s : _samples) {
        auto it = std::find_if(_tracked.begin(), _tracked.end(), [&](const Tracked& t) { return t.id == s.id; });
        const PointerEvent ev = MakeEvent(s);
        if (it == _tracked.end()) {
            if (!s.pressed) continue;
            Selectable* target = SelectableAt(s.position);
            // Tracked even without a target, so a press that began on nothing cannot press a
            // widget it later slides onto.
            _tracked.push_back({s.id, Ref<Selectable>(target), ev, true});
            if (target) target->OnPointerDown(ev);
            continue;
        }
        it->seen = true;
        it->last = ev;
        if (s.pressed) {
            if (Selectable* target = it->target.get(); target && target->isActiveAndEnabled()) target->OnPointerDrag(ev);
        } else {
            it->seen = false;  // released now
        }
    }
    // Released pointers, including those that vanished from the source.
    for (size_t i = 0; i < _tracked.size();) {
        if (_tracked[i].seen) {
            ++i;
            continue;
        }
        // Copied and erased before the handler runs, so the entry is gone whatever the handler
        // does; `i` stays, since the next entry moves into its place. A widget disabled while held
        // still hears the release, but with `over` false, as SelectableAt passes it by.
        const Tracked t = _tracked[i];
        _tracked.erase(_tracked.begin() + static_cast<std::ptrdiff_t>(i));
        if (Selectable* target = t.target.get()) target->OnPointerUp(t.last, SelectableAt(t.last.window) == target);
    }
}

}  // namespace hk
