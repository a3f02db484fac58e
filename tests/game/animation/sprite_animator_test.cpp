/*
 * Drives a sprite animator through a real engine, one update at a time, and compares the sprite on
 * its renderer with the one expected. The fixture builds animations whose sprites carry readable
 * labels, creates the animator with its fields already set, then runs frames and reads the labels
 * back. Around those tests stand checks of the name hash, of the per-frame timing held in the
 * animation data, and of loading both from JSON. The expected sequences rest on one rule: an
 * update adds its delta to a timer and moves on by at most one frame when the timer exceeds the
 * current frame's time.
 */
#include "game/animation/anim_hash.h"
#include "game/animation/sprite_anim_data.h"
#include "game/animation/sprite_animator.h"
#include "platform/core/engine.h"
#include "platform/log/log.h"
#include "platform/data/asset_library.h"
#include "platform/data/type_registry.h"
#include "platform/render/sprite_renderer.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace hk {
namespace {

using AnimPtr = std::shared_ptr<SpriteAnimData>;

// Exposes the playing state for checks.
class ProbedAnimator : public SpriteAnimator {
public:
    using SpriteAnimator::_activeAnim;
    using SpriteAnimator::_animTimer;
    using SpriteAnimator::_currFrameIndex;
};

// Exactly representable times keep the strict "timer > frame time" comparisons free of rounding.
constexpr double kFrame = 0.125;
// Each update adds 0.125 and a step takes 0.0625 away, so the timer keeps growing: 0.125, then
// 0.1875 and so on before the comparison. It therefore passes the frame time on every update while
// the same fast animation plays.
constexpr float kFast = 0.0625f;  // below kFrame: one frame advances every update

// Shared set-up for the animator tests. Build the animations with Anim() first, then call Make()
// once; Shown() reads through the renderer pointer that Make() fills in, so it must not be called
// earlier.
class Animator : public ::testing::Test {
protected:
    Animator() : engine(Config()) {}
    static EngineConfig Config() {
        EngineConfig c;
        c.fixedFrameTime = kFrame;
        // Above the longest step used in these tests, 1.0, so that a long frame reaches the
        // animator whole instead of being cut short.
        c.maximumDeltaTime = 2;
        return c;
    }

    /// Frames' sprites are labelled "name:index" for Shown().
    AnimPtr Anim(const std::string& name, int frames, float timePerFrame = kFast, bool loops = false,
                 bool blocks = false) {
        auto a = std::make_shared<SpriteAnimData>();
        a->_name = name;
        a->_timePerFrame = timePerFrame;
        a->_loops = loops;
        a->_blocks = blocks;
        for (int i = 0; i < frames; ++i) {
            auto sprite = std::make_shared<Sprite>();
            sprite->rect = {static_cast<float>(i), 0, 16, 16};
            // Labels are keyed by the sprite's address. The map owns nothing; the sprite stays
            // alive through the _frames of the animation that is being built.
            _labels[sprite.get()] = name + ":" + std::to_string(i);
            a->_frames.emplace_back(sprite);
        }
        a->OnValidate();
        return a;
    }

    /// The renderer sits on a child so that the animator has to find it.
    ProbedAnimator* Make(const std::function<void(ProbedAnimator&)>& setup) {
        // Inside the batch the components exist but have not started, so setup() can fill in their
        // fields first. Ending the batch starts the default animation, which is why tests can read
        // "walk:0" before running a frame.
        engine.BeginCreationBatch();
        GameObject* root = engine.CreateObject("knight");
        renderer = engine.CreateObject("model", &root->transform())->AddComponent<SpriteRenderer>();
        auto* a = root->AddComponent<ProbedAnimator>();
        // Off unless a test turns it on in setup(), so that movement does not replace the
        // animation under test.
        a->_handleMovement = false;
        setup(*a);
        engine.EndCreationBatch();
        return a;
    }

    std::string Shown() const {
        // A renderer without a sprite gives a null key, which is not in the map, so it reads as
        // "none" like an unlabelled sprite.
        auto it = _labels.find(renderer->spriteAsset().get());
        return it == _labels.end() ? "none" : it->second;
    }
    // Entry i is what shows after update i + 1; the sprite visible before the first update is not
    // recorded.
    std::vector<std::string> ShownOverFrames(int count) {
        std::vector<std::string> shown;
        for (int i = 0; i < count; ++i) {
            engine.RunFrame();
            shown.push_back(Shown());
        }
        return shown;
    }

