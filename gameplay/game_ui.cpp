// GameUI: location reports and hint effects.
#include "gameplay/game_ui.h"

#include "data/configuration.h"
#include "engine/render/particle_system.h"

namespace pj {

// Reports PREPARE_GAME while the panel is shown and PLAY_GAME once it hides, and runs the two
// optional hint effects in between, starting them from a routine 0.1 s after the panel appears.
void GameUI::OnEnable() {
    if (Configuration::instance) Configuration::instance->SetCurrentLocation(LOCATION_NAME::PREPARE_GAME, false);
    StartRoutine(StartHints());
}

Routine GameUI::StartHints() {
    co_await Wait::Seconds(0.1f);
    if (handEffect.left) handEffect.left->Play();
    if (handEffect.right) handEffect.right->Play();
}

void GameUI::OnDisable() {
    if (handEffect.left) handEffect.left->Stop();
    if (handEffect.right) handEffect.right->Stop();
    if (Configuration::instance) Configuration::instance->SetCurrentLocation(LOCATION_NAME::PLAY_GAME, false);
}

} // namespace pj
