/*
 * Keeps a list of live particles and paints each one as a square quad. Advance turns elapsed time
 * into new particles through Emit, then ages and moves the whole list, the new ones included, and
 * drops the expired; Draw only reads the list. Between frames the list, the random stream and the
 * unspent fraction of a particle carry over.
 */
#include "platform/render/particle_emitter.h"

#include "platform/core/game_object.h"
#include "platform/render/camera.h"
#include "platform/render/render_service.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace hk {

void ParticleEmitter::Emit(int count) {
    // Seeded on first use from the object's id, so the same id and the same calls give the same
    // directions.
    if (!_random) _random.emplace(0x9E3779B97F4A7C15ULL ^ gameObject().id());
    const Vec3 origin = transform().position();
    const Vec3 up = transform().up();
    const float base = std::atan2(up.y, up.x);
    // Room for the most at once, so bursts never allocate in play.
    const auto most = static_cast<size_t>(std::clamp(_settings.maxParticles, 0, ParticleSettings::kMostParticles));
    if (_particles.capacity() < most) _particles.reserve(most);
    // Half the cone in radians, to either side of the emitter's up: 360 gives plus or minus pi, 90
    // gives plus or minus pi/4.
    const float halfSpread = std::clamp(_settings.spreadDegrees, 0.0f, 360.0f) * 0.5f * std::numbers::pi_v<float> / 180.0f;
    for (int i = 0; i < count && _particles.size() < most; ++i) {
        const float a = base + _random->Range(-halfSpread, halfSpread);
        _particles.push_back({{origin.x, origin.y}, Vec2(std::cos(a), std::sin(a)) * _settings.startSpeed, 0});
    }
}

void ParticleEmitter::Advance(float dt) {
    if (_emitting && _settings.rate > 0 && dt > 0) {
        // Fractions carry over: a rate of 30 at dt 0.05 adds 1.5, so one particle is made and 0.5
        // waits for the next step. Capping dt limits a long stall to one second's worth.
        _rateCarry += std::min(_settings.rate, ParticleSettings::kMostRate) * std::min(dt, 1.0f);
        const int n = static_cast<int>(_rateCarry);
        _rateCarry -= static_cast<float>(n);
        Emit(n);
    }
    if (dt <= 0) return;
    for (Particle& p : _particles) {
        p.age += dt;
        // Velocity changes before position, so a step already moves with the new speed.
        p.velocity += _settings.gravity * dt;
        p.position += p.velocity * dt;
    }
    std::erase_if(_particles, [&](const Particle& p) { return p.age >= _settings.lifetime; });
}

void ParticleEmitter::Draw(RenderService& service, const Camera& camera) {
    const float ppu = service.PixelsPerUnit(camera);
    const Material* mat = material().get();
    const Texture* tex = mat && mat->texture ? mat->texture.get() : (_sprite ? _sprite->texture.get() : nullptr);
    Rect src = _sprite ? _sprite->rect : Rect{0, 0, 1, 1};
    if (mat && mat->texture)
        src = {0, 0, static_cast<float>(mat->texture->width()), static_cast<float>(mat->texture->height())};
    const Color tint = mat ? mat->tint : Color::White();
    // Keeps the division below valid when the lifetime is zero.
    const float life = std::max(_settings.lifetime, 1e-4f);
    Painter& painter = service.painter();
    for (const Particle& p : _particles) {
        const float t = std::clamp(p.age / life, 0.0f, 1.0f);
        const float half = 0.5f * ppu * (_settings.startSize + (_settings.endSize - _settings.startSize) * t);
        if (half <= 0) continue;
        const Vec2 c = service.WorldToOutput(camera, Vec3(p.position, 0));
        // Output y points down, so the bottom corners are the ones at c.y + half.
        painter.DrawQuad(tex, src, {c.x - half, c.y + half}, {c.x + half, c.y + half}, {c.x - half, c.y - half},
                         Lerp(_settings.startColor, _settings.endColor, t) * tint);
    }
}

}  // namespace hk
