// Diamond: pick-up and burst.
#include "gameplay/diamond.h"

#include "audio/sound_manager.h"
#include "engine/physics/collider.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "gameplay/game_controller.h"

namespace pj {

void Diamond::OnTriggerEnter(Collider& other) {
    if (other.gameObject()->name != "Ball" || !mesh || !mesh->enabled()) return;
    if (GameController::controller) GameController::controller->diamond += 1;
    if (SoundManager::instance) SoundManager::instance->PlaySingleSound("coins");
    StartRoutine(Burst());
}

Routine Diamond::Burst() {
    mesh->SetEnabled(false);
    if (effect) effect->Play();
    co_await Wait::Seconds(0.6f);
    mesh->SetEnabled(true);
    // The parent is the object the track places; hiding it ends this routine, which is done.
    if (Transform* parent = transform().Parent()) parent->gameObject()->SetActive(false);
    else gameObject()->SetActive(false);
}

} // namespace pj
