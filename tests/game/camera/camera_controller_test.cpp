/*
 * Runs a camera rig frame by frame at a fixed 60 Hz and checks where it goes. The rig object
 * follows a target while its camera child carries the shake, so the tests read following from the
 * rig's position and shaking from the child's local offset. Options come from the shared settings
 * store, and a test that needs a certain value stores it before the rig reads it. Only one
 * controller may exist at a time, so the table tests destroy their rig and flush it before the
 * next case builds another.
 */
#include "game/camera/camera_controller.h"
#include "game/entities/base_actor.h"
#include "game/entities/base_entity.h"
#include "platform/core/engine.h"
#include "platform/core/time.h"
#include "platform/data/type_registry.h"
#include "platform/render/camera.h"
#include "platform/settings/settings_store.h"

#include <gtest/gtest.h>

#include <glm/gtc/epsilon.hpp>

#include <optional>
#include <string>
#include <variant>
#include "support/fixed_frames.h"

namespace hk {
namespace {

using Walker = BaseActor;

// One frame's length. A rate r covers r * kDt of the remaining way in a frame, so a rate of 3
// covers 0.05.
constexpr float kDt = 1.0f / 60.0f;
const Vec3 kCamOffset{0, 0, -10};

void ExpectNear(Vec3 actual, Vec3 expected) {
    // Compares each component on its own with an absolute tolerance, so a miss on one axis is
    // enough to fail.
    EXPECT_TRUE(glm::all(glm::epsilonEqual(actual, expected, 1e-4f)))
        << "(" << actual.x << ", " << actual.y << ", " << actual.z << ") vs (" << expected.x << ", "
        << expected.y << ", " << expected.z << ")";
}

class CameraRig : public ::testing::Test {
protected:
    CameraRig() : engine(Config()) {}
    static EngineConfig Config() { return test::FixedFrames(kDt); }

    // `facing` is the sign that look-ahead multiplies the target's right axis by: 1 looks right,
    // -1 left and 0 nowhere.
    Walker* MakeTarget(Vec3 at, float facing = 1) {
        auto* go = engine.CreateObject("player");
        go->transform().SetPosition(at);
        auto* w = go->AddComponent<Walker>();
        w->_facingDir = facing;
        return w;
    }
    GameObject* MakeMarker(Vec3 at) {
        auto* go = engine.CreateObject("bound");
        go->transform().SetPosition(at);
        return go;
    }
    // The rig at the origin with its camera child; `setUp` fills the level values before creation.
    template <class F>
    CameraController* MakeRig(F&& setUp) {
        auto* rig = engine.CreateObject("rig");
        // A component added to an active object starts up at once, as the last test relies on.
        // Keeping the rig inactive until it is wired lets the controller start with its camera and
        // level values in place.
        rig->SetActive(false);
        cam = engine.CreateObject("cam", &rig->transform());
        cam->transform().SetLocalPosition(kCamOffset);
        auto* c = rig->AddComponent<CameraController>();
        c->_cam = cam;
        setUp(*c);
        rig->SetActive(true);
        return c;
    }
    CameraController* MakeRig() {
        return MakeRig([](CameraController&) {});
    }
    Vec3 RigPos(CameraController* c) { return c->transform().position(); }
    // Following moves the parent, so what differs from the resting local position is the shake
    // alone.
    Vec3 ShakeOffset() { return cam->transform().localPosition() - kCamOffset; }

