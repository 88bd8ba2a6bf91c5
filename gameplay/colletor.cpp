// Colletor: recycling of passed objects.
#include "gameplay/colletor.h"

#include "engine/physics/collider.h"
#include "gameplay/game_controller.h"
#include "gameplay/spawner.h"

namespace pj {

void Colletor::OnTriggerExit(Collider& other) {
    GameController* gc = GameController::controller;
    if (!gc || gc->game != GameStatus::LIVE) return;
    GameObject* obj = other.gameObject();
    if (obj->CompareTag("Tree")) {
        obj->transform.SetPosition(obj->transform.Position() + Vector3(0, 0, 120));
    } else if (obj->CompareTag("Ground")) {
        // Segments stand one length apart, so the passed one goes n lengths ahead, in front of
        // the last; n - 1 would put it on top of the last and leave a gap behind it.
        Spawner* sp = Spawner::Intance;
        int n = sp ? static_cast<int>(sp->groundParts.size()) : 1;
        obj->transform.localPosition.z += Spawner::groundPathLength * static_cast<float>(n);
    } else if (obj->CompareTag("Block")) {
        if (Spawner* sp = Spawner::Intance)
            if (Transform* parent = obj->transform.Parent()) sp->HitByColector(parent->gameObject()->name);
    }
}

} // namespace pj
