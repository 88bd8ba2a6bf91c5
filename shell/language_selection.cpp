// LanguageSelection: binding the language buttons, the choice and its marker.
#include "shell/language_selection.h"

#include <utility>

#include "audio/sound_manager.h"
#include "data/configuration.h"
#include "data/localization_manager.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text_language.h"
#include "analytics/analytic_helper.h"

namespace pj {

// Shows which interface language is chosen and applies a new choice. OnEnable connects each button
// to LanguageClick and marks the stored language; a tap then stores the new one, reloads the table
// and moves the marks. Both work with indices into the localization manager's supportedList, and
// selectedId holds the chosen one, or -1 until a button has matched. The lookup of native names
// compares exactly, so a name not listed comes back unchanged.
std::string LanguageSelection::NativeName(std::string_view language) {
    static const std::pair<std::string_view, std::string_view> names[] = {{"English", "English"},
                                                                          {"Spanish", "Español"},
                                                                          {"Portuguese", "Português"},
                                                                          {"French", "Français"},
                                                                          {"German", "Deutsch"},
                                                                          {"Italian", "Italiano"},
                                                                          {"Russian", "Русский"},
                                                                          {"Turkish", "Türkçe"},
                                                                          {"Arabic", "العربية"},
                                                                          {"Hebrew", "עברית"},
                                                                          {"Japanese", "日本語"},
                                                                          {"Korean", "한국어"},
                                                                          {"ChineseSimplified", "简体中文"},
                                                                          {"ChineseTraditional", "繁體中文"},
                                                                          {"Thai", "ไทย"},
                                                                          {"Vietnamese", "Tiếng Việt"},
                                                                          {"Indonesian", "Bahasa Indonesia"}};
    for (const auto& [name, native] : names)
        if (name == language) return std::string(native);
    return std::string(language);
}

void LanguageSelection::OnEnable() {
    PopupUI::OnEnable();
    instance = this;
    LocalizationManager* lm = LocalizationManager::instance;
    // Leaving here keeps bound_ false, so a later opening can still connect the buttons.
    if (!lm || !langContainer) return;
    // The stored choice; on a first start, the language the device gave.
    std::string chosen = Configuration::GetLanguageID();
    if (chosen.empty()) chosen = lm->currentLanguage;
    // Entry 0 is passed over and gets no button, which is why LanguageClick treats only a
    // selectedId above 0 as an earlier choice.
    for (size_t i = 1; i < lm->supportedList.size(); ++i) {
        const std::string& name = lm->supportedList[i];
        GameObject* button = langContainer->Find(name);
        // A language without a button in the container is skipped, so the dialog may offer fewer
        // languages than the list holds.
        if (!button) continue;
        // Listeners are added on the first full pass only. Adding them at each opening would make
        // one tap call LanguageClick several times. The index is captured by value, so the list
        // must keep its order while the buttons live.
        if (!bound_)
            if (auto* b = button->GetComponent<Button>())
                b->onClick.AddListener([this, i] { LanguageClick(static_cast<int>(i)); });
        const bool on = name == chosen;
        Mark(button, on);
        if (on) {
            selectedId = static_cast<int>(i);
            if (langText) langText->text = NativeName(name);
        }
    }
    // Set after the loop, not inside it, or only the first button would be connected.
    bound_ = true;
}

void LanguageSelection::OnDestroy() {
    PopupUI::OnDestroy();
    if (instance == this) instance = nullptr;
}

// There is a single marker, moved by giving it a new parent, so marking the new button also takes
// it off the old one. The covers are separate for each button, so the old button still needs a
// call with false to get its cover back.
void LanguageSelection::Mark(GameObject* button, bool chosen) {
    if (GameObject* d = button->Find("Deactive")) d->SetActive(!chosen);
    if (chosen && langActive) langActive->transform.SetParent(&button->transform, false);
}

void LanguageSelection::LanguageClick(int i) {
    if (SoundManager::instance) SoundManager::instance->PlayGameButton();
    LocalizationManager* lm = LocalizationManager::instance;
    // A second tap on the chosen language ends here, after the sound, without loading the table
    // again. The test for a negative index must come before the cast to size_t, which would turn
    // it into a huge number.
    if (i == selectedId || !lm || i < 0 || i >= static_cast<int>(lm->supportedList.size())) return;
    // A copy, not a reference: the name is still needed after GetDictionary, whatever that call
    // does to the list.
    const std::string name = lm->supportedList[static_cast<size_t>(i)];
    if (langText) langText->text = NativeName(name);
    Configuration::SetLanguageID(name);
    // The table in use at start (a newer download when there is one), not always the built-in.
    lm->GetDictionary(LocalizationManager::StartupTableText(), name);
    Text::interfaceLanguage = std::string(LanguageTag(name));
    // selectedId still names the previous language here. Going from 2 to 5, entry 2 gets its cover
    // back, entry 5 loses its own and takes the marker, and only then does selectedId become 5.
    // With -1 there is no earlier button to cover.
    if (langContainer && selectedId > 0 && selectedId < static_cast<int>(lm->supportedList.size()))
        if (GameObject* old = langContainer->Find(lm->supportedList[static_cast<size_t>(selectedId)])) Mark(old, false);
    if (langContainer)
        if (GameObject* now = langContainer->Find(name)) Mark(now, true);
    selectedId = i;
    AnalyticHelper::ButtonClick(FIRE_EVENT::Change_Language);
}

} // namespace pj