    Engine engine;
    GameObject* cam = nullptr;
};

// The way covered in one frame is the rate times the frame time, at most all of it: 3 / 60 gives
// 0.05 and takes the rig from the origin to (0.5, 0.2, 0.1), while 120 / 60 would be 2 and is
// capped at 1.
TEST_F(CameraRig, FollowFraction) {
    struct Case {
        const char* name;
        int predictive;  // stored option
        float followRate;
        bool snap;
        float fraction;  // of the way to the target covered in one 60 Hz frame
    } cases[] = {
        {"smoothed", 1, 3, false, 0.05f},
        {"fraction capped at all", 1, 120, false, 1},
        {"exact when not predictive", 0, 3, false, 1},
        {"snap covers all", 1, 3, true, 1},
    };
    const Vec3 target{10, 4, 2};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Settings().SetInt(CameraController::CAM_PREDICTIVE_KEY, k.predictive);
        auto* t = MakeTarget(target);
        auto* c = MakeRig([&](CameraController& cc) { cc._followRate = k.followRate; });
        c->_followTarget = t;
        if (k.snap) {
            // The snap case runs no frame, so the options are read by hand and the move has to
            // come from the snap itself.
            c->RestoreCameraSettings();
            c->SnapToTarget();
        } else {
            engine.RunFrame();
        }
        ExpectNear(RigPos(c), target * k.fraction);
        // The camera keeps its offset from the rig, so following must not change the distance
        // between them.
        ExpectNear(cam->transform().position(), target * k.fraction + kCamOffset);
        GameObject::Destroy(&c->gameObject());
        GameObject::Destroy(&t->gameObject());
        // Destroying only marks the objects; the flush removes them, so the next case's rig is not
        // turned away as a second instance.
        engine.FlushDestroyed();
    }
}

// With the target at the origin and a follow rate that closes the whole gap in one frame, the
// rig's x is the look-ahead itself. The limit of 5 is the controller's own value, not set here. In
// the last case the look-ahead moves 3 / 60 of the way from 2 to 0 and lands on 1.9.
TEST_F(CameraRig, LookAheadAlongTargetRightTimesFacing) {
    struct Case {
        const char* name;
        float facing, targetYaw, offset, startLookAhead, lerpRate;
        float expectedX;
    } cases[] = {
        {"facing right", 1, 0, 2, 0, 1000, 2},
        {"facing left", -1, 0, 2, 0, 1000, -2},
        {"turned target flips the axis", 1, 180, 2, 0, 1000, -2},
        {"no facing, no look-ahead", 0, 0, 2, 0, 1000, 0},
        {"clamped to the maximum", 1, 0, 8, 0, 1000, 5},
        {"clamped both ways", 1, 0, -8, 0, 1000, -5},
        {"decays towards a zero offset", 1, 0, 0, 2, 3, 1.9f},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        auto* t = MakeTarget({0, 0, 0}, k.facing);
        // Half a turn about y points the target's right axis along -x, so facing 1 now looks
        // towards negative x.
        t->transform().SetRotation(QuatFromEuler({0, k.targetYaw, 0}));
        auto* c = MakeRig([&](CameraController& cc) {
            cc._followRate = 1000;
            cc._lookAheadoffset = k.offset;
            cc._lookAheadLerpRate = k.lerpRate;
        });
        c->_followTarget = t;
        c->_lookAhead = k.startLookAhead;
        engine.RunFrame();
        ExpectNear(RigPos(c), {k.expectedX, 0, 0});
        GameObject::Destroy(&c->gameObject());
        GameObject::Destroy(&t->gameObject());
        engine.FlushDestroyed();
    }
}

TEST_F(CameraRig, LookAheadIgnoredWhenNotPredictive) {
    Settings().SetInt(CameraController::CAM_PREDICTIVE_KEY, 0);
    auto* t = MakeTarget({3, 1, 0});
    auto* c = MakeRig([](CameraController& cc) { cc._lookAheadoffset = 4; });
    c->_followTarget = t;
    // Both the wanted offset and a look-ahead already built up are set, so neither may leak into
    // the exact follow.
    c->_lookAhead = 4;
    engine.RunFrames(3);
    ExpectNear(RigPos(c), {3, 1, 0});
}

// The lower bound is relaxed by 1 in y only: a target at (-5, -5) stops at (0, -1), and a y of
// -0.5 passes untouched. Depth is clamped too, which brings z from 3 back to 0. Clamping needs
// both markers; with one alone the target is followed freely.
TEST_F(CameraRig, BoundsClampWithMinOffset) {
    struct Case {
        const char* name;
        bool min, max;
        Vec3 target, expected;
    } cases[] = {
        {"inside, within the offset", true, true, {5, -0.5f, 0}, {5, -0.5f, 0}},
        {"below and left", true, true, {-5, -5, 0}, {0, -1, 0}},
        {"right only", true, true, {20, 5, 0}, {10, 5, 0}},
        {"above and behind", true, true, {5, 15, 3}, {5, 10, 0}},
        {"min alone does not clamp", true, false, {-5, -5, 0}, {-5, -5, 0}},
        {"max alone does not clamp", false, true, {20, 20, 0}, {20, 20, 0}},
    };
    // Exact following puts the rig on the target in one frame, so any difference left comes from
    // the clamp.
    Settings().SetInt(CameraController::CAM_PREDICTIVE_KEY, 0);
    GameObject* low = MakeMarker({0, 0, 0});
    GameObject* high = MakeMarker({10, 10, 0});
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        auto* t = MakeTarget(k.target);
        auto* c = MakeRig([&](CameraController& cc) {
            if (k.min) cc._minBounds = low;
            if (k.max) cc._maxBounds = high;
        });
        c->_followTarget = t;
        engine.RunFrame();
        ExpectNear(RigPos(c), k.expected);
        GameObject::Destroy(&c->gameObject());
        GameObject::Destroy(&t->gameObject());
        engine.FlushDestroyed();
    }
}

