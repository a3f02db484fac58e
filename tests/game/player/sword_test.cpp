/*
 * Builds a small physics scene around one sword and checks how growing, shrinking, motor commands,
 * dragging and collisions change it. The base fixture hinges the blade to a knight, wires the
 * sword's references by hand and runs one frame, so each test starts at form 0 with everything
 * connected. Form changes are read back from the model's scale, the body's mass, the sprite and
 * the player's base attack; motor commands are read from the joint. A derived fixture adds an
 * audio scene, so the hit sound can be counted next to the sparks. Time passes only through
 * explicit frames of 0.02 s, which lets the tests place contacts at exact intervals.
 */
#include "game/player/sword.h"

#include "game/audio/audio_manager.h"
#include "game/player/player_actor.h"
#include "game/player/player_controller.h"
#include "platform/audio/audio_service.h"
#include "platform/audio/audio_source.h"
#include "platform/core/engine.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigid_body.h"
#include "support/wav_writer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

namespace hk {
namespace {

namespace fs = std::filesystem;

// Forms are numbered from 0, so length() tops out at kForms - 1, which is 4.
constexpr int kForms = 5;

/// A knight body with a 2 m blade hinged at its origin; the tip marker sits at the blade's end.
class SwordTest : public ::testing::Test {
protected:
    // Config() is static, so it can be called here while the fixture is still under construction.
    SwordTest() : engine(Config()) {
        world = engine.AddService(std::make_unique<PhysicsWorld>());
        // Without gravity the blade turns because of its motor or a contact, not its own weight,
        // which keeps the joint angle checks meaningful.
        world->SetGravity({0, 0});

        GameObject* knightGo = engine.CreateObject("knight");
        knight = knightGo->AddComponent<RigidBody>();
        knightGo->AddComponent<BoxCollider>()->SetSize({1, 1});
        // A knight free to rotate would take up part of the motor's reaction and blur the blade's
        // own turning.
        knight->SetFreezeRotation(true);

        GameObject* swordGo = engine.CreateObject("sword");
        body = swordGo->AddComponent<RigidBody>();
        auto* blade = swordGo->AddComponent<BoxCollider>();
        blade->SetSize({0.2f, 2});
        // Half the 2 m length: the box then spans y from 0 to 2, from the hinge to the tip marker.
        blade->SetOffset({0, 1});
        body->SetMass(1);
        joint = swordGo->AddComponent<HingeJoint>();
        joint->SetConnectedBody(knight);

        model = engine.CreateObject("model", &swordGo->transform());
        // The uneven x and z values let the growth test notice a change that touches more than the
        // y scale.
        model->transform().SetLocalScale({0.5f, 1, 0.75f});
        end = engine.CreateObject("end", &swordGo->transform());
        end->transform().SetLocalPosition({0, 2, 0});
        picture = engine.CreateObject("picture", &swordGo->transform())->AddComponent<SpriteRenderer>();
        sparks = engine.CreateObject("sparks")->AddComponent<ParticleEmitter>();
        sparks->SetEmitting(false);

        sword = swordGo->AddComponent<Sword>();
        sword->_swordJoint = joint;
        sword->_model = model;
        sword->_end = end;
        sword->_swordSpriteRenderer = picture;
        sword->_scrapParticles = sparks;
        // Each form gets its own Sprite object, with the form as its index, so comparing pointers
        // is enough to tell which form is shown.
        for (int i = 0; i < kForms; ++i) sword->_swordSprites.emplace_back(std::make_shared<Sprite>());
        engine.RunFrame();
    }

    static EngineConfig Config() {
        EngineConfig c;
        c.fixedFrameTime = 0.02;  // one physics step per frame
        return c;
    }
    float ScaleY() const { return model->transform().localScale().y; }

