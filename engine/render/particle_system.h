// ParticleSystem: CPU-simulated particles in a fixed-capacity pool, kept as plain state the
// renderer draws (camera-facing quads). Settings are grouped in modules as public structs:
//   ps->emission.rateOverTime = 40; ps->main.startLifetime = 0.3f; ps->Play();
// Simulated on scaled time after tweens, in world space. No collisions, no sub-emitters,
// no noise. Play/Stop/Clear act on child systems too unless withChildren is false.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/animation_curve.h"
#include "engine/color.h"
#include "engine/component.h"
#include "engine/gradient.h"
#include "engine/vector.h"

namespace pj {

struct ParticleBurst {
    float time = 0; // seconds after Play
    int count = 1;
    int cycles = 1; // how many times (0 = every interval while playing)
    float interval = 0.01f;
};

struct Particle {
    Vector3 position;
    Vector3 velocity;
    float age = 0;
    float lifetime = 1;
    float startSize = 1;
    Color startColor = Color::white();
    // Derived each simulation step (what the renderer draws).
    float size = 1;
    Color color = Color::white();
};

class ParticleSystem : public Component {
public:
    struct MainModule {
        float duration = 5; // seconds of one emission cycle
        bool loop = true;
        float startLifetime = 1;
        float startSpeed = 0;
        float startSize = 0.2f;
        Color startColor = Color::white();
        float gravityModifier = 0; // times Physics::gravity
        int maxParticles = 100; // capacity; raising it reserves more (not per frame)
        bool playOnAwake = true;
    } main;
    struct EmissionModule {
        bool enabled = true;
        float rateOverTime = 10; // particles per second while playing
        float rateOverDistance = 0; // particles per world unit the emitter moves
        std::vector<ParticleBurst> bursts;
    } emission;
    struct ShapeModule {
        bool enabled = true;
        float radius = 0.1f; // particles start at a random point of this sphere, moving outwards
    } shape;
    struct SizeOverLifetimeModule {
        bool enabled = false;
        AnimationCurve size = AnimationCurve::Linear(0, 1, 1, 1); // times startSize, over age/lifetime
        float sizeMultiplier = 1;
    } sizeOverLifetime;
    struct ColorOverLifetimeModule {
        bool enabled = false;
        Gradient color; // times startColor, over age/lifetime
    } colorOverLifetime;

    void Play(bool withChildren = true);
    // Stops emitting; living particles finish unless clear is true.
    void Stop(bool withChildren = true, bool clear = false);
    void Clear(bool withChildren = true);
    // Emits count particles now (even when stopped); capped by maxParticles.
    void Emit(int count);
    // Advances this system by dt (the engine calls it every frame with Time::deltaTime).
    void Simulate(float dt);

    // From Play until Stop, or (non-looping) until the duration is over and the last particle died.
    bool IsPlaying() const { return playing_; }
    bool IsEmitting() const { return emitting_; }
    // Playing, or stopped with particles still alive.
    bool IsAlive() const { return playing_ || count_ > 0; }
    int particleCount() const { return count_; }
    // The live particles, [0, particleCount()).
    const Particle* Particles() const { return pool_.data(); }
    float playTime() const { return playTime_; }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void EnsureCapacity();
    void SpawnOne();
    std::vector<Particle> pool_;
    int count_ = 0;
    bool playing_ = false;
    bool emitting_ = false;
    uint64_t rng_ = 0;
    float Rand01();
    float playTime_ = 0;
    float emitAccumulator_ = 0;
    float distanceAccumulator_ = 0;
    Vector3 lastPosition_;
    bool hasLastPosition_ = false;
    std::vector<int> burstCyclesDone_;
};

} // namespace pj
