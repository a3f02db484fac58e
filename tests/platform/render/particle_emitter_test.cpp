/*
 * Steps an emitter by hand with Advance and checks its particle count and positions, with no frame
 * run and nothing drawn. Emit adds particles at once, while the rate adds them as time passes.
 */
#include "platform/core/engine.h"
#include "platform/render/particle_emitter.h"

#include <gtest/gtest.h>

namespace hk::test {
namespace {

class ParticleEmitterTest : public ::testing::Test {
protected:
    ParticleEmitter& MakeEmitter(ParticleSettings s) {
        GameObject* go = engine.CreateObject("sparks");
        return *go->AddComponent<ParticleEmitter>(s);
    }
    Engine engine;
};

TEST_F(ParticleEmitterTest, EmitWorksWithEmissionOffAndLiveParticlesFinish) {
    ParticleSettings s;
    s.lifetime = 1;
    s.rate = 100;
    ParticleEmitter& e = MakeEmitter(s);
    e.SetEmitting(false);
    e.Emit(4);
    EXPECT_EQ(e.aliveCount(), 4);
    e.Advance(0.5f);
    EXPECT_EQ(e.aliveCount(), 4) << "emission off adds none and keeps the live ones";
    // 0.5 + 0.6 = 1.1 s, past the lifetime of 1 s.
    e.Advance(0.6f);
    EXPECT_EQ(e.aliveCount(), 0);
}

TEST_F(ParticleEmitterTest, RateEmitsWhileOn) {
    ParticleSettings s;
    s.rate = 10;
    s.lifetime = 100;
    ParticleEmitter& e = MakeEmitter(s);
    // Each step earns 10 * 0.05 = 0.5 of a particle, so the fraction has to carry over between
    // steps to reach 5. The lifetime of 100 s keeps any from expiring.
    for (int i = 0; i < 10; ++i) e.Advance(0.05f);
    EXPECT_EQ(e.aliveCount(), 5);
}

TEST_F(ParticleEmitterTest, ParticlesStayInWorldSpaceWhenTheEmitterMoves) {
    ParticleSettings s;
    s.startSpeed = 0;
    ParticleEmitter& e = MakeEmitter(s);
    e.transform().SetPosition({2, 3, 0});
    e.Emit(1);
    e.transform().SetPosition({-5, 0, 0});
    e.Emit(1);
    e.Advance(0.1f);
    EXPECT_EQ(e.particlePosition(0), Vec2(2, 3));
    EXPECT_EQ(e.particlePosition(1), Vec2(-5, 0));
}

TEST_F(ParticleEmitterTest, SpeedSpreadAndGravityShapeTheFlight) {
    ParticleSettings s;
    s.startSpeed = 2;
    s.spreadDegrees = 0;  // straight along the emitter's up
    s.gravity = {0, -4};
    ParticleEmitter& e = MakeEmitter(s);
    e.transform().SetLocalEulerAngles({0, 0, -90});  // up now points along +x
    e.Emit(1);
    e.Advance(0.5f);
    // Sideways it flies 2 * 0.5 = 1. Downwards gravity first gives a speed of -4 * 0.5 = -2, which
    // then moves it -2 * 0.5 = -1; moving first would leave y at 0.
    EXPECT_NEAR(e.particlePosition(0).x, 1.0f, 1e-4f);
    EXPECT_NEAR(e.particlePosition(0).y, -1.0f, 1e-4f) << "gravity applied before moving, each step";
}

TEST_F(ParticleEmitterTest, MaxParticlesCapsEmission) {
    ParticleSettings s;
    s.maxParticles = 3;
    ParticleEmitter& e = MakeEmitter(s);
    e.Emit(10);
    EXPECT_EQ(e.aliveCount(), 3);
}

}  // namespace
}  // namespace hk::test
