// The decorations' small motions: the jitter, the hop and the turn towards the knight.

#include "game/animation/bobble.h"
#include "game/animation/look_at_player.h"
#include "game/animation/shaker.h"
#include "game/player/player_actor.h"
#include "game/player/player_controller.h"
#include "platform/core/engine.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "support/fixed_frames.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>

namespace hk {
namespace {

// Builds decorations under a parent set off the origin, runs frames of a fixed 1/60 s and reads
// the transforms back. Each test also stops game time through the global time scale to see which
// motions pause with it, so the fixture puts the scale back to 1 at the end.
class Ambient : public ::testing::Test {
protected:
    Ambient() : engine(test::FixedFrames(1.0 / 60.0)) {}
    // Two of the tests end with the scale at 0, which would leave the next one paused from its
    // start.
    ~Ambient() override { Time::SetTimeScale(1); }

    /// Created as a level creates it: `setup` sets its fields before its creation step.
    template <class T>
    T* Decoration(Vec3 at, const std::function<void(T&)>& setup = nullptr) {
        engine.BeginCreationBatch();
        GameObject* parent = engine.CreateObject("place");
        // With the parent at (10, 5, 0), local and world positions differ, so a motion written to
        // the wrong one shows.
        parent->transform().SetPosition({10, 5, 0});
        GameObject* go = engine.CreateObject("decoration", &parent->transform());
        go->transform().SetLocalPosition(at);
        T* t = go->AddComponent<T>();
        if (setup) setup(*t);
        engine.EndCreationBatch();
        return t;
    }

    /// The horizontal scale the renderer shows for the object's turn about y.
    static float Facing(const Behaviour* b) { return b->transform().right().x; }

