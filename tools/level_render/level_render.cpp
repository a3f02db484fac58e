// Draws a whole scene, or a region of it, to a PNG with its colliders outlined, for
// reviewing level design:
//   level_render scenes/sandbox.json sandbox.png [--region X0 Y0 X1 Y1] [--stage N] [--no-colliders]
//                [--assets DIR] [--reach FORMS | --reach ROUTES.json]
// --reach marks what each form of the sword reaches from every piece of ground: a line as high
// above it as the highest ledge the form reliably climbs, and from each drop a line as long as
// the widest gap it reliably crosses, both in the form's colour. Given the route finder's report
// (route_finder --report writes ROUTES.json beside its Markdown) it marks instead each press
// window of the forgiving lines of the open stages' crossings: where the knight is over the
// frames the press may come in, above the ground, with a tick where it comes on time.

#include "game/flow/stage_manager.h"
#include "game/game_types.h"
#include "platform/app/app_session.h"
#include "platform/core/engine.h"
#include "platform/data/scene_list.h"
#include "platform/data/scene_manager.h"
#include "platform/physics/collider.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/rigid_body.h"
#include "platform/render/camera.h"
#include "platform/render/render_service.h"
#include "platform/render/renderer.h"
#include "platform/render/screen_layer.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>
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
    "  SCENE is a path inside the asset folder, e.g. scenes/sandbox.json.\n"
    "  --stage N opens the stages up to N, with the dragon's room beyond it (default 0).\n"
    "  Without --region the view frames every collider and object of the scene.\n"
    "  --reach 2,3,4 marks those forms' reach (colours: 0 yellow, 1 orange, 2 pink, 3 cyan, 4 red).\n"
    "  --reach ROUTES.json marks the press windows the route finder's report gives for the crossings\n"
    "    with the open stage's blade (--stage), in that blade's colour.\n";

// World units, per form, measured by reach_sweep at the knight's walk of 6 units per second (the
// worst of run-ups 2, 3 and 5 units).
constexpr float kLedgeReach[] = {1.25f, 1.75f, 2.25f, 3.0f, 3.75f};
constexpr float kGapReach[] = {3.0f, 3.5f, 4.0f, 4.5f, 4.0f};
constexpr int kForms = 5;
constexpr float kStepDown = 0.55f;  // world units: a lower drop is a step, not a pit
constexpr float kPitWidest = 6.5f;  // world units: the ground must come back within this for a pit
const Color kFormColors[kForms] = {Color::FromBytes(255, 230, 40), Color::FromBytes(255, 150, 30),
                                   Color::FromBytes(255, 90, 200), Color::FromBytes(60, 230, 255),
                                   Color::FromBytes(255, 50, 50)};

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

/// The top faces of the scene's solid ground: every fixed box collider's top edge.
struct Face {
    float x0, x1, y;
};

std::vector<Face> GroundTops(Engine& engine) {
    std::vector<Face> out;
    for (const auto& o : engine.objects()) {
        if (!o->activeInHierarchy()) continue;
        const auto* box = o->GetComponent<BoxCollider>();
        if (!box || box->isTrigger()) continue;
        if (const RigidBody* body = box->attachedRigidbody(); body && body->bodyType() != BodyType::Static)
            continue;
        const Bounds b = box->bounds();
        out.push_back({b.min().x, b.max().x, b.max().y});
    }
    return out;
}

/// A line a few pixels thick, so it reads at a whole stage's scale.
void ThickLine(RenderService& render, Vec2 a, Vec2 b, Color c, float pixel) {
    for (float d : {-pixel, 0.0f, pixel}) render.debugShapes().Line(a + Vec2(0, d), b + Vec2(0, d), c);
}

void MarkReach(RenderService& render, Engine& engine, const std::vector<int>& forms, float pixel) {
    const std::vector<Face> tops = GroundTops(engine);
    // Where the ground at `x` stands, below `y`: the highest top there, or none.
    const auto groundAt = [&](float x, float y) {
        float best = std::numeric_limits<float>::lowest();
        for (const Face& f : tops)
            if (f.x0 <= x && x <= f.x1 && f.y <= y + 1e-3f) best = std::max(best, f.y);
        return best;
    };
    for (const int form : forms) {
        const Color c = kFormColors[form];
        // The forms' marks stand a little apart so that all of them show where they meet.
        const float lift = pixel * 4 * static_cast<float>(form);
        for (const Face& f : tops) {
            const float climb = f.y + kLedgeReach[form] + lift;
            ThickLine(render, {f.x0, climb}, {f.x1, climb}, c.WithAlpha(0.8f), pixel);
            // A pit after the face's right end (the ground drops and comes back about as high
            // soon after): the widest gap the form crosses from there.
            const float after = groundAt(f.x1 + 0.05f, f.y);
            const bool above = std::any_of(tops.begin(), tops.end(), [&](const Face& g) {
                return g.x0 <= f.x1 + 0.05f && f.x1 + 0.05f <= g.x1 && g.y > f.y + 1e-3f;
            });
            if (above || after > f.y - kStepDown) continue;
            float farSide = std::numeric_limits<float>::max();
            for (const Face& g : tops)
                if (g.x0 > f.x1 + 0.05f && g.y >= f.y - kStepDown) farSide = std::min(farSide, g.x0);
            if (farSide - f.x1 > kPitWidest) continue;  // a drop to lower ground, not a pit
            const float y = f.y + lift, x1 = f.x1 + kGapReach[form];
            ThickLine(render, {f.x1, y}, {x1, y}, c, pixel);
            ThickLine(render, {x1, y - 0.3f}, {x1, y + 0.3f}, c, pixel);
        }
    }
}

