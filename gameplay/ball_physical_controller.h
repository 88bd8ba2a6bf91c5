// BallPhysicalController: the ball's motion. Forward speed is kinematic (pushed every frame);
// the hop is physical: each Jump rewrites the global gravity and the upward speed so the ball
// comes down exactly at the next scheduled landing. The schedule (`trustTime`) runs from
// `beginTime`, so frame timing errors never add up. Also the speed-up ramp, endless mode and
// the light and trail effects that grow with the song.
#pragma once

#include <vector>

#include "engine/component.h"
#include "engine/gradient.h"
#include "engine/vector.h"

namespace pj {

class Rigidbody;
class ParticleSystem;
class Light;

class BallPhysicalController : public Component {
public:
    float timeScale = 1; // game speed factor: forward speed and music rate x, hop lengths / (1 = normal)
    float timeScaleRoot = 1; // the timeScale the speed-up ramp starts from
    Vector3 playerPosition;
    float trustTime = 0; // seconds after beginTime (engine time) of the next scheduled landing
    float speedUpTime = 0; // music time (seconds, Spawner::GetMusicTime) the speed-up ramp began; 0 = not begun
    float beginTime = 0; // engine time (Time::time, seconds) the hop schedule last restarted
    int endlessMode = 0; // times endless mode was entered this run; 0 = normal play
    float forwardSpeed = 0; // world units per second of engine time, along the track
    Rigidbody* rb = nullptr;
    ParticleSystem* trailParticleSystem = nullptr;
    ParticleSystem* smokeParticleSystem = nullptr;
    Gradient trailGradient;
    std::vector<GradientColorKey> colorKeys;
    std::vector<GradientAlphaKey> alphaKeys;
    Gradient mmGradient;
    Light* roundLight = nullptr;
    float minRange = 1.6f; // round light range (world units) at the song's start
    float maxRange = 2.2f; // and at its end

    // Set by Jump when a hop was refused, for tests and the beat-sync report.
    int refusedJumps = 0; // hops refused this run (landing too far off its gap)

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    bool Jump();
    void UpSpeed();
    void UpdateTimeScale(float scale);
    float GetTimeScale() const;
    float GetJumpTime() const;
    void SetEndlessMode();
    void UpTrailerEffect(float t);
    static float GetGravity(float height, float t) { return -8 * height / (t * t); }
    static float GetHeight(float g, float t) { return 0.5f * g * t * t; }

private:
    std::vector<GradientColorKey> workColor_;
    std::vector<GradientAlphaKey> workAlpha_;
};

} // namespace pj
