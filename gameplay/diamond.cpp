// Diamond: pick-up and burst.
#include "gameplay/diamond.h"

#include "audio/sound_manager.h"
#include "engine/physics/collider.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/time.h"
#include "gameplay/game_controller.h"

namespace pj {

// Counts a touch by the object named Ball, then runs a burst timed by burstLeft_. The disabled
// mesh doubles as the already-taken mark until Update or OnDisable, whichever ends the burst,
// enables it again.
void Diamond::OnTriggerEnter(Collider& other) {
    if (other.gameObject()->name != "Ball" || !mesh || !mesh->IsEnabled()) return;
    if (GameController::controller) GameController::controller->diamond += 1;
    if (SoundManager::instance) SoundManager::instance->PlaySingleSound("coins");
    mesh->SetEnabled(false);
    if (effect) effect->Play();
    burstLeft_ = 0.6f;
}

void Diamond::OnDisable() {
    if (burstLeft_ <= 0) return;
    burstLeft_ = 0;
    if (mesh) mesh->SetEnabled(true);
}

void Diamond::Update() {
    if (burstLeft_ <= 0) return;
    burstLeft_ -= Time::deltaTime;
    if (burstLeft_ > 0) return;
    // burstLeft_ rises above 0 only after OnTriggerEnter has found a mesh. It is at or below 0 by
    // now, so an OnDisable set off by the hiding below returns early.
    mesh->SetEnabled(true);
    // The parent is the object the track places.
    if (Transform* parent = transform().Parent()) parent->gameObject()->SetActive(false);
    else gameObject()->SetActive(false);
}

} // namespace pj
