// Challenge: its description.
#include "economy/challenge.h"

#include "data/localization_manager.h"
#include "engine/physics/physics.h"
#include "engine/ui/graphic.h"
#include "tuning/remote_variables.h"

namespace pj {

// Publishes the open dialog in a static pointer and writes its text once at start, with the unlock
// count in place of {0}.
void Challenge::Awake() {
    instance = this;
    Physics::gravity = Vector3(0, -9.8f, 0);
    PopupUI::Awake();
}

void Challenge::Start() {
    if (!desc) return;
    std::string s = LocalizationManager::Text("NEW_CHALLENGE_DESC");
    if (const size_t at = s.find("{0}"); at != std::string::npos)
        s.replace(at, 3, std::to_string(RemoteVariables::Unlock_NewChallenge()));
    desc->text = s;
}

void Challenge::OnDestroy() {
    // A newer dialog may hold the pointer by now; it then keeps it.
    if (instance == this) instance = nullptr;
    PopupUI::OnDestroy();
}

} // namespace pj