    // Declared first and therefore destroyed last; the raw pointers below refer into its scene and
    // are never deleted here.
    Engine engine;
    PhysicsWorld* world = nullptr;
    RigidBody* knight = nullptr;
    RigidBody* body = nullptr;
    HingeJoint* joint = nullptr;
    GameObject* model = nullptr;
    GameObject* end = nullptr;
    SpriteRenderer* picture = nullptr;
    ParticleEmitter* sparks = nullptr;
    Sword* sword = nullptr;
};

TEST_F(SwordTest, GrowsOneFormAtATimeAndStopsAtTheLast) {
    // Entry k - 1 belongs to form k; form 0 has no entry because it keeps scale 1 and shift 0.
    const float scales[] = {2.1f, 3.2f, 4.3f, 5.8f};
    const float shifts[] = {0.05f, 0.10f, 0.15f, 0.20f};
    for (int k = 1; k < kForms; ++k) {
        EXPECT_FALSE(sword->isLastForm());
        sword->Grow();
        SCOPED_TRACE("form " + std::to_string(k));
        EXPECT_EQ(sword->length(), k);
        EXPECT_NEAR(ScaleY(), scales[k - 1], 1e-5f);
        // Every form adds 0.25 to the starting mass of 1, so form 4 weighs 2.
        EXPECT_NEAR(body->mass(), 1 + 0.25f * static_cast<float>(k), 1e-5f);
        EXPECT_NEAR(picture->transform().localPosition().y, shifts[k - 1], 1e-6f);
        EXPECT_EQ(picture->spriteAsset().get(), sword->_swordSprites[static_cast<size_t>(k)].get());
    }
    EXPECT_TRUE(sword->isLastForm());
    EXPECT_EQ(model->transform().localScale().x, 0.5f) << "only the vertical scale changes";
    EXPECT_EQ(model->transform().localScale().z, 0.75f);

    // Growing at the last form must leave length, scale and mass alone; a mass of 2.25 here would
    // mean the weight was added before the limit was checked.
    sword->Grow();
    EXPECT_EQ(sword->length(), kForms - 1);
    EXPECT_NEAR(ScaleY(), 5.8f, 1e-5f);
    EXPECT_NEAR(body->mass(), 2.0f, 1e-5f);
}

TEST_F(SwordTest, ShrinkRestoresTheScaleAndNeverDropsTheMassBelowOne) {
    sword->Shrink();
    EXPECT_EQ(sword->length(), 0) << "nothing below form 0";
    EXPECT_NEAR(body->mass(), 1.0f, 1e-6f);

    sword->Grow();
    sword->Grow();
    sword->Shrink();
    EXPECT_NEAR(ScaleY(), 2.1f, 1e-5f) << "scale comes from the form, so shrinking undoes growing";
    EXPECT_NEAR(body->mass(), 1.25f, 1e-5f);

    // 1.1 - 0.25 would be 0.85, so this step reaches the lower limit of 1, which a plain grow and
    // shrink never crosses.
    body->SetMass(1.1f);
    sword->Shrink();
    EXPECT_EQ(sword->length(), 0);
    EXPECT_EQ(ScaleY(), 1.0f);
    EXPECT_NEAR(body->mass(), 1.0f, 1e-6f);
    EXPECT_EQ(picture->transform().localPosition().y, 0.0f);
    EXPECT_EQ(picture->spriteAsset().get(), sword->_swordSprites[0].get());
}

TEST_F(SwordTest, CentreOfMassSitsMidwayBetweenHingeAndTip) {
    sword->transform().SetPosition({3, 1, 0});
    sword->transform().SetLocalEulerAngles({0, 0, 90});
    // An off-axis tip makes both coordinates count: halfway from the hinge at (0, 0) to (0.4, 3)
    // is (0.2, 1.5).
    end->transform().SetLocalPosition({0.4f, 3, 0});
    engine.RunFrame();  // the simulation takes up the moved pose
    sword->UpdateSwordState();
    EXPECT_NEAR(body->centerOfMass().x, 0.2f, 1e-4f);
    EXPECT_NEAR(body->centerOfMass().y, 1.5f, 1e-4f);

    // The same midpoint in world space, where the move and quarter turn would expose a local value
    // used as a world one. With 90 taken as counter-clockwise, the tip is at (0, 1.4) and the
    // midpoint with the hinge at (3, 1) is (1.5, 1.2).
    const Vec3 tip = end->transform().position();
    const Vec2 world = body->worldCenterOfMass();
    EXPECT_NEAR(world.x, (3 + tip.x) / 2, 1e-3f);
    EXPECT_NEAR(world.y, (1 + tip.y) / 2, 1e-3f);
}

TEST_F(SwordTest, ZeroFreesTheMotorAndOtherSpeedsDriveIt) {
    sword->SetMotorSpeed(-500);
    EXPECT_TRUE(joint->useMotor());
    EXPECT_EQ(joint->motor().motorSpeed, -500.0f);
    EXPECT_EQ(joint->motor().maxMotorTorque, 250.0f);
    // Ten frames are 0.2 s. The bound is loose on purpose of direction: it checks which way the
    // blade turns, not how far.
    engine.RunFrames(10);
    EXPECT_LT(joint->jointAngle(), -10.0f) << "a negative speed turns the blade counter-clockwise";

    sword->SetMotorSpeed(0);
    EXPECT_FALSE(joint->useMotor());

    // A new speed has to switch the motor back on and replace both values, with torque 90 × 0.5 =
    // 45.
    sword->SetMotorSpeed(90);
    EXPECT_TRUE(joint->useMotor());
    EXPECT_EQ(joint->motor().motorSpeed, 90.0f);
    EXPECT_EQ(joint->motor().maxMotorTorque, 45.0f);
}

// Dragged along by a walk it held still, the blade slides with its drag friction and grips with
// its own again afterwards.
TEST_F(SwordTest, ADraggedBladeSlidesAndThenGripsAgain) {
    // The collider joins the model after the fixture's frame, and no frame follows, so SetDragged
    // must find it and change its friction at once.
    auto* edge = model->AddComponent<BoxCollider>();
    edge->SetFriction(2);
    sword->_dragFriction = 0.2f;
    sword->SetDragged(true);
    EXPECT_TRUE(sword->isDragged());
    EXPECT_FLOAT_EQ(edge->friction(), 0.2f);
    sword->SetDragged(true);  // said again every frame: the grip is not lost
    // Had the repeated call stored the current friction as the blade's own, 0.2 would come back
    // here instead of 2.
    sword->SetDragged(false);
    EXPECT_FLOAT_EQ(edge->friction(), 2.0f);
}

// The per-form motor is opt-in: with its tables empty every form keeps torque |speed| × 0.5 and
// the commanded speed. Filled in, a form's entries give its torque and cap its speed either way;
// a missing or 0 entry falls back to the stock rule for that value.
TEST_F(SwordTest, PerFormMotorTablesAreOptIn) {
    struct Expect {
        float speed, torque;
    };
    // Halving a float of this size is exact, so the checks below can use plain equality. The 0.01
    // shows that a tiny command still counts as non-zero and keeps the motor on.
    const float commands[] = {250, -250, 500, -37.5f, 0.01f};
    auto motorAt = [this](float command) {
        sword->SetMotorSpeed(command);
        EXPECT_TRUE(joint->useMotor());
        return Expect{joint->motor().motorSpeed, joint->motor().maxMotorTorque};
    };
    for (int form = 0; form < kForms; ++form) {
        if (form > 0) sword->Grow();
        for (float command : commands) {
            SCOPED_TRACE("stock rule, form " + std::to_string(form) + ", command " + std::to_string(command));
            const Expect got = motorAt(command);
            EXPECT_EQ(got.speed, command);
            EXPECT_EQ(got.torque, std::abs(command) * 0.5f);
        }
    }

    while (sword->length() > 0) sword->Shrink();
    sword->_formMotorTorque = {125, 0, 160, 210};   // form 1 falls back, form 4 has no entry
    sword->_formMotorSpeedCap = {0, 200, 150};      // forms 0, 3 and 4 are not capped
    struct Case {
        int form;
        float command;
        Expect expected;
    };
    // Fallback torque comes from the command, not the capped speed: form 1 at 250 runs at 200 but
    // gets 250 × 0.5 = 125, not 100. A cap leaves slower commands alone, so form 2 at 90 stays at
    // 90 while its table torque of 160 still applies.
    const Case cases[] = {
        {0, 250, {250, 125}},  {0, -500, {-500, 125}}, {1, 250, {200, 125}},  {1, -250, {-200, 125}},
        {1, 100, {100, 50}},   {2, -250, {-150, 160}}, {2, 90, {90, 160}},    {3, 250, {250, 210}},
        {4, -250, {-250, 125}},
    };
    // The cases must stay sorted by form, because the loop grows the blade to reach a case and
    // never shrinks it.
    for (const Case& c : cases) {
        while (sword->length() < c.form) sword->Grow();
        SCOPED_TRACE("tables, form " + std::to_string(c.form) + ", command " + std::to_string(c.command));
        const Expect got = motorAt(c.command);
        EXPECT_EQ(got.speed, c.expected.speed);
        EXPECT_EQ(got.torque, c.expected.torque);
    }
    sword->SetMotorSpeed(0);
    EXPECT_FALSE(joint->useMotor()) << "0 still frees the hinge";
}

TEST_F(SwordTest, EachFormChangeMovesThePlayersBaseAttackByOne) {
    sword->Grow();  // no controller yet: the blade still grows
    EXPECT_EQ(sword->length(), 1);

    GameObject* go = engine.CreateObject("player");
    // The player stays inactive until its actor is assigned, so the controller does not go live
    // half wired.
    go->SetActive(false);
    go->AddComponent<RigidBody>()->SetFreezeRotation(true);
    auto* actor = go->AddComponent<PlayerActor>();
    auto* controller = go->AddComponent<PlayerController>();
    controller->_playerActor = actor;
    go->SetActive(true);
    ASSERT_EQ(PlayerController::Instance.get(), controller);
    // The baseline is taken at form 1, since the earlier Grow() had no player to credit.
    const int atk = actor->_baseAtk;

    // Of five calls, three take effect, from form 1 to 4, giving +3, which is kForms - 2.
    for (int i = 0; i < kForms; ++i) sword->Grow();
    EXPECT_EQ(actor->_baseAtk, atk + kForms - 2) << "three grows up to the last form, then none";
    sword->Shrink();
    EXPECT_EQ(actor->_baseAtk, atk + kForms - 3);
    // From form 3 three shrinks take effect, so +2 becomes -1: form 0 lies one below the form
    // where the baseline was taken.
    for (int i = 0; i < kForms; ++i) sword->Shrink();
    EXPECT_EQ(actor->_baseAtk, atk - 1) << "down to form 0, then none";
    go->SetActive(false);  // no frames run here; keep its per-frame step out of it anyway
}

/// The same scene with a sound system, to hear the hit sound.
class SwordHitTest : public SwordTest {
protected:
    SwordHitTest() {
        // The instance is static and outlives a single test, so it is cleared before this scene
        // creates its own manager.
        AudioManager::Instance.reset();
        // The process id keeps test processes running side by side out of each other's directory.
        dir = fs::temp_directory_path() / ("hk_sword_" + std::to_string(::getpid()));
        fs::create_directories(dir);
        test::WriteWav(dir / "hit.wav", 30);
        AudioConfig config;
        config.dummyDriver = true;
        auto* audio = engine.AddService(std::make_unique<AudioService>(config));

        // All four sources are assigned before the batch ends, and the first frame with audio runs
        // after that.
        engine.BeginCreationBatch();
        GameObject* go = engine.CreateObject("audio");
        auto* manager = go->AddComponent<AudioManager>();
        manager->_bgmSource = go->AddComponent<AudioSource>();
        manager->_crossfadeBGM = go->AddComponent<AudioSource>();
        manager->_ambientBgmSource = go->AddComponent<AudioSource>();
        sfx = go->AddComponent<AudioSource>();
        manager->_sfxSource = sfx;
        engine.EndCreationBatch();
        sword->_hitSfx.emplace_back(audio->LoadClip(dir / "hit.wav"));
        engine.RunFrame();
    }
    ~SwordHitTest() override { fs::remove_all(dir); }