    Engine engine;
    SpriteRenderer* renderer = nullptr;

private:
    std::map<const Sprite*, std::string> _labels;
};

// The results are unsigned 32-bit hashes reinterpreted as int, so those above 0x7fffffff come out
// negative, as for "death". Letter case matters, and the non-ASCII name is hashed byte by byte, so
// this source has to stay UTF-8. Ids are compared against these values, so a change to the hash
// would show here.
TEST(AnimHash, IsFnv1aOverUtf8BytesAsSignedInt) {
    EXPECT_EQ(AnimHash(""), static_cast<int>(0x811c9dc5u));
    EXPECT_EQ(AnimHash("foobar"), static_cast<int>(0xbf9cf968u));
    EXPECT_EQ(AnimHash("death"), -1121403571);
    EXPECT_EQ(AnimHash("Idle"), 1168775091);
    EXPECT_EQ(AnimHash("走"), 1117103682);
    EXPECT_NE(AnimHash("idle"), AnimHash("Idle"));
}

// One set of overrides with the times it should give. An override pairs a frame index with a time
// in seconds.
struct FrameTimeCase {
    std::vector<SpriteFrameData> overrides;
    std::vector<float> frameTimes;  // GetFrameTime(0..3) after Init
    float total;
};

class FrameTimes : public ::testing::TestWithParam<FrameTimeCase> {};

TEST_P(FrameTimes, OverridesAboveZeroReplaceTheTimePerFrame) {
    SpriteAnimData a;
    // Four empty frame slots are enough, since timing depends on the number of frames and not on
    // their sprites.
    a._frames.resize(4);
    a._frameData = GetParam().overrides;
    EXPECT_FLOAT_EQ(a.GetTotalAnimTime(), GetParam().total) << "needs no Init";
    a.Init();
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(a.GetFrameTime(i), GetParam().frameTimes[i]) << "frame " << i;
}

// The default is 0.2 per frame. One override of 0.5 gives 3 * 0.2 + 0.5 = 1.1; the third case
// shows that overrides need not be in index order. In the last case 0 and -1 are not above zero,
// so both frames keep 0.2.
INSTANTIATE_TEST_SUITE_P(
    Animator, FrameTimes,
    ::testing::Values(FrameTimeCase{{}, {0.2f, 0.2f, 0.2f, 0.2f}, 0.8f},
                      FrameTimeCase{{{1, 0.5f}}, {0.2f, 0.5f, 0.2f, 0.2f}, 1.1f},
                      FrameTimeCase{{{3, 0.1f}, {0, 0.4f}}, {0.4f, 0.2f, 0.2f, 0.1f}, 0.9f},
                      FrameTimeCase{{{2, 0}, {1, -1}}, {0.2f, 0.2f, 0.2f, 0.2f}, 0.8f}));

// GetFrameTime() looks overrides up in a map that the first Init() fills, while GetTotalAnimTime()
// walks _frameData. Editing the list after Init() thus changes the total but not the single times:
// 0.5 stays for frame 1, while the total becomes 0.2 + 0.7 = 0.9.
TEST(SpriteAnimData, InitBuildsTheSharedMapOnlyOnce) {
    SpriteAnimData a;
    a._frames.resize(2);
    a._frameData = {{1, 0.5f}};
    EXPECT_FLOAT_EQ(a.GetFrameTime(1), 0.2f) << "before Init the map is empty";
    a.Init();
    a._frameData = {{1, 0.7f}};
    a.Init();
    EXPECT_FLOAT_EQ(a.GetFrameTime(1), 0.5f);
    EXPECT_FLOAT_EQ(a.GetTotalAnimTime(), 0.9f) << "the total reads the list itself";
}

// The comparison is strict: two steps of 0.1 only equal the frame time, and the third brings the
// timer to 0.3, which moves to frame 1 and leaves 0.1.
TEST_F(Animator, DesignTimingAdvancesOnlyWhenTheTimerExceedsTheFrameTime) {
    auto walk = Anim("walk", 3, 0.2f, true);
    auto* a = Make([&](ProbedAnimator& p) {
        p._animations = {walk};
        p._defaultAnim = "walk";
    });
    EXPECT_EQ(Shown(), "walk:0");
    engine.RunFrame(0.1);
    engine.RunFrame(0.1);
    EXPECT_EQ(Shown(), "walk:0") << "timer 0.2 is not above 0.2";
    engine.RunFrame(0.1);
    EXPECT_EQ(Shown(), "walk:1");
    EXPECT_NEAR(a->_animTimer, 0.1f, 1e-6f) << "the remainder carries over";
}

TEST_F(Animator, PerFrameOverrideHoldsThatFrameLonger) {
    auto walk = Anim("walk", 3, 0.125f, true);
    // Set before Make(), because an override added after the animation's first Init() would not
    // reach GetFrameTime().
    walk->_frameData = {{1, 0.375f}};
    Make([&](ProbedAnimator& p) {
        p._animations = {walk};
        p._defaultAnim = "walk";
    });
    // The first update brings the timer to exactly 0.125, which is not enough, so walk:0 stays.
    // The second reaches 0.25, shows walk:1 and leaves 0.125. Frame 1 then needs more than 0.375:
    // the timer reads 0.25, 0.375 and at last 0.5, so it shows for three updates.
    EXPECT_EQ(ShownOverFrames(7), (std::vector<std::string>{"walk:0", "walk:1", "walk:1", "walk:1", "walk:2",
                                                           "walk:0", "walk:1"}));
}

// A step of 1.0 moves one frame and leaves 0.8 owed. The short updates then pay it off one frame
// at a time: 0.81 to 0.61, 0.62 to 0.42, 0.43 to 0.23, 0.24 to 0.04. After that the timer is below
// 0.2 and walk:5 stays.
TEST_F(Animator, ALongFrameAdvancesOneFramePerUpdateUntilCaughtUp) {
    auto walk = Anim("walk", 8, 0.2f, true);
    auto* a = Make([&](ProbedAnimator& p) {
        p._animations = {walk};
        p._defaultAnim = "walk";
    });
    engine.RunFrame(1.0);
    EXPECT_EQ(Shown(), "walk:1");
    const std::vector<std::string> expected{"walk:2", "walk:3", "walk:4", "walk:5", "walk:5", "walk:5"};
    for (const std::string& e : expected) {
        engine.RunFrame(0.01);
        EXPECT_EQ(Shown(), e);
    }
    EXPECT_LT(a->_animTimer, 0.2f);
}

// What the main animation leads into when it ends: nothing, an exit that does not loop, one that
// loops, or one without frames.
enum class Exit { None, Still, Looping, NoFrames };

struct EndCase {
    const char* name;
    bool loops;
    Exit exit;
    std::vector<std::string> shown;  // over three updates, starting on main:0
    // True when no animation is active after the last update, even though the renderer still shows
    // a sprite.
    bool idleAtEnd;
};

class AnimationEnd : public Animator, public ::testing::WithParamInterface<EndCase> {};

// An exit animation takes precedence over looping, so a looping animation that has one plays
// through a single time and then hands over.
TEST_P(AnimationEnd, LoopsExitsOrStopsOnItsLastSprite) {
    const EndCase& c = GetParam();
    auto main = Anim("main", 2, kFast, c.loops);
    if (c.exit == Exit::Still) main->_exitData = Anim("exit", 2);
    if (c.exit == Exit::Looping) main->_exitData = Anim("exit", 2, kFast, true);
    if (c.exit == Exit::NoFrames) main->_exitData = Anim("empty", 0);
    auto* a = Make([&](ProbedAnimator& p) {
        p._animations = {main};
        p._defaultAnim = "main";
    });
    ScopedLogCapture log;
    EXPECT_EQ(ShownOverFrames(3), c.shown);
    EXPECT_EQ(a->_activeAnim == nullptr, c.idleAtEnd);
    EXPECT_EQ(log.Count(LogLevel::Warning, "ANIM: No frames in: empty"), c.exit == Exit::NoFrames ? 1 : 0);
}

// A non-looping exit shows its first sprite and the animator goes idle there, so its second frame
// does not appear. An exit without frames is refused with one warning, and the last sprite of main
// remains.
INSTANTIATE_TEST_SUITE_P(
    Animator, AnimationEnd,
    ::testing::Values(EndCase{"Once", false, Exit::None, {"main:1", "main:1", "main:1"}, true},
                      EndCase{"Loop", true, Exit::None, {"main:1", "main:0", "main:1"}, false},
                      EndCase{"OnceIntoStill", false, Exit::Still, {"main:1", "exit:0", "exit:0"}, true},
                      EndCase{"LoopIntoLooping", true, Exit::Looping, {"main:1", "exit:0", "exit:1"}, false},
                      EndCase{"OnceIntoLooping", false, Exit::Looping, {"main:1", "exit:0", "exit:1"}, false},
                      EndCase{"OnceIntoEmpty", false, Exit::NoFrames, {"main:1", "main:1", "main:1"}, true}),
    [](const auto& info) { return std::string(info.param.name); });

struct BlockCase {
    const char* name;
    bool blocks;
    std::vector<std::string> shown;
};

class Blocking : public Animator, public ::testing::WithParamInterface<BlockCase> {};

// The first update leaves idle running, and the forced Play() puts attack on frame 0. With
// blocking, attack runs to its end and its exit starts at idle:0. Without it, movement switches to
// idle at the start of the next update, and the same update advances it, so the first sprite seen
// is idle:1.
TEST_P(Blocking, MovementWaitsForABlockingAttackThenItsExitLoops) {
    auto idle = Anim("idle", 2, kFast, true);
    auto attack = Anim("attack", 2, kFast, false, GetParam().blocks);
    attack->_exitData = idle;
    auto* a = Make([&](ProbedAnimator& p) {
        p._animations = {idle, attack};
        p._defaultAnim = "idle";
        p._handleMovement = true;
        p._isGrounded = true;
        p._idleAnim = idle;
    });
    engine.RunFrame();
    a->Play("attack", true);
    EXPECT_EQ(Shown(), "attack:0");
    EXPECT_EQ(ShownOverFrames(4), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(
    Animator, Blocking,
    ::testing::Values(BlockCase{"Blocks", true, {"attack:1", "idle:0", "idle:1", "idle:0"}},
                      BlockCase{"DoesNotBlock", false, {"idle:1", "idle:0", "idle:1", "idle:0"}}),
    [](const auto& info) { return std::string(info.param.name); });

// After two updates the timer holds a remainder of 0.125, so the final check shows that a forced
// restart clears the timer as well as the frame index. The two calls also cover playing by
// reference and by id.
TEST_F(Animator, PlayingTheActiveAnimationRestartsItOnlyWhenForced) {
    auto walk = Anim("walk", 4);
    auto* a = Make([&](ProbedAnimator& p) {
        p._animations = {walk};
        p._defaultAnim = "walk";
    });
    engine.RunFrames(2);
    a->Play(walk, false);
    EXPECT_EQ(Shown(), "walk:2");
    EXPECT_EQ(a->_currFrameIndex, 2);
    a->Play(AnimHash("walk"), true);
    EXPECT_EQ(Shown(), "walk:0");
    EXPECT_EQ(a->_currFrameIndex, 0);
    EXPECT_EQ(a->_animTimer, 0.0f);
}

TEST_F(Animator, BlockingAnimationYieldsOnlyToAForcedPlay) {
    auto attack = Anim("attack", 4, kFast, false, true);
    auto fire = Anim("fire", 2);
    auto* a = Make([&](ProbedAnimator& p) {
        p._animations = {attack, fire};
        p._defaultAnim = "attack";
    });
    a->Play("fire", false);
    EXPECT_EQ(Shown(), "attack:0");
    a->Play("fire", true);
    EXPECT_EQ(Shown(), "fire:0");
}

// Inputs for one movement decision and the name of the animation that should be active after a
// single update.
struct MoveCase {
    bool grounded;
    float speed;
    bool hasMove;
    bool hasFall;
    const char* expected;
};

class MovementChoice : public Animator, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(MovementChoice, PicksIdleMoveOrFall) {
    const MoveCase& c = GetParam();
    // Two frames keep the chosen animation active after one fast update; with a single frame it
    // would already have ended when the name is checked.
    auto idle = Anim("idle", 2);
    auto move = Anim("move", 2);
    auto fall = Anim("fall", 2);
    // Ten seconds per frame, so "other" cannot end by itself during the test and goes away only if
    // movement replaces it.
    auto other = Anim("other", 2, 10.0f);
    auto* a = Make([&](ProbedAnimator& p) {
        p._animations = {other};
        p._defaultAnim = "other";
        p._handleMovement = true;
        p._isGrounded = c.grounded;
        p._idleAnim = idle;
        if (c.hasMove) p._moveAnim = move;
        if (c.hasFall) p._fallAnim = fall;
    });
    a->SetMoveSpeed(c.speed);
    engine.RunFrame();
    ASSERT_NE(a->_activeAnim, nullptr);
    EXPECT_EQ(a->_activeAnim->_name, c.expected);
}

// A speed of 0.01 counts as moving and 0.0099 does not. In the air fall comes first, and without
// it the speed decides as on the ground. Moving without a move animation leaves the current one
// alone and does not drop back to idle.
INSTANTIATE_TEST_SUITE_P(Animator, MovementChoice,
                         ::testing::Values(MoveCase{true, 0.01f, true, true, "move"},
                                           MoveCase{true, 0.0099f, true, true, "idle"},
                                           MoveCase{false, 0.0f, true, true, "fall"},
                                           MoveCase{false, 0.5f, true, false, "move"},
                                           MoveCase{false, 0.0f, true, false, "idle"},
                                           MoveCase{true, 0.5f, false, true, "other"}));

// After the long step 0.8 is still owed, four times the frame time. Adding a delta of zero would
// leave the timer above 0.2, so the animator has to hold still at time scale zero and not merely
// add nothing.
TEST_F(Animator, TimeScaleZeroFreezesEvenWithARemainderOwed) {
    auto walk = Anim("walk", 8, 0.2f, true);
    auto* a = Make([&](ProbedAnimator& p) {
        p._animations = {walk};
        p._defaultAnim = "walk";
    });
    engine.RunFrame(1.0);
    ASSERT_EQ(Shown(), "walk:1");
    Time::SetTimeScale(0);
    engine.RunFrames(10);
    EXPECT_EQ(Shown(), "walk:1");
    EXPECT_EQ(a->_currFrameIndex, 1);
}

// The refusal comes before any playing state changes: walk stays active on frame 1, and the next
// update takes it to frame 2 although the refused call was forced.
TEST_F(Animator, AnimationWithoutFramesIsRefusedWithAWarning) {
    auto walk = Anim("walk", 4);
    auto empty = Anim("Stub Anim", 0);
    auto* a = Make([&](ProbedAnimator& p) {
        p._animations = {walk, empty};
        p._defaultAnim = "walk";
    });
    engine.RunFrame();
    ScopedLogCapture log;
    a->Play("Stub Anim", true);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].first, LogLevel::Warning);
    EXPECT_EQ(log.lines()[0].second, "ANIM: No frames in: Stub Anim");
    EXPECT_EQ(a->_activeAnim, walk);
    engine.RunFrame();
    EXPECT_EQ(Shown(), "walk:2") << "the previous animation goes on";
}

// The default name differs from "walk", so nothing starts, and movement is on with no idle, move
// or fall animation to pick. Lookups by an unknown id return null, and forced plays of unknown
// names leave the state untouched.
TEST_F(Animator, UnknownNamesIdsAndMissingReferencesDoNothing) {
    auto walk = Anim("walk", 4);
    auto* a = Make([&](ProbedAnimator& p) {
        p._animations = {walk};
        p._defaultAnim = "Idle";
        p._handleMovement = true;
        p._isGrounded = true;
    });
    EXPECT_EQ(a->_activeAnim, nullptr) << "no animation named Idle";
    EXPECT_EQ(a->GetAnimData(AnimHash("walk")), walk);
    EXPECT_EQ(a->GetAnimData(AnimHash("run")), nullptr);
    a->Play("run", true);
    a->Play(AnimHash("run"), true);
    engine.RunFrame();
    EXPECT_EQ(a->_activeAnim, nullptr);
    EXPECT_EQ(Shown(), "none");
}

TEST_F(Animator, IdleAnimatorPicksAMovementAnimationAgainNextFrame) {
    // A single fast frame ends on the first update. With no idle animation set yet, nothing takes
    // over and the animator is left without an active animation.
    auto land = Anim("land", 1);
    auto idle = Anim("idle", 2, kFast, true);
    auto* a = Make([&](ProbedAnimator& p) {
        p._animations = {land};
        p._defaultAnim = "land";
        p._handleMovement = true;
        p._isGrounded = true;
    });
    engine.RunFrame();
    EXPECT_EQ(a->_activeAnim, nullptr);
    EXPECT_EQ(Shown(), "land:0") << "the renderer keeps its sprite";
    // The animation is not in _animations; movement plays it through this reference alone.
    a->_idleAnim = idle;
    engine.RunFrame();
    EXPECT_EQ(a->_activeAnim, idle);
}

// Level data: the asset's id comes from its name, and an animator finds it by that id.
TEST(SpriteAnimLevelData, LoadedAssetStoresItsNameHashAndIsShared) {
    // The process id keeps test runs going on at the same time out of each other's files.
    const auto root = std::filesystem::path(::testing::TempDir()) /
                      ("hk_anim_" + std::to_string(getpid())) / "assets";
    std::filesystem::create_directories(root / "anims");
    std::filesystem::create_directories(root / "sprites");
    // The content is no real image. The sprite resolver below ignores the file and returns a blank
    // sprite, so no image is decoded.
    std::ofstream(root / "sprites" / "a.png") << "x";
    std::ofstream(root / "anims" / "idle.json") << R"({"type": "SpriteAnimData", "_name": "idle", "_loops": true,
        "_frames": ["sprites/a.png"]})";
    std::ofstream(root / "anims" / "death.json") << R"({"type": "SpriteAnimData", "_name": "death",
        "_timePerFrame": 0.25, "_blocks": true, "_frames": ["sprites/a.png", "sprites/a.png"],
        "_exitData": "anims/idle.json", "_frameData": [{"_frameIndex": 1, "_timeOverride": 1.0}]})";

    TypeRegistry registry;
    SpriteFrameData::RegisterType(registry);
    SpriteAnimData::RegisterType(registry);
    SpriteAnimator::RegisterType(registry);
    std::string error;
    ASSERT_TRUE(registry.Verify(error)) << error;
    {
        AssetLibrary assets(root, registry);
        assets.SetResolver<Sprite>("sprite", [](const std::filesystem::path&, std::string&) {
            return std::make_shared<Sprite>();
        });
        AssetRef<SpriteAnimData> death = assets.Load<SpriteAnimData>("anims/death.json", error);
        ASSERT_TRUE(death) << error;
        EXPECT_EQ(death->_id, AnimHash("death"));
        EXPECT_TRUE(death->_blocks);
        EXPECT_EQ(death->_frames.size(), 2u);
        // Frame 0 takes the 0.25 of the asset and frame 1 its override of 1.0.
        EXPECT_FLOAT_EQ(death->GetTotalAnimTime(), 1.25f);
        ASSERT_TRUE(death->_exitData);
        EXPECT_EQ(death->_exitData->_id, AnimHash("idle"));

        Engine engine;
        const auto objects = assets.InstantiateText(
            R"({"objects": [{"id": 1, "name": "knight", "components": [{"type": "SpriteAnimator",
                "_animations": ["anims/death.json", "anims/idle.json"], "_defaultAnim": "death",
                "_handleMovement": false}]}]})",
            "test", engine, nullptr, error);
        ASSERT_EQ(objects.size(), 1u) << error;
        auto* animator = objects[0]->GetComponent<SpriteAnimator>();
        ASSERT_NE(animator, nullptr);
        // Comparing pointers and not contents shows that the library handed the animator the
        // object loaded earlier, and that the exit animation reached through "death" is the same
        // object as the one listed directly.
        EXPECT_EQ(animator->GetAnimData(AnimHash("death")), death.shared()) << "loaded once, shared";
        EXPECT_EQ(animator->GetAnimData(AnimHash("idle")), death->_exitData.shared());
        assets.Clear();
    }
    std::filesystem::remove_all(root.parent_path());
}

}  // namespace
}  // namespace hk
