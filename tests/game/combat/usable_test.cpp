// Usables: the use queue and its cancel time, cooldown and magic cost, the timed visual and
// the turn with the owner's facing.

#include "game/animation/sprite_anim_data.h"
#include "game/animation/sprite_animator.h"
#include "game/combat/base_usable.h"
#include "game/combat/combat_world.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace hk {
namespace {

// Runs a bare usable through its queue, cooldown, cost and visual, and counts how often it is
// really used. CountingUsable counts a use and passes it on to BaseUsable, so the normal effects
// still follow. The fixture builds each usable with a child object as its visual and, if given, an
// owner. Tests set the fields first and run one frame before they rely on the start state; after
// that they either queue a request and let frames serve it, or call Use directly, which skips the
// wait.
struct CountingUsable : BaseUsable {
    int uses = 0;
    int usedOnFrame = -1;
    void Use() override {
        ++uses;
        BaseUsable::Use();
    }
};

class Usables : public test::CombatWorld {
protected:
    // Each call overwrites model with the newest visual, so a test that still needs an earlier one
    // has to finish with it or copy the pointer first. Without an owner a usable still serves
    // requests.
    CountingUsable* Usable(BaseActor* owner = nullptr) {
        GameObject* go = engine.CreateObject("usable");
        model = engine.CreateObject("visual", &go->transform());
        auto* u = go->AddComponent<CountingUsable>();
        u->_model = model;
        if (owner) u->SetOwner(owner);
        return u;
    }
    GameObject* model = nullptr;
};

// A request waits _queueCancelTime (0.1 s) for the cooldown to run out.
struct QueueCase {
    float cooldownLeft;
    bool served;
};

class QueueTiming : public Usables, public ::testing::WithParamInterface<QueueCase> {};

TEST_P(QueueTiming, ARequestIsServedOnTheFirstReadyFrameOrDropped) {
    CountingUsable* u = Usable();
    Frames(1);
    u->_cooldownTimer = GetParam().cooldownLeft;
    u->QueueUsage();
    int readyFrame = -1, usedFrame = -1;
    for (int f = 1; f <= 30; ++f) {
        Frames(1);
        // A served use starts a new cooldown within the same frame, so the timer may be above 0
        // again by the time it is read. The count of uses catches that frame as ready too.
        if (readyFrame < 0 && (u->_cooldownTimer <= 0 || u->uses > 0)) readyFrame = f;
        if (usedFrame < 0 && u->uses > 0) usedFrame = f;
    }
    if (GetParam().served) {
        // The 30 frames last 0.5 s, long enough for the default cooldown of 0.25 s to run out once
        // more, so a request left in the queue would show up as a second use.
        EXPECT_EQ(u->uses, 1) << "served once";
        EXPECT_EQ(usedFrame, readyFrame) << "on the first frame the cooldown is over";
    } else {
        EXPECT_EQ(u->uses, 0) << "dropped when the wait ran out first";
        EXPECT_FALSE(u->_queued);
    }
}

// At 60 frames a second the wait is about 6 frames. A cooldown of 0.05 s ends after about 3 and is
// waited out; one of 0.2 s needs about 12, so the request is gone first.
INSTANTIATE_TEST_SUITE_P(Cooldowns, QueueTiming,
                         ::testing::Values(QueueCase{0, true}, QueueCase{0.05f, true}, QueueCase{0.2f, false}));

TEST_F(Usables, MagicIsChargedOnEveryUseAndACostTheOwnerCannotPayWaitsThenDrops) {
    knight->_mp = 0;
    knight->_mpRegenRate = 0;
    CountingUsable* free = Usable(knight);
    CountingUsable* costly = Usable(knight);
    costly->_mpCost = 5;
    Frames(1);
    free->QueueUsage();
    costly->QueueUsage();
    // About 0.17 s, longer than the wait of 0.1 s, so the costly request has been dropped and not
    // merely held.
    Frames(10);
    EXPECT_EQ(free->uses, 1) << "a cost of 0 needs no magic";
    EXPECT_FLOAT_EQ(knight->_mpRegenDelayTimer, knight->_mpRegenDelay) << "charged (0) all the same";
    EXPECT_EQ(costly->uses, 0);
    EXPECT_FALSE(costly->_queued) << "dropped after its wait";
    knight->_mp = 8;
    costly->QueueUsage();
    // One frame only: the timer is then read at its full 0.25, before a later frame can count it
    // down. The cost of 5 leaves 3 of the 8 magic.
    Frames(1);
    EXPECT_EQ(costly->uses, 1);
    EXPECT_FLOAT_EQ(knight->_mp, 3);
    EXPECT_NEAR(costly->_cooldownTimer, 0.25f, 1e-6f) << "the default cooldown starts";
}

TEST_F(Usables, ATimedVisualShowsForItsTimeAfterTheLastUse) {
    CountingUsable* u = Usable();
    u->_animTime = 0.5f;
    u->_cooldownTime = 0;
    Frames(1);
    EXPECT_FALSE(model->activeSelf()) << "hidden until used";
    u->Use();
    EXPECT_TRUE(model->activeSelf());
    Frames(FramesIn(0.3));
    // Had the first use's time kept running, the visual would be hidden at 0.5 s and the check at
    // 0.6 s would fail.
    u->Use();  // again before its time: shown at once, the time restarts
    EXPECT_TRUE(model->activeSelf());
    Frames(FramesIn(0.3));
    EXPECT_TRUE(model->activeSelf()) << "0.6 s after the first use, 0.3 after the second";
    Frames(FramesIn(0.25));
    EXPECT_FALSE(model->activeSelf()) << "0.55 s after the second use";

    CountingUsable* untimed = Usable();
    untimed->_animTime = 0;
    GameObject* own = model;
    Frames(1);
    EXPECT_TRUE(own->activeSelf()) << "a visual without a time is never hidden";
    // Hidden by hand so that a Use which showed it would be noticed.
    own->SetActive(false);
    untimed->Use();
    EXPECT_FALSE(own->activeSelf()) << "nor shown";
}

TEST_F(Usables, TheOwnAnimationGivesTheVisualItsTimeAndTheVisualTurnsWithTheOwner) {
    auto swing = std::make_shared<SpriteAnimData>();
    swing->_name = "swing";
    swing->OnValidate();
    swing->_timePerFrame = 0.1f;
    swing->_frames.resize(4);
    GameObject* go = engine.CreateObject("usable");
    // Kept inactive while it is put together, so that it starts only when the animator, the
    // animation's name, the visual and the owner are all in place. The time of 0.4 s is there
    // right after the activation, with no frame run.
    go->SetActive(false);
    auto* animator = go->AddComponent<SpriteAnimator>();
    animator->_animations = {AssetRef<SpriteAnimData>(swing)};
    model = engine.CreateObject("visual", &go->transform());
    auto* u = go->AddComponent<CountingUsable>();
    u->_animId = "swing";
    u->_model = model;
    u->SetOwner(knight);
    go->SetActive(true);
    EXPECT_EQ(u->_animIdHash, AnimHash("swing"));
    EXPECT_NEAR(u->_animTime, 0.4f, 1e-6f) << "four frames of 0.1 s";

    // A half turn about the vertical axis reverses right and leaves up alone; about the view axis
    // it would reverse both, hence the two checks.
    knight->_facingDir = -1;
    u->Use();
    EXPECT_NEAR(model->transform().right().x, -1, 1e-5f) << "turned half round the vertical axis";
    EXPECT_NEAR(model->transform().up().y, 1, 1e-5f) << "and about no other";
    knight->_facingDir = 0;
    u->Use();
    EXPECT_NEAR(model->transform().right().x, 1, 1e-5f) << "0 counts as facing right";
    // With the flag off the visual keeps the turn it last had.
    u->_handleDirectionalChanges = false;
    u->SetFacing(false);
    EXPECT_NEAR(model->transform().right().x, 1, 1e-5f);
}

}  // namespace
}  // namespace hk
