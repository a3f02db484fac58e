// Draws a whole scene, or a region of it, to a PNG with its colliders outlined, for
// reviewing level design:
//   level_render scenes/level1.json level1.png [--region X0 Y0 X1 Y1] [--no-colliders] [--assets DIR]

#include "game/flow/stage_manager.h"
#include "game/game_types.h"
#include "platform/app/app_session.h"
#include "platform/core/engine.h"
#include "platform/data/scene_list.h"
#include "platform/data/scene_manager.h"
#include "platform/physics/collider.h"
#include "platform/render/camera.h"
#include "platform/render/render_service.h"
#include "platform/render/renderer.h"
#include "platform/render/screen_layer.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace hk;

constexpr const char* kUsage =
    "Usage: level_render SCENE OUT.png [--region X0 Y0 X1 Y1] [--stage N] [--no-colliders] [--assets DIR]\n"
    "  SCENE is a path inside the asset folder, e.g. scenes/level1.json.\n"
    "  --stage N opens the stages up to N, with the dragon's room beyond it (default 0).\n"
    "  Without --region the view frames every collider and object of the scene.\n";

bool ParseFloat(const char* s, float& out) {
    const std::string_view v(s);
    const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), out);
    return ec == std::errc() && end == v.data() + v.size();
}

struct Region {
    Vec2 lo{std::numeric_limits<float>::max()};
    Vec2 hi{std::numeric_limits<float>::lowest()};
    void Add(Vec2 p) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    bool empty() const { return lo.x > hi.x; }
};

Region SceneExtent(Engine& engine) {
    Region r;
    for (const auto& o : engine.objects()) {
        // The screen UI and the camera are not part of the level.
        if (!o->activeInHierarchy() || o->GetComponentInParent<ScreenLayer>()) continue;
        if (o->GetComponent<Renderer>()) {
            const Vec3 p = o->transform().position();
            r.Add({p.x, p.y});
        }
        if (auto* c = o->GetComponent<Collider>()) {
            const Bounds b = c->bounds();
            r.Add(b.min());
            r.Add(b.max());
        }
    }
    return r;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> positional;
    std::optional<Region> region;
    AppOptions options;
    options.headless = true;
    options.debugDraw = true;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--help" || a == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (a == "--no-colliders") {
            options.debugDraw = false;
        } else if (a == "--stage" && i + 1 < argc) {
            float stage = 0;
            if (!ParseFloat(argv[++i], stage) || stage < 0 || stage != static_cast<float>(static_cast<int>(stage))) {
                std::fprintf(stderr, "level_render: --stage expects a stage number\n%s", kUsage);
                return 2;
            }
            StageManager::s_resetStage = static_cast<int>(stage);
        } else if (a == "--assets" && i + 1 < argc) {
            options.assetsDir = argv[++i];
        } else if (a == "--region" && i + 4 < argc) {
            Region r;
            float v[4];
            for (float& f : v)
                if (!ParseFloat(argv[++i], f)) {
                    std::fprintf(stderr, "level_render: --region expects four numbers\n%s", kUsage);
                    return 2;
                }
            r.Add({v[0], v[1]});
            r.Add({v[2], v[3]});
            region = r;
        } else if (a.starts_with("--")) {
            std::fprintf(stderr, "level_render: unknown option \"%s\"\n%s", a.c_str(), kUsage);
            return 2;
        } else {
            positional.push_back(a);
        }
    }
    if (positional.size() != 2) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    options.inMemorySettings = true;
    AppSession session;
    std::string error;
    GameHooks hooks;
    hooks.registerTypes = RegisterGameTypes;  // the scene list is checked as a whole, game types and all
    if (!session.Start(options, hooks, error)) {
        std::fprintf(stderr, "level_render: %s\n", error.c_str());
        return 1;
    }
    session.scenes().SetSceneList(SceneList({positional[0]}));
    if (!session.scenes().LoadFirstScene(0, error)) {
        std::fprintf(stderr, "level_render: %s\n", error.c_str());
        return 1;
    }
    Engine& engine = session.engine();
    engine.RunFrame();  // colliders reach the physics world

    for (const auto& o : engine.objects())
        if (o->GetComponent<ScreenLayer>()) o->SetActive(false);  // the level, not its HUD
    const Region r = region ? *region : SceneExtent(engine);
    Camera* camera = Camera::Main();
    if (!camera) camera = engine.CreateObject("level_render camera")->AddComponent<Camera>();
    if (!r.empty()) {
        const Vec2 centre = (r.lo + r.hi) * 0.5f;
        const Vec2 half = (r.hi - r.lo) * 0.5f;
        const float aspect = 16.0f / 9.0f;
        camera->transform().SetPosition({centre.x, centre.y, camera->transform().position().z});
        camera->SetSize(std::max(half.y, half.x / aspect) * 1.05f + 0.5f);
    }
    session.render().RequestScreenshot(engine.clock().frameCount + 1, positional[1]);
    engine.RunFrame();
    std::printf("wrote %s\n", positional[1].c_str());
    return 0;
}
