// DeathTrigger: falls and obstacle hits.
#include "gameplay/death_trigger.h"

#include "audio/sound_manager.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "gameplay/game_controller.h"

namespace pj {

// Ends the run when an object tagged Ball reaches this one, by trigger or by collision. Both paths
// act on the shared GameController: the trigger stops a live run at once, while a collision
// reverses the ball's velocity and leaves the stop to StopLater.
void DeathTrigger::Start() {
    if (GameController::controller) GameController::controller->addSubcriber(this);
}

void DeathTrigger::OnTriggerEnter(Collider& other) {
    GameController* gc = GameController::controller;
    if (!gc || gc->game != GameStatus::LIVE || !other.gameObject()->CompareTag("Ball")) return;
    if (SoundManager::instance) SoundManager::instance->PlaySingleSound("die");
    gc->GameStop();
}

void DeathTrigger::OnCollisionEnter(const Collision& collision) {
    GameController* gc = GameController::controller;
    if (!gc || !collision.gameObject || !collision.gameObject->CompareTag("Ball")) return;
    if (auto* rb = collision.gameObject->GetComponent<Rigidbody>()) rb->velocity = -rb->velocity;
    if (gc->game == GameStatus::LIVE) {
        if (SoundManager::instance) SoundManager::instance->PlaySingleSound("die");
        StartRoutine(StopLater());
    }
    // P_DIE is not LIVE, so a second hit during the 2 s wait still bounces the ball but starts no
    // second StopLater, and the trigger ignores a fall in that time.
    gc->game = GameStatus::P_DIE;
}

Routine DeathTrigger::StopLater() {
    co_await Wait::Seconds(2);
    if (GameController::controller) GameController::controller->GameStop();
}

} // namespace pj