    // Makes a one-point collision so that tests can call the handlers directly, at a chosen place
    // and moment, without simulating a hit.
    static Collision Touch(Vec2 at) {
        Collision c;
        c.contactCount = 1;
        c.contacts[0].point = at;
        return c;
    }
    // Used as a running total, which holds as long as the channels of earlier sounds are still
    // listed when the next one is counted.
    size_t Sounds() const { return sfx->oneShotChannels().size(); }

    fs::path dir;
    AudioSource* sfx = nullptr;
};

TEST_F(SwordHitTest, AQuickSecondContactSparksWithoutASound) {
    sword->OnCollisionEnter(Touch({2, 3}));
    EXPECT_EQ(sparks->transform().position(), Vec3(2, 3, 0));
    EXPECT_TRUE(sparks->emitting());
    EXPECT_EQ(sparks->aliveCount(), 10);
    EXPECT_EQ(Sounds(), 1u);
    sword->OnCollisionExit(Collision{});
    EXPECT_FALSE(sparks->emitting());

    engine.RunFrames(10);  // 0.2 s
    // With the first burst cleared, a count of 10 can come only from the second contact.
    sparks->Clear();
    sword->OnCollisionEnter(Touch({-1, 4}));
    EXPECT_EQ(sparks->transform().position(), Vec3(-1, 4, 0));
    EXPECT_EQ(sparks->aliveCount(), 10);
    EXPECT_EQ(Sounds(), 1u) << "within the delay: sparks only";
    sword->OnCollisionExit(Collision{});

    engine.RunFrames(15);  // 0.3 s
    sword->OnCollisionEnter(Touch({0, 0}));
    EXPECT_EQ(Sounds(), 2u) << "the delay has run out";
}

TEST_F(SwordHitTest, ScrapingKeepsTheSoundDisarmed) {
    sword->OnCollisionEnter(Touch({0, 1}));
    // This outlasts the 0.3 s pause that re-armed the sound in the test above, so silence on the
    // next contact shows that time spent touching does not count. The last position is 0.1 × 19 =
    // 1.9.
    for (int i = 0; i < 20; ++i) {  // 0.4 s of scraping
        engine.RunFrame();
        sword->OnCollisionStay(Touch({0.1f * static_cast<float>(i), 1}));
    }
    EXPECT_NEAR(sparks->transform().position().x, 1.9f, 1e-5f) << "the sparks follow the contact";
    sword->OnCollisionExit(Collision{});
    sword->OnCollisionEnter(Touch({0, 1}));
    EXPECT_EQ(Sounds(), 1u);
}

TEST_F(SwordHitTest, ARealContactThrowsSparksWhereTheBladeTouches) {
    GameObject* wall = engine.CreateObject("wall");
    // A 1 m box centred at x = 1 has its near face at 0.5, clear of the resting blade, whose edge
    // is at 0.1.
    wall->transform().SetPosition({1.0f, 1.5f, 0});
    wall->AddComponent<BoxCollider>()->SetSize({1, 1});
    sword->SetMotorSpeed(180);  // swing the blade clockwise into the wall
    // Here the physics step delivers the contact. The loop stops at the first sparks, before the
    // blade can slide on, and gives up after 50 frames, or 1 s.
    for (int i = 0; i < 50 && sparks->aliveCount() == 0; ++i) engine.RunFrame();
    ASSERT_GT(sparks->aliveCount(), 0);
    EXPECT_EQ(Sounds(), 1u);
    // The tolerance leaves room for stepping: at 180 degrees per second, one 0.02 s step carries
    // the tip about 0.13 m.
    EXPECT_NEAR(sparks->transform().position().x, 0.5f, 0.15f) << "on the wall's near face";
}

}  // namespace
}  // namespace hk
