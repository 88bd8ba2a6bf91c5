// Follow: camera rig motion, then the camera's framing inside the rig.
#include "gameplay/follow.h"

#include <algorithm>
#include <cmath>

#include "engine/platform/input.h"
#include "engine/render/camera.h"
#include "engine/time.h"
#include "gameplay/game_controller.h"
#include "gameplay/remote_variables.h"
#include "gameplay/spawner.h"

namespace pj {

void Follow::Awake() {
    transformCache = &transform();
    y = transformCache->Position().y;
    if (overlay) zOverlay = overlay->transform.Position().z - transformCache->Position().z;
}

void Follow::Start() {
    if (view) viewOffset = view->transform().localPosition;
}

void Follow::LateUpdate() {
    GameController* gc = GameController::controller;
    if (gc && gc->game == GameStatus::LIVE && aim) {
        Vector3 target = aim->transform.Position();
        if (Time::timeScale < 1e-4f) target.z -= 4;
        position = transformCache->Position();
        position.y = y;
        position.x += (target.x - position.x) * RemoteVariables::CammeraFollowSpeed() / 2.5f;
        deltaZ = target.z - position.z;
        float bmp = Spawner::Intance ? Spawner::Intance->bmp : 100.0f;
        float rate = static_cast<float>(Time::targetFrameRate > 0 ? Time::targetFrameRate : 60);
        position.z += bmp / 2500.0f * deltaZ * 60.0f / rate;
        transformCache->SetPosition(position);
    }
    if (overlay) {
        Vector3 p = overlay->transform.Position();
        p.z = transformCache->Position().z + zOverlay;
        overlay->transform.SetPosition(p);
    }
    Frame();
}

namespace {
// The widest tile of the track that is not a caption (captions keep their own width).
float TileWidth(const Spawner& sp) {
    float width = 0;
    for (const Block& b : sp.blockList) {
        if (!b.sq) continue;
        const float w = b.sq->transform.localScale.x;
        if (std::fabs(w - sp.scaleTextSize.x) >= 1e-3f) width = std::max(width, w);
    }
    return width;
}
} // namespace

float Follow::GrowthShare() {
    Spawner* sp = Spawner::Intance;
    if (!sp || sp->blockList.empty()) return 0;
    const float width = TileWidth(*sp);
    // Growth stops within one step of the maximum, so that is where the share reaches 1.
    const float normal = sp->blockScale.x;
    const float largest = RemoteVariables::Block_MaxSize() - RemoteVariables::Block_DeltaSize();
    if (!(largest > normal) || !(width > normal)) return 0;
    return std::clamp((width - normal) / (largest - normal), 0.0f, 1.0f);
}

float Follow::TrackHalfWidth() {
    Spawner* sp = Spawner::Intance;
    float centre = 0;
    for (const FloatPair& p : {RemoteVariables::Distance_MinMax1(), RemoteVariables::Distance_MinMax2(),
                               RemoteVariables::Distance_MinMax3(), RemoteVariables::Distance_MinMax4()})
        centre = std::max(centre, std::fabs(p[1]));
    const float width = sp ? std::max(sp->blockScale.x, TileWidth(*sp)) : 0;
    return centre + 0.5f * width;
}

void Follow::Frame() {
    if (!view || !aim || !transformCache) return;
    Transform& cam = view->transform();
    const float share = GrowthShare();
    const float aspect = Screen::height > 0 ? static_cast<float>(Screen::width) / static_cast<float>(Screen::height) : 1;
    const float tanHalf = std::tan(view->fieldOfView * 0.5f * 3.14159265f / 180.0f) * aspect;
    const Vector3 rig = transformCache->Position();
    const Vector3 ball = aim->transform.Position();
    const Vector3 forward = cam.Forward();
    const Vector3 offset = transformCache->Rotation() * viewOffset;
    // Depth of a point from the camera pulled back by k: B - k * A, with A > 0.
    auto depthAt = [&](Vector3 p, float k) { return Vector3::Dot(p - rig - offset * k, forward); };
    const float A = -Vector3::Dot(offset, forward);
    const float track = TrackHalfWidth();

    // Pull back until the track's whole width fits at the ball's landing row, in step with growth.
    const Vector3 row(0, 0, ball.z);
    float zoom = 1;
    if (share > 0 && A > 1e-4f && tanHalf > 1e-4f) {
        const float need = share * track * kTrackMargin;
        zoom = std::max(1.0f, (need / tanHalf - depthAt(row, 0)) / A);
    }
    const float ease = 1.0f - std::exp(-std::max(0.0f, Time::deltaTime) / 0.25f);
    viewZoom += (zoom - viewZoom) * ease;

    if (ball.y > -0.5f) { // a ball falling off the track is let go
        // Centre on the track as far as the growth goes, then keep the ball off the edges.
        const float rowHalf = std::max(0.0f, depthAt(row, viewZoom)) * tanHalf;
        const float free = std::max(0.0f, rowHalf - track);
        float x = rig.x + (std::clamp(rig.x, -free, free) - rig.x) * share;
        const float ballHalf = std::max(0.0f, depthAt(ball, viewZoom)) * tanHalf * (1.0f - kBallMargin);
        x = std::clamp(x, ball.x - ballHalf, ball.x + ballHalf);
        viewShift = x - rig.x;
    }
    cam.localPosition = viewOffset * viewZoom + Vector3(viewShift, 0, 0);
}

} // namespace pj
