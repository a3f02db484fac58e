#pragma once
// A headless 960 x 540 view (canvas scale 0.5) with scripted pointers and one canvas.

#include "platform/core/engine.h"
#include "platform/render/render_service.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_event_system.h"
#include "support/headless_view.h"

#include <gtest/gtest.h>

namespace hk::test {

class ScriptedPointers : public PointerSource {
public:
    std::vector<PointerSample> now;
    void Sample(std::vector<PointerSample>& out) override { out = now; }
};

class UiFixture : public ::testing::Test {
protected:
    void SetUp() override {
        render = AddHeadlessView(engine, 960, 540);
        auto source = std::make_unique<ScriptedPointers>();
        pointers = source.get();
        ui = engine.AddService(std::make_unique<UiEventSystem>(std::move(source)));
        canvas = engine.CreateObject("canvas")->AddComponent<Canvas>();
    }

    /// An element with an image, `size` canvas units, its centre `at` canvas units from the parent's centre.
    GameObject* Element(const char* name, Vec2 at, Vec2 size, Transform* parent = nullptr, Color c = Color::White()) {
        GameObject* go = engine.CreateObject(name, parent ? parent : &canvas->transform());
        auto* rt = go->AddComponent<RectTransform>();
        rt->sizeDelta = size;
        go->transform().SetLocalPosition({at.x, at.y, 0});
        go->AddComponent<Image>(c);
        return go;
    }

    /// Window pixel of a canvas point given from the canvas centre (y up).
    static Vec2 Screen(Vec2 fromCentre) { return {480 + fromCentre.x * 0.5f, 270 - fromCentre.y * 0.5f}; }

    void Press(int64_t id, Vec2 canvasPoint, bool touch = true) { Set(id, canvasPoint, true, touch); }
    void Release(int64_t id) {
        std::erase_if(pointers->now, [id](const PointerSample& p) { return p.id == id; });
    }
    void Set(int64_t id, Vec2 canvasPoint, bool pressed, bool touch) {
        Release(id);
        pointers->now.push_back({id, Screen(canvasPoint), pressed, touch});
    }
    void Frame() { engine.RunFrame(1.0 / 60); }

    Engine engine;
    RenderService* render = nullptr;
    UiEventSystem* ui = nullptr;
    ScriptedPointers* pointers = nullptr;
    Canvas* canvas = nullptr;
};

}  // namespace hk::test
