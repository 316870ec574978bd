/*
 * Simulates particles in a pool sized from MaxParticles, where the live ones fill the front and
 * _alive marks their end. PlaySelf starts a run and emits the burst; Advance then ages and moves
 * the live particles, emits new ones by rate and ends or loops the run. _emitting says whether new
 * particles appear, while _playing lasts until the remaining ones die or Stop is called. Random
 * values come from a generator seeded once in OnCreated, so the order of calls to it shapes the
 * result.
 */
#include "engine/anim/Anim.h"

#include "engine/scene/SceneObject.h"

#include <algorithm>
#include <cmath>

namespace wh::anim {

void ParticleEffect::Reflect(serial::TypeInfo<ParticleEffect>& t) {
    using serial::IntegerRange;
    using serial::NumberRange;
    t.Field("Duration", &ParticleEffect::Duration, NumberRange{0, 3600, "seconds"})
        .Field("Loop", &ParticleEffect::Loop)
        .Field("PlayOnAwake", &ParticleEffect::PlayOnAwake)
        .Field("EmissionRate", &ParticleEffect::EmissionRate, NumberRange{0, 100000, "particles per second"})
        .Field("Burst", &ParticleEffect::Burst, IntegerRange{0, kMaxParticleCount, "a particle count"})
        .Field("Lifetime", &ParticleEffect::Lifetime, NumberRange{0, 3600, "seconds"})
        .Field("StartSpeed", &ParticleEffect::StartSpeed, NumberRange{-10000, 10000, "a speed"})
        .Field("StartSize", &ParticleEffect::StartSize, NumberRange{0, 1000, "a size"})
        .Field("SpreadAngle", &ParticleEffect::SpreadAngle, NumberRange{0, 180, "an angle in degrees"})
        .Field("Gravity", &ParticleEffect::Gravity, NumberRange{-10000, 10000, "an acceleration"})
        .Field("StartColor", &ParticleEffect::StartColor)
        .Field("EndColor", &ParticleEffect::EndColor)
        .Field("MaxParticles", &ParticleEffect::MaxParticles,
               IntegerRange{0, kMaxParticleCount, "a particle count"})
        .Field("Seed", &ParticleEffect::Seed);
}

// The top 24 bits over 2^24 give a value from 0 up to but not including 1, which a float holds
// exactly. The state must never be 0, as xorshift would then stay at 0.
float ParticleEffect::Random01() {
    // xorshift32: the same seed gives the same particles on every run and target.
    _rng ^= _rng << 13;
    _rng ^= _rng >> 17;
    _rng ^= _rng << 5;
    return static_cast<float>(_rng >> 8) / static_cast<float>(1u << 24);
}

void ParticleEffect::OnCreated() {
    // A negative limit counts as 0, and Emit then does nothing.
    _particles.resize(static_cast<size_t>(std::max(0, MaxParticles)));
    // Seed 0 starts at 1; the sum can wrap to 0 for another seed, which the next line catches.
    _rng = Seed * 2654435761u + 1u;
    if (_rng == 0) _rng = 1;
    if (PlayOnAwake) PlaySelf();
}

void ParticleEffect::PlaySelf() {
    // MaxParticles may have changed since the last run. When the pool shrinks, _alive must be cut
    // too or it would point past the end.
    if (_particles.size() != static_cast<size_t>(std::max(0, MaxParticles))) {
        _particles.resize(static_cast<size_t>(std::max(0, MaxParticles)));
        _alive = std::min(_alive, static_cast<int>(_particles.size()));
    }
    // Playing during emission neither restarts the run nor repeats the burst. Once emission has
    // ended a new run starts, and particles still alive are kept.
    if (_playing && _emitting) return;
    _playing = true;
    _emitting = true;
    _time = 0;
    _emitDebt = 0;
    ++_playCount;
    for (int i = 0; i < Burst; ++i) Emit();
}

void ParticleEffect::Play(bool withChildren) {
    if (!withChildren) {
        PlaySelf();
        return;
    }
    static std::vector<ParticleEffect*> scratch; // reused: playing allocates only the first time
    // Entries from base onward belong to this call, and the list is cut back to base afterwards,
    // keeping its memory.
    const size_t base = scratch.size();
    Object().GetComponentsInChildren(scratch, true);
    for (size_t i = base; i < scratch.size(); ++i) scratch[i]->PlaySelf();
    scratch.resize(base);
}

// Without clear, live particles still age and move in Advance until they die, though IsPlaying is
// false at once.
void ParticleEffect::Stop(bool withChildren, bool clear) {
    static std::vector<ParticleEffect*> scratch;
    const size_t base = scratch.size();
    if (withChildren)
        Object().GetComponentsInChildren(scratch, true);
    else
        scratch.push_back(this);
    for (size_t i = base; i < scratch.size(); ++i) {
        ParticleEffect* e = scratch[i];
        e->_playing = false;
        e->_emitting = false;
        if (clear) e->_alive = 0;
    }
    scratch.resize(base);
}

bool ParticleEffect::IsPlaying() const {
    return _playing && (_emitting || _alive > 0);
}

void ParticleEffect::Emit() {
    if (_alive >= static_cast<int>(_particles.size())) return;
    Particle& p = _particles[static_cast<size_t>(_alive++)];
    const scene::Transform& tr = GetTransform();
    // The angle is measured from the local Y axis: 0 shoots straight along it, 180 allows every
    // direction. This draw must stay ahead of the next to keep a seed's pattern.
    const float spread = SpreadAngle * math::Deg2Rad * Random01();
    const float around = 2 * math::Pi * Random01();
    const Vector3 local(math::Sin(spread) * math::Cos(around), math::Cos(spread),
                        math::Sin(spread) * math::Sin(around));
    // Taken from the transform once, so live particles do not follow the object when it moves.
    p.Position = tr.Position();
    p.Velocity = tr.Rotation() * local * StartSpeed;
    p.Age = 0;
    // Kept above zero because Advance divides the age by it.
    p.Lifetime = Lifetime > 0 ? Lifetime : 0.001f;
    p.Size = StartSize;
    p.Tint = StartColor;
}

void ParticleEffect::Advance(float dt) {
    // Age and move the live particles; dead ones are replaced by the last live one (order is not kept).
    for (int i = 0; i < _alive;) {
        Particle& p = _particles[static_cast<size_t>(i)];
        p.Age += dt;
        if (p.Age >= p.Lifetime) {
            // The index stays put, since the particle moved into this slot has not been aged yet.
            p = _particles[static_cast<size_t>(--_alive)];
            continue;
        }
        // Velocity changes before position, so gravity already affects this step's movement.
        p.Velocity.y -= Gravity * dt;
        p.Position += p.Velocity * dt;
        const float k = p.Age / p.Lifetime;
        p.Tint = Color{math::Lerp(StartColor.R, EndColor.R, k), math::Lerp(StartColor.G, EndColor.G, k),
                       math::Lerp(StartColor.B, EndColor.B, k), math::Lerp(StartColor.A, EndColor.A, k)};
        ++i;
    }
    if (!_emitting) {
        // The last particle of a finished run has died, so the run ends here.
        if (_playing && _alive == 0 && !Loop && _time >= Duration) _playing = false;
        return;
    }
    _time += dt;
    // The fraction carries over: 90 per second at a dt of 1/60 adds 1.5, so one particle appears,
    // then two.
    _emitDebt += EmissionRate * dt;
    while (_emitDebt >= 1) {
        // Full: the rest is dropped. Without the stop an absurd rate would spin here (a float debt of 1e11
        // no longer changes when 1 is taken from it).
        if (_alive >= static_cast<int>(_particles.size())) {
            _emitDebt = 0;
            break;
        }
        _emitDebt -= 1;
        Emit();
    }
    if (_time >= Duration) {
        if (Loop) {
            // Keeps the overshoot: a time of 2.1 with duration 2 continues at 0.1. A zero duration
            // resets the time to 0. Looping does not repeat the burst.
            _time -= Duration > 0 ? Duration : _time;
        } else {
            _emitting = false;
            if (_alive == 0) _playing = false;
        }
    }
}

void ParticleEffect::OnEnabled() {
    if (AnimService* s = AnimService::Find()) {
        s->_effects.push_back(this);
        _registered = true;
    }
}

void ParticleEffect::OnDisabled() {
    if (_registered)
        if (AnimService* s = AnimService::Find())
            AnimService::Remove(s->_effects, this, s->_effectHoles, s->_stepping);
    // Lets the destructor call this again without a second removal.
    _registered = false;
}

ParticleEffect::~ParticleEffect() {
    OnDisabled();
}

} // namespace wh::anim
