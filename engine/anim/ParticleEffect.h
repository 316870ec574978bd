// A simple particle effect: emits from its object along the object's up axis within a cone, simulates in
// world space and exposes the live particles for the renderer. The particle buffer is sized once
// (MaxParticles) when the effect is created, so playing and simulating allocate nothing.
#pragma once

#include "engine/core/Math.h"
#include "engine/scene/Behaviour.h"

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace wh::serial {
template <class T> class TypeInfo;
}

namespace wh::anim {

struct Particle {
    Vector3 Position{0};
    Vector3 Velocity{0};
    float Age = 0;
    float Lifetime = 1;
    float Size = 0.2f;
    Color Tint;
};

class ParticleEffect : public scene::Behaviour {
public:
    float Duration = 1; // seconds of emission per cycle
    bool Loop = false;
    bool PlayOnAwake = false;
    float EmissionRate = 20; // particles per second while emitting
    int Burst = 0;           // particles emitted at once when played
    float Lifetime = 1;
    float StartSpeed = 2;
    float StartSize = 0.2f;
    float SpreadAngle = 25; // degrees around the object's up axis
    float Gravity = 0;      // units per second squared, downwards
    Color StartColor{1, 1, 1, 1};
    Color EndColor{1, 1, 1, 0};
    int MaxParticles = 64; // at most kMaxParticleCount, like Burst
    static constexpr int kMaxParticleCount = 10000;
    uint32_t Seed = 1;

    std::string_view TypeName() const override { return "ParticleEffect"; }
    static void Reflect(serial::TypeInfo<ParticleEffect>& t);

    // Starts emitting (a playing effect keeps playing); with children, every effect below it too.
    void Play(bool withChildren = true);
    // Stops emitting; live particles fade out unless `clear`.
    void Stop(bool withChildren = true, bool clear = false);
    bool IsPlaying() const; // playing and not stopped: emitting, or a finished cycle's particles alive
    bool IsEmitting() const { return _emitting; }
    int PlayCount() const { return _playCount; } // how often Play started it, for tests and traces

    std::span<const Particle> Particles() const { return {_particles.data(), static_cast<size_t>(_alive)}; }
    void Advance(float deltaSeconds);

    void OnCreated() override;
    void OnEnabled() override;
    void OnDisabled() override;
    ~ParticleEffect() override;

private:
    void PlaySelf();
    void Emit();
    float Random01();

    std::vector<Particle> _particles;
    int _alive = 0;
    bool _playing = false;
    bool _emitting = false;
    bool _registered = false;
    float _time = 0;
    float _emitDebt = 0;
    int _playCount = 0;
    uint32_t _rng = 1;
};

} // namespace wh::anim
