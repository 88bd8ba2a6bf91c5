// PlaceholderPopup: the title.
#include "shell/placeholder_popup.h"

#include "data/core_data.h"
#include "data/localization_manager.h"
#include "engine/ui/graphic.h"

namespace pj {

// Fills a localised title when the dialog is enabled and again on each language change, with the
// subscription held only while it is enabled.
void PlaceholderPopup::OnEnable() {
    PopupUI::OnEnable();
    handler_ = LocalizationManager::OnLanguageChange().AddListener([this] { Refresh(); });
    Refresh();
}

void PlaceholderPopup::OnDisable() { LocalizationManager::OnLanguageChange().RemoveListener(handler_); }

void PlaceholderPopup::Refresh() {
    if (!title) return;
    std::string s = LocalizationManager::Text(titleKey);
    // Only the first "{0}" is replaced, 3 being its length; without CoreData the name is empty and
    // the marker simply disappears.
    if (const size_t at = s.find("{0}"); at != std::string::npos) {
        const std::string name = CoreData::instance ? CoreData::instance->GetCurrentSong().name : std::string();
        s.replace(at, 3, name);
    }
    title->text = s;
}

} // namespace pj
