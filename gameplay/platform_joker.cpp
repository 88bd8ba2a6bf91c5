// PlatformJoker: fly-in, sway and sag.
#include "gameplay/platform_joker.h"

#include "data/configuration.h"
#include "engine/mathf.h"
#include "engine/random.h"
#include "engine/time.h"
#include "gameplay/ball_controller.h"
#include "gameplay/ball_physical_controller.h"
#include "gameplay/game_controller.h"
#include "tuning/remote_variables.h"

namespace pj {

// Animates a tile by writing its local position. A running fly-in owns the whole position and
// Update returns early, so sway and sag wait until the tile sits on flyEndPosition; then sway
// drives x, sag drives y, and both are written together. Moving must run before a moving tile
// updates, because it fills the movingTime that Update divides by.
static float BallTimeScale() {
    BallController* b = BallController::instance;
    return b && b->ph ? b->ph->timeScale : 1.0f;
}

void PlatformJoker::Moving(bool moving, bool forward_, bool) {
    isMoving = moving;
    forward = forward_;
    t = static_cast<float>(Random::Range(0, 101)) / 100.0f;
    // A faster ball gets a faster sway: at a ball time scale of 1.2, a half-cycle of 0.6 s becomes
    // 0.5 s.
    movingTime = RemoteVariables::Block_MovingTime() / BallTimeScale();
    center = 0;
    distance = RemoteVariables::Block_MaxDistance();
    if (isMoving) {
        Vector3 p = transform().localPosition;
        p.x = curve_moving.Evaluate(t) * distance + center;
        transform().localPosition = p;
    }
}

void PlatformJoker::FlyEffect() {
    if (!GameController::controller || GameController::controller->game == GameStatus::DIE) return;
    flyTime = 1;
    flyEndPosition = transform().localPosition;
    transform().localPosition = flyEndPosition + Vector3(0, 0, 50);
}

void PlatformJoker::Update() {
    if (!Mathf::Approximately(Time::timeScale, 1.0f)) return;
    float dt = Time::deltaTime;
    if (flyTime > 0) {
        flyTime -= 5 * dt;
        transform().localPosition = flyEndPosition + Vector3(0, 0, 40 * Configuration::defaultCurve.Evaluate(flyTime));
    }
    // The countdown normally steps past zero, so a negative value marks the end of the fly-in: the
    // tile snaps to its exact place and sway and sag continue in this same frame.
    if (flyTime < 0) {
        transform().localPosition = flyEndPosition;
        flyTime = 0;
    }
    if (flyTime != 0) return;
    Vector3 p = transform().localPosition;
    if (isMoving) {
        if (forward && t > 1) forward = false;
        else if (!forward && t < 0) forward = true;
        float step = dt / movingTime;
        if (forward) {
            t += step;
            p.x = center + curve_moving.Evaluate(t) * distance;
        } else {
            t -= step;
            // The way back mirrors the curve in phase and sign, so the turn is seamless when the
            // curve's two ends are opposite, such as -1 and 1.
            p.x = center - curve_moving.Evaluate(1 - t) * distance;
        }
    }
    if (sinkTime > 0) {
        sinkTime -= 7 * dt;
        p.y = curve.Evaluate(sinkTime) * RemoteVariables::Block_Sag();
    }
    transform().localPosition = p;
}

void PlatformJoker::OnDisable() {
    flyTime = 0;
    sinkTime = 0;
}

} // namespace pj
