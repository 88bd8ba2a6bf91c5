// Follow: camera rig motion.
#include "gameplay/follow.h"

#include "engine/time.h"
#include "gameplay/game_controller.h"
#include "tuning/remote_variables.h"
#include "gameplay/spawner.h"

namespace pj {

void Follow::Awake() {
    transformCache = &transform();
    y = transformCache->Position().y;
    if (overlay) zOverlay = overlay->transform.Position().z - transformCache->Position().z;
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
}

} // namespace pj
