#pragma once
// Particles simulated in world space on scaled time: moving the emitter leaves earlier
// particles where they are. Emit(n) works whether emission is on or off; switching
// emission off stops only the continuous rate, and live particles finish their lives.
// Particles are drawn as the sprite (or as squares without one), sized in world units.

#include "platform/core/math.h"
#include "platform/core/random.h"
#include "platform/data/asset_ref.h"
#include "platform/core/color.h"
#include "platform/render/renderer.h"
#include "platform/render/sprite.h"

#include <optional>
#include <vector>

namespace hk {

class TypeRegistry;

/// In level data a ParticleSettings record: the member names with a leading underscore
/// ("_lifetime", "_startColor", ...).
struct ParticleSettings {
    /// What level data may ask for: every live particle is kept in memory, and each one a
    /// rate asks for is made in the frame.
    static constexpr int kMostParticles = 10000;
    static constexpr float kMostRate = 10000;
    static constexpr float kMostLifetime = 60;  // seconds a particle may live

    float lifetime = 1;          // seconds
    float startSpeed = 3;        // world units per second
    float spreadDegrees = 360;   // cone width around the emitter's up; 360 goes every way
    float startSize = 0.2f;      // world units, blended to endSize over the life
    float endSize = 0.0f;
    Color startColor = Color::White();
    Color endColor = Color::White().WithAlpha(0);
    Vec2 gravity{0, 0};          // world units per second squared
    float rate = 0;              // particles per second while emission is on
    int maxParticles = 1000;     // further emission is dropped; room for them all is kept from the first
};

class ParticleEmitter : public Renderer {
public:
    /// Level data: _settings (a ParticleSettings record), _sprite, _emitting and the Renderer fields.
    static void RegisterType(TypeRegistry& r);

    ParticleEmitter() = default;
    explicit ParticleEmitter(const ParticleSettings& settings) : _settings(settings) {}

    ParticleSettings& settings() { return _settings; }
    /// Empty: squares.
    const AssetRef<Sprite>& sprite() const { return _sprite; }
    void SetSprite(AssetRef<Sprite> sprite) { _sprite = std::move(sprite); }
    /// A sprite made in code; stored once, shared after that.
    void SetSprite(Sprite sprite) { _sprite = std::make_shared<Sprite>(std::move(sprite)); }

    /// Emits `count` particles at once from the emitter's current position.
    void Emit(int count);
    bool emitting() const { return _emitting; }
    void SetEmitting(bool on) { _emitting = on; }
    /// Removes every live particle.
    void Clear() { _particles.clear(); }
    int aliveCount() const { return static_cast<int>(_particles.size()); }
    /// World position of live particle `i`.
    Vec2 particlePosition(int i) const { return _particles.at(static_cast<size_t>(i)).position; }

    /// Steps the particles by `deltaTime` scaled seconds (the render service calls it each frame).
    void Advance(float deltaTime) override;
    void Draw(RenderService& service, const Camera& camera) override;

private:
    struct Particle {
        Vec2 position;
        Vec2 velocity;
        float age;
    };
    ParticleSettings _settings;
    AssetRef<Sprite> _sprite;
    std::vector<Particle> _particles;
    std::optional<RandomSource> _random;  // own stream, so effects never shift the game's randomness
    bool _emitting = true;
    float _rateCarry = 0;
};

}  // namespace hk
