// ParticleSystem simulation on the CPU: a pool of maxParticles slots, dead particles swapped
// out. Each system draws from its own small generator so effects never shift the game's
// Random sequence (tile placement must repeat under a fixed seed whatever effects play).
#include "engine/render/particle_system.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/physics.h"

namespace pj {

// Simulates particles in a pool whose first count_ slots are alive. Play, also reached from
// OnEnable, raises the emitting flag; each Simulate call then ages and moves the living, spawns
// from rate, distance and bursts, and derives size and colour last. Only spawning in Simulate
// depends on that flag, so particles left after Stop or made by Emit still age and die. SpawnOne
// is the single way into the pool and drops requests over the cap.
float ParticleSystem::Rand01() {
    // xorshift64*, seeded from the instance id on first use.
    if (rng_ == 0) rng_ = 0x9E3779B97F4A7C15ull ^ (InstanceId() * 0xBF58476D1CE4E5B9ull);
    rng_ ^= rng_ >> 12;
    rng_ ^= rng_ << 25;
    rng_ ^= rng_ >> 27;
    // Keeps the top 24 bits, which a float holds exactly, so the result lies in [0, 1): the
    // largest is 16777215 / 16777216.
    return static_cast<float>((rng_ * 2685821657736338717ull) >> 40) / static_cast<float>(1u << 24);
}

void ParticleSystem::EnsureCapacity() {
    size_t want = static_cast<size_t>(std::max(0, main.maxParticles));
    if (pool_.size() < want) pool_.resize(want);
    if (burstCyclesDone_.size() < emission.bursts.size()) burstCyclesDone_.resize(emission.bursts.size(), 0);
}

void ParticleSystem::Awake() { EnsureCapacity(); }

void ParticleSystem::OnEnable() {
    if (main.playOnAwake) Play(false);
}

void ParticleSystem::OnDisable() {
    playing_ = emitting_ = false;
    count_ = 0;
}

namespace {
template <class F>
void ForSelfAndChildren(ParticleSystem& self, bool withChildren, F&& f) {
    f(self);
    if (!withChildren || !self.gameObject()) return;
    auto walk = [&](auto&& rec, Transform& t) -> void {
        for (Transform* c : t.Children()) {
            if (auto* ps = c->gameObject()->GetComponent<ParticleSystem>()) f(*ps);
            // Descends even where a child has no system of its own, so systems deeper down are
            // still reached.
            rec(rec, *c);
        }
    };
    walk(walk, self.transform());
}
} // namespace

void ParticleSystem::Play(bool withChildren) {
    ForSelfAndChildren(*this, withChildren, [](ParticleSystem& ps) {
        ps.EnsureCapacity();
        // A system already playing and emitting keeps its clock and burst counts; one that was
        // stopped or ran out starts its cycle afresh.
        if (!ps.playing_ || !ps.emitting_) {
            ps.playTime_ = 0;
            ps.emitAccumulator_ = 0;
            ps.distanceAccumulator_ = 0;
            std::fill(ps.burstCyclesDone_.begin(), ps.burstCyclesDone_.end(), 0);
        }
        ps.playing_ = ps.emitting_ = true;
        // Forgetting the last position keeps a move made before Play from counting as distance
        // travelled.
        ps.hasLastPosition_ = false;
    });
}

void ParticleSystem::Stop(bool withChildren, bool clear) {
    ForSelfAndChildren(*this, withChildren, [clear](ParticleSystem& ps) {
        ps.playing_ = ps.emitting_ = false;
        if (clear) ps.count_ = 0;
    });
}

void ParticleSystem::Clear(bool withChildren) {
    ForSelfAndChildren(*this, withChildren, [](ParticleSystem& ps) { ps.count_ = 0; });
}

void ParticleSystem::Emit(int count) {
    EnsureCapacity();
    for (int i = 0; i < count; ++i) SpawnOne();
}

void ParticleSystem::SpawnOne() {
    // The pool never shrinks, so a lowered maxParticles takes effect here rather than through the
    // pool size.
    int cap = std::min(static_cast<int>(pool_.size()), std::max(0, main.maxParticles));
    if (count_ >= cap) return;
    Particle& p = pool_[static_cast<size_t>(count_++)];
    // Uniform direction; position inside the shape sphere.
    float z = Rand01() * 2 - 1, a = Rand01() * 6.2831853f;
    float rxy = std::sqrt(std::max(0.0f, 1 - z * z));
    Vector3 dir{rxy * std::cos(a), rxy * std::sin(a), z};
    // The cube root spreads particles evenly by volume: half the radius encloses an eighth of the
    // sphere, and a draw of 0.125 gives that half.
    float radius = shape.enabled ? shape.radius * std::cbrt(Rand01()) : 0;
    p.position = transform().Position() + dir * radius;
    p.velocity = dir * main.startSpeed;
    p.age = 0;
    // Must stay above zero because Simulate divides age by it.
    p.lifetime = main.startLifetime > 0 ? main.startLifetime : 0.0001f;
    p.startSize = main.startSize;
    p.startColor = main.startColor;
    p.size = p.startSize;
    p.color = p.startColor;
}

void ParticleSystem::Simulate(float dt) {
    if (dt < 0) dt = 0;
    // Age and move the living.
    Vector3 g = Physics::gravity * main.gravityModifier;
    for (int i = 0; i < count_;) {
        Particle& p = pool_[static_cast<size_t>(i)];
        p.age += dt;
        if (p.age >= p.lifetime) {
            // The last live particle fills the gap and i stays put, so the moved one is aged in
            // this same pass.
            p = pool_[static_cast<size_t>(--count_)];
            continue;
        }
        p.velocity += g * dt;
        p.position += p.velocity * dt;
        ++i;
    }
    // Emit.
    if (emitting_) {
        EnsureCapacity();
        playTime_ += dt;
        if (emission.enabled) {
            emitAccumulator_ += emission.rateOverTime * dt;
            Vector3 here = transform().Position();
            if (hasLastPosition_ && emission.rateOverDistance > 0)
                distanceAccumulator_ += (here - lastPosition_).Magnitude() * emission.rateOverDistance;
            lastPosition_ = here;
            hasLastPosition_ = true;
            // Whole particles are spawned and the fraction is carried over: at rate 10 with steps
            // of 0.0625 s the sum is 0.625, then 1.25, which spawns one and keeps 0.25.
            int n = static_cast<int>(emitAccumulator_);
            emitAccumulator_ -= static_cast<float>(n);
            int m = static_cast<int>(distanceAccumulator_);
            distanceAccumulator_ -= static_cast<float>(m);
            for (int i = 0; i < n + m; ++i) SpawnOne();
            for (size_t b = 0; b < emission.bursts.size(); ++b) {
                const ParticleBurst& burst = emission.bursts[b];
                int& done = burstCyclesDone_[b];
                // Each cycle is due at time + done * interval: with time 1, interval 0.5 and three
                // cycles, at 1, 1.5 and 2 seconds. A long step fires several cycles at once.
                while ((burst.cycles <= 0 || done < burst.cycles) &&
                       playTime_ >= burst.time + static_cast<float>(done) * std::max(burst.interval, 0.0001f)) {
                    for (int i = 0; i < burst.count; ++i) SpawnOne();
                    ++done;
                    if (burst.cycles <= 0 && done > 10000) break;
                }
            }
        }
        if (playTime_ >= main.duration) {
            if (main.loop) {
                // Subtracting keeps the overshoot: a 5 s cycle that ends at 5.02 starts the next
                // one at 0.02.
                playTime_ -= main.duration;
                std::fill(burstCyclesDone_.begin(), burstCyclesDone_.end(), 0);
            } else {
                emitting_ = false;
            }
        }
    }
    if (playing_ && !emitting_ && count_ == 0) playing_ = false;
    // Derived look for the renderer.
    for (int i = 0; i < count_; ++i) {
        Particle& p = pool_[static_cast<size_t>(i)];
        float t = p.age / p.lifetime;
        p.size =
            p.startSize * (sizeOverLifetime.enabled ? sizeOverLifetime.size.Evaluate(t) * sizeOverLifetime.sizeMultiplier : 1.0f);
        p.color = colorOverLifetime.enabled ? p.startColor * colorOverLifetime.color.Evaluate(t) : p.startColor;
    }
}

} // namespace pj
