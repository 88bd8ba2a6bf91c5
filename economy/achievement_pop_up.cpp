// AchievementPopUp: the reached challenge's name and reward, and its claim.
#include "economy/achievement_pop_up.h"

#include "audio/sound_manager.h"
#include "data/configuration.h"
#include "data/core_data.h"
#include "data/localization_manager.h"
#include "economy/achievement_obj.h"
#include "engine/physics/physics.h"
#include "engine/ui/graphic.h"
#include "shell/top_bar.h"

namespace pj {

// Shows a reached challenge and turns one tap into its reward. SetObj keeps a borrowed pointer to
// the record, and Claim reads status and amount from that same record, so the record must outlive
// the dialog. A payment goes to the top bar when there is one, else to CoreData; with neither,
// nothing is paid.
void PayDiamonds(int amount, Income_Type type) {
    if (TopBar::instance) TopBar::instance->UpdateDiamond(amount, type);
    else if (CoreData::instance) CoreData::instance->IncreaseDiamonds(amount);
}

void AchievementPopUp::Awake() {
    location = LOCATION_NAME::ACHIEVEMENT_POPUP;
    PopupUI::Awake();
}

void AchievementPopUp::SetObj(AchievementObj* challenge) {
    obj = challenge;
    if (!obj) return;
    if (diamondText) diamondText->text = std::to_string(obj->diamonds);
    if (achievementName) achievementName->text = LocalizationManager::Text(AchievementTypeName(obj->type));
    Physics::gravity = Vector3(0, -9.8f, 0); // the play scene's ball rewrites it at every hop
}

void AchievementPopUp::Claim() {
    if (closing()) return;
    if (obj && obj->status == AchievementStatus::UNLOCK) {
        // Moved to RECEIVED ahead of the payment, so whatever the payment sets off already finds
        // the challenge taken.
        obj->SetStatus(AchievementStatus::RECEIVED);
        PayDiamonds(obj->diamonds, Income_Type::ACHIEVEMENT);
    }
    if (SoundManager::instance) SoundManager::instance->PlayGameButton();
    if (Configuration::instance) Configuration::instance->SetCurrentLocation(LOCATION_NAME::POPUP_CLOSE, true);
    Hide();
}

} // namespace pj