// A request keeps the larger of the running and the asked duration, and likewise for intensity.
// Force replaces the intensity but not the duration: asking for 1 s at 0.2 during 3 s at 0.5 gives
// 3 s at 0.2. With the option off even a forced request is dropped.
TEST_F(CameraRig, ShakeRequests) {
    struct Case {
        const char* name;
        int stored;  // the "CamShake" option
        float duration, intensity;  // already running
        float askDuration, askIntensity;
        bool force;
        float expectDuration, expectIntensity;
    } cases[] = {
        {"first request", 1, 0, 0, 2, 0.25f, false, 2, 0.25f},
        {"longer and stronger win", 1, 3, 0.5f, 1, 0.2f, false, 3, 0.5f},
        {"forced intensity replaces", 1, 3, 0.5f, 1, 0.2f, true, 3, 0.2f},
        {"switched off records nothing", 0, 0, 0, 2, 0.25f, true, 0, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Settings().SetInt(CameraController::CAM_SHAKE_KEY, k.stored);
        auto* c = MakeRig();
        c->RestoreCameraSettings();
        // The running shake is written straight into the fields and no frame follows, so no time
        // is counted off before the check.
        c->_shakeDuration = k.duration;
        c->_shakeIntensity = k.intensity;
        c->Shake(k.askDuration, k.askIntensity, k.force);
        EXPECT_FLOAT_EQ(c->_shakeDuration, k.expectDuration);
        EXPECT_FLOAT_EQ(c->_shakeIntensity, k.expectIntensity);
        GameObject::Destroy(&c->gameObject());
        engine.FlushDestroyed();
    }
}

TEST_F(CameraRig, ShakeJittersWithinIntensityThenStops) {
    auto* c = MakeRig();
    // The first frame gets the rig started, with its options read, before the request; a
    // switched-off shake would record nothing.
    engine.RunFrame();
    c->Shake(2, 0.25f, false);
    bool moved = false;
    for (int i = 0; i < 100; ++i) {  // well inside the 2 s
        engine.RunFrame();
        const Vec3 o = ShakeOffset();
        EXPECT_LE(glm::length(o), 0.25f + 1e-5f);
        // The jitter stays in the picture plane, so shaking never changes the camera's depth.
        EXPECT_EQ(o.z, 0);
        // The jitter varies from frame to frame, so one visible move in the whole run is enough.
        moved = moved || glm::length(o) > 0;
    }
    EXPECT_TRUE(moved);
    // 130 frames in all make about 2.17 s, past the 2 s asked for.
    engine.RunFrames(30);
    EXPECT_LE(c->_shakeDuration, 0);
    // Compared exactly: the end of a shake puts the camera back at its resting place, with no
    // jitter left over.
    EXPECT_EQ(cam->transform().localPosition(), kCamOffset);
}

TEST_F(CameraRig, RunningOutDecaysOnceAndKeepsTheRest) {
    auto* c = MakeRig([](CameraController& cc) { cc._shakeDecay = 2; });
    engine.RunFrame();
    // Half a frame long, so the very next frame uses it up.
    c->Shake(kDt / 2, 0.5f, false);
    engine.RunFrame();
    // The decay takes kDt * 2, or 1/30, off the intensity: 0.5 becomes about 0.483.
    const float decayed = 0.5f * (1 - kDt * 2);
    EXPECT_FLOAT_EQ(c->_shakeIntensity, decayed);
    // Once the time has run out, further frames must neither decay the intensity again nor move
    // the camera.
    engine.RunFrames(3);
    EXPECT_FLOAT_EQ(c->_shakeIntensity, decayed);
    EXPECT_EQ(cam->transform().localPosition(), kCamOffset);

    // What is left of the old intensity still takes part in the comparison, so an unforced request
    // for 0.2 runs at about 0.483. Only force would bring it down.
    c->Shake(1, 0.2f, false);
    EXPECT_FLOAT_EQ(c->_shakeIntensity, decayed);
}

TEST_F(CameraRig, WeakShakeDoesNotMove) {
    auto* c = MakeRig();
    engine.RunFrame();
    // An intensity equal to the threshold is still too weak to move the camera, though the request
    // itself is recorded.
    c->Shake(1, CameraController::SHAKE_THRESHOLD, true);
    engine.RunFrames(5);
    EXPECT_EQ(cam->transform().localPosition(), kCamOffset);
}

TEST_F(CameraRig, PausedShakeKeepsTimeAndJitter) {
    auto* c = MakeRig();
    engine.RunFrame();
    c->Shake(2, 0.25f, false);
    Time::SetTimeScale(0);
    // No frame has run since the request, so this is still the resting position and the first
    // paused frame already has to move the camera.
    Vec3 last = cam->transform().localPosition();
    for (int i = 0; i < 5; ++i) {
        engine.RunFrame();
        const Vec3 now = cam->transform().localPosition();
        EXPECT_NE(now, last);
        EXPECT_LE(glm::length(ShakeOffset()), 0.25f + 1e-5f);
        last = now;
    }
    // The duration counts scaled time, which stands still in a pause, while the jitter is drawn
    // anew each frame.
    EXPECT_FLOAT_EQ(c->_shakeDuration, 2);
    // The time scale is global, so it goes back to 1 for the tests that follow.
    Time::SetTimeScale(1);
}

// An option is on when it is absent or stored as the integer 1; any other integer switches it off.
// A value of another type falls back to the default, so even a float 0 or the string "0" reads as
// on.
TEST_F(CameraRig, OptionsReadFromSettings) {
    using Stored = std::variant<std::monostate, int, float, std::string>;
    struct Case {
        const char* name;
        Stored stored;
        bool on;
    } cases[] = {
        {"absent", std::monostate{}, true}, {"1", 1, true},       {"0", 0, false},
        {"2", 2, false},                    {"-1", -1, false},
        // Another type reads as absent.
        {"float", 0.0f, true},              {"string", std::string("0"), true},
    };
    auto* c = MakeRig();
    for (const char* key : {CameraController::CAM_PREDICTIVE_KEY, CameraController::CAM_SHAKE_KEY}) {
        for (const Case& k : cases) {
            SCOPED_TRACE(std::string(key) + " " + k.name);
            // Clears what the last case stored, which might be of another type under the same key.
            Settings().DeleteAll();
            if (auto* i = std::get_if<int>(&k.stored)) Settings().SetInt(key, *i);
            if (auto* f = std::get_if<float>(&k.stored)) Settings().SetFloat(key, *f);
            if (auto* s = std::get_if<std::string>(&k.stored)) Settings().SetString(key, *s);
            // Both flags start at the opposite of the expected value, so the check passes only if
            // the settings were really read into them.
            c->_isDynamic = c->_canCameraShake = !k.on;
            c->RestoreCameraSettings();
            const bool value = std::string(key) == CameraController::CAM_SHAKE_KEY ? c->_canCameraShake : c->_isDynamic;
            EXPECT_EQ(value, k.on);
        }
    }
}

// The two options get opposite values and then swap, so a setter that wrote to the other's key
// would show.
TEST_F(CameraRig, SettersStoreTheOption) {
    auto* c = MakeRig();
    c->SetIsDynamic(false);
    c->SetCanShake(true);
    EXPECT_FALSE(c->_isDynamic);
    // The fallback of -1 is neither on nor off, so a key that was never stored cannot pass for
    // either.
    EXPECT_EQ(Settings().GetInt(CameraController::CAM_PREDICTIVE_KEY, -1), 0);
    EXPECT_EQ(Settings().GetInt(CameraController::CAM_SHAKE_KEY, -1), 1);
    c->SetIsDynamic(true);
    c->SetCanShake(false);
    EXPECT_EQ(Settings().GetInt(CameraController::CAM_PREDICTIVE_KEY, -1), 1);
    EXPECT_EQ(Settings().GetInt(CameraController::CAM_SHAKE_KEY, -1), 0);
}

TEST_F(CameraRig, OneInstanceAndMainCameraByDefault) {
    auto* camObject = engine.CreateObject("main camera");
    camObject->transform().SetLocalPosition({1, 2, -10});
    camObject->AddComponent<Camera>();
    // No camera is assigned here, so the controller takes the object with the Camera component and
    // remembers its local position as the resting point for shakes.
    auto* first = engine.CreateObject("rig")->AddComponent<CameraController>();
    EXPECT_EQ(CameraController::Instance.get(), first);
    EXPECT_EQ(first->_cam.get(), camObject);
    EXPECT_EQ(first->_origin, Vec3(1, 2, -10));

    auto* second = engine.CreateObject("rig 2")->AddComponent<CameraController>();
    // The newcomer marks itself for destruction as it is added, before any frame runs, and the
    // first instance stays in place.
    EXPECT_TRUE(second->gameObject().isDestroying());
    EXPECT_EQ(CameraController::Instance.get(), first);
    GameObject::Destroy(&first->gameObject());
    engine.FlushDestroyed();
    // Once the first is gone the instance is empty; it does not pass to the rejected second one.
    EXPECT_FALSE(CameraController::Instance);
}

}  // namespace
}  // namespace hk