    Engine engine;
};

TEST_F(Ambient, AShakerJittersInsideItsDiscAndFreezesWhereItIsWhenStopped) {
    auto* s = Decoration<Shaker>({1, 2, 3});
    s->_shakeIntensity = 2;
    float farthest = 0;
    int moves = 0;
    Vec3 last = s->transform().localPosition();
    for (int i = 0; i < 300; ++i) {
        engine.RunFrame();
        const Vec3 p = s->transform().localPosition();
        // The distance is taken from (1, 2), the local position the shaker was created at, which
        // is the centre of its disc.
        farthest = std::max(farthest, std::hypot(p.x - 1, p.y - 2));
        EXPECT_FLOAT_EQ(p.z, 3) << "z never changes";
        // Adds 1 for a frame whose position differs from the one before, so 300 means no frame
        // repeated a point.
        moves += p != last;
        last = p;
    }
    EXPECT_LE(farthest, 2.0001f);
    EXPECT_GT(farthest, 1.5f) << "it uses the disc";
    EXPECT_EQ(moves, 300) << "a new point every frame";

    Time::SetTimeScale(0);
    engine.RunFrame();
    EXPECT_NE(s->transform().localPosition(), last) << "a paused game still flickers";
    s->_shakeIntensity = 0;
    // Read again here, because the paused frame above moved the shaker once more.
    last = s->transform().localPosition();
    engine.RunFrames(10);
    EXPECT_EQ(s->transform().localPosition(), last) << "frozen at its last offset, not back at the origin";
}

TEST_F(Ambient, ABobbleHopsBetweenItsParentsOriginAndItsHeight) {
    // The start position (4, 4, 4) is meant to be lost: x and z are expected at 0 below, since the
    // hop is about the parent's origin.
    auto* b = Decoration<Bobble>({4, 4, 4}, [](Bobble& bobble) {
        // A random offset would shift the hop in time, and the height at t = 0 would no longer be
        // 0.
        bobble._randomizeOffset = false;
        bobble._bobbleHeight = 0.5f;
    });
    EXPECT_FLOAT_EQ(b->HeightAt(0), 0) << "at rest at t = 0";
    // Both start outside the hop's range of 0 to 0.5, so the first frame replaces them.
    float lowest = 1, highest = -1;
    // 120 frames are 2 s, over six hops of about 0.31 s each; at some 19 frames a hop, one of them
    // lands close to the top.
    for (int i = 0; i < 120; ++i) {
        engine.RunFrame();
        const Vec3 p = b->transform().localPosition();
        EXPECT_EQ(p.x, 0);
        EXPECT_EQ(p.z, 0);
        lowest = std::min(lowest, p.y);
        highest = std::max(highest, p.y);
    }
    EXPECT_GE(lowest, 0) << "never below the origin";
    EXPECT_LE(highest, 0.5f);
    EXPECT_GT(highest, 0.49f);
    // The test sets no speed, so dividing by 10 relies on the bobble's default.
    EXPECT_NEAR(b->HeightAt(std::numbers::pi / 10), 0, 1e-5f) << "one hop every pi / speed seconds";

    Time::SetTimeScale(0);
    const Vec3 still = b->transform().localPosition();
    engine.RunFrames(10);
    EXPECT_EQ(b->transform().localPosition(), still) << "paused game time stands it still";

    // No frame runs before the offset is read, so these checks see what creation left there.
    auto* random = Decoration<Bobble>({});
    EXPECT_GE(random->_bobbleOffset, 0);
    EXPECT_LE(random->_bobbleOffset, 2 * std::numbers::pi_v<float>);
}

TEST_F(Ambient, LookAtPlayerTurnsTowardsTheKnightAndBackWhenStraightAbove) {
    // Both stand at their parent's place, (10, 5, 0), and turn alike until the last part moves one
    // of them.
    auto* look = Decoration<LookAtPlayer>({});
    LookAtPlayer* owlLeft = Decoration<LookAtPlayer>({});
    engine.RunFrames(5);
    // Facing gives 1 for an unturned object, 0 edge on and -1 after half a turn.
    EXPECT_FLOAT_EQ(Facing(look), 1) << "no player controller: nothing happens";

    auto* controller = engine.CreateObject("controller")->AddComponent<PlayerController>();
    auto* knight = engine.CreateObject("knight")->AddComponent<PlayerActor>();
    controller->_playerActor = knight;
    knight->transform().SetPosition({2, 5, 0});  // left of both
    engine.RunFrames(3);
    // Three frames are 0.05 s; above 0.5 means less than 60 of the 180 degrees are done.
    EXPECT_GT(Facing(look), 0.5f) << "turning at its rate, not at once";
    // Four seconds, enough for the half turn to settle.
    engine.RunFrames(240);
    EXPECT_NEAR(Facing(look), -1, 1e-3f) << "faces the knight on its left: the picture mirrored";
    EXPECT_NEAR(look->transform().up().y, 1, 1e-4f) << "about the up axis only";

    Time::SetTimeScale(0);
    // From x = 2 to x = 30 the knight passes to the other side of x = 10, so a turn is due and
    // only the pause holds it back.
    knight->transform().SetPosition({30, 5, 0});
    engine.RunFrames(30);
    EXPECT_NEAR(Facing(look), -1, 1e-3f) << "paused: it stands still";
    Time::SetTimeScale(1);
    engine.RunFrames(240);
    EXPECT_NEAR(Facing(owlLeft), 1, 1e-3f) << "back round to the knight on its right";

    // Knight and decoration now share x = 30 and differ in height alone, which leaves no
    // horizontal direction to face.
    knight->transform().SetPosition({30, 9, 0});
    owlLeft->transform().SetPosition({30, 2, 0});
    // It had ended up facing right, already the unrotated pose; starting it turned left makes the
    // check need a real turn.
    owlLeft->transform().SetRotation(LookAtPlayer::TargetRotation({-1, 0, 0}));
    engine.RunFrames(240);
    // The dot product of two unit quaternions is 1 when they are equal, so this compares the whole
    // rotation, not just the facing.
    EXPECT_NEAR(glm::dot(owlLeft->transform().rotation(), kIdentityRotation), 1, 1e-3f)
        << "straight below the knight it turns to the unrotated pose";
}

}  // namespace
}  // namespace hk
