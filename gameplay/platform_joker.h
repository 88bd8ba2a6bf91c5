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
    float sinkTime = 0;
    AnimationCurve curve;         // sag over 1 -> 0 (scene value)
    AnimationCurve curve_moving;  // sway over phase 0 -> 1 (scene value)
    float flyTime = 0;
    Vector3 flyEndPosition;
    float center = 0;
    float distance = 0;
    float t = 0;
    float movingTime = 0;

    void Moving(bool moving, bool forward_, bool isPingPong);
    void FlyEffect();
    void SinkEffect() { sinkTime = 1; }
    void Update() override;
    void OnDisable() override;
};

} // namespace pj
