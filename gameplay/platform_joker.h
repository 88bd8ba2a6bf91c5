// PlatformJoker: the motion of one tile: fly-in from ahead, sideways sway of moving tiles,
// and the sag when landed on. Runs only while the engine's time scale is 1.
#pragma once

#include "engine/animation_curve.h"
#include "engine/component.h"
#include "engine/vector.h"

namespace pj {

class PlatformJoker : public Component {
public:
    bool forward = true;
    bool isMoving = false;
    float sinkTime = 0; // sag left, 1 -> 0, at 7 per second of engine time
    AnimationCurve curve; // sag over 1 -> 0 (scene value)
    AnimationCurve curve_moving; // sway over phase 0 -> 1 (scene value)
    float flyTime = 0; // fly-in left, 1 -> 0, at 5 per second of engine time
    Vector3 flyEndPosition; // local position where the fly-in ends
    float center = 0; // sway centre, local x
    float distance = 0; // sway width, world units either side of the centre
    float t = 0; // sway phase, 0 -> 1
    float movingTime = 0; // seconds of engine time per sway half-cycle

    void Moving(bool moving, bool forward_, bool isPingPong);
    void FlyEffect();
    void SinkEffect() { sinkTime = 1; }
    void Update() override;
    void OnDisable() override;
};

} // namespace pj