/// The press windows of the report's forgiving lines for form `form`: one mark each, lifted
/// above the ground where the knight is, in turns so that neighbours stay apart.
bool MarkWindows(RenderService& render, Engine& engine, const std::string& path, int form, float pixel,
                 std::string& error) {
    std::ifstream in(path);
    if (!in) {
        error = path + ": cannot be read";
        return false;
    }
    const nlohmann::json report = nlohmann::json::parse(in, nullptr, false);
    if (report.is_discarded() || !report.contains("crossings") || !report["crossings"].is_array()) {
        error = path + ": not a route finder report (no \"crossings\" list)";
        return false;
    }
    const std::vector<Face> tops = GroundTops(engine);
    const auto groundAt = [&](float x) {
        float best = -1e9f;
        for (const Face& f : tops)
            if (f.x0 <= x && x <= f.x1) best = std::max(best, f.y);
        return best < -1e8f ? 0.0f : best;
    };
    const Color c = kFormColors[std::clamp(form, 0, kForms - 1)];
    int marked = 0;
    for (size_t i = 0; i < report["crossings"].size(); ++i) {
        const nlohmann::json& crossing = report["crossings"][i];
        if (crossing.value("form", -1) != form || !crossing.contains("forgiving")) continue;
        const nlohmann::json& windows = crossing["forgiving"].value("windows", nlohmann::json::array());
        for (size_t k = 0; k < windows.size(); ++k) {
            const nlohmann::json& w = windows[k];
            if (!w.contains("x") || !w["x"].is_array() || w["x"].size() != 2 || !w["x"][0].is_number() ||
                !w["x"][1].is_number()) {
                error = path + ": /crossings/" + std::to_string(i) + "/forgiving/windows/" + std::to_string(k) +
                        "/x: expected [x0, x1]";
                return false;
            }
            const float x0 = w["x"][0].get<float>(), x1 = w["x"][1].get<float>();
            const float at = w.value("at", (x0 + x1) / 2);
            const float y = groundAt(at) + 2.2f + 0.35f * static_cast<float>(k % 3);
            ThickLine(render, {x0, y}, {x1, y}, c, pixel);
            for (const float x : {x0, x1}) ThickLine(render, {x, y - 0.12f}, {x, y + 0.12f}, c, pixel);
            render.debugShapes().Line({at, y - 0.3f}, {at, y + 0.3f}, Color::FromBytes(255, 255, 255));
            ++marked;
        }
    }
    std::printf("marked %d press windows of form %d\n", marked, form);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> positional;
    std::optional<Region> region;
    AppOptions options;
    std::vector<int> reachForms;
    std::string windowsReport;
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
        } else if (a == "--reach" && i + 1 < argc && std::string_view(argv[i + 1]).ends_with(".json")) {
            windowsReport = argv[++i];
        } else if (a == "--reach" && i + 1 < argc) {
            std::string_view list(argv[++i]);
            while (!list.empty()) {
                const size_t comma = list.find(',');
                const std::string_view item = list.substr(0, comma);
                int form = -1;
                const auto [end, ec] = std::from_chars(item.data(), item.data() + item.size(), form);
                if (ec != std::errc() || end != item.data() + item.size() || form < 0 || form >= kForms) {
                    std::fprintf(stderr, "level_render: --reach expects forms 0 to 4, e.g. 2,3,4\n%s", kUsage);
                    return 2;
                }
                reachForms.push_back(form);
                list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);
            }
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
    // One output pixel in world units: the view is 1080 pixels high.
    const float pixel = camera->size() * 2 / 1080;
    if (!reachForms.empty()) {
        session.render().SetDebugDraw(true);
        MarkReach(session.render(), engine, reachForms, pixel);
    }
    if (!windowsReport.empty()) {
        session.render().SetDebugDraw(true);
        if (!MarkWindows(session.render(), engine, windowsReport, StageManager::s_resetStage, pixel, error)) {
            std::fprintf(stderr, "level_render: %s\n", error.c_str());
            return 1;
        }
    }
    session.render().screenshots().Request(engine.clock().frameCount + 1, positional[1]);
    engine.RunFrame();
    std::printf("wrote %s\n", positional[1].c_str());
    return 0;
}
