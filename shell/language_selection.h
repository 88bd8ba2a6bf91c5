// LanguageSelection: the dialog in which the player picks the interface language. One button
// per language of the table, named exactly like its column header, each with a "Deactive"
// cover shown while it is not the chosen one; the langActive marker sits on the chosen button.
// A choice is stored, loads the table in that language and sets the text direction.
#pragma once

#include <string>
#include <string_view>

#include "shell/popup_ui.h"

namespace pj {

class Text;

class LanguageSelection : public PopupUI {
public:
    static inline LanguageSelection* instance = nullptr;
    Text* langText = nullptr;
    GameObject* langContainer = nullptr;
    GameObject* langActive = nullptr;
    int selectedId = -1;

    LanguageSelection() { location = LOCATION_NAME::LANGUAGE_SELECTION; }
    void OnEnable() override;
    void OnDestroy() override;
    void LanguageClick(int i);

    // A language's own name ("Deutsch" for German, "日本語" for Japanese); the name itself
    // for a language without one here.
    static std::string NativeName(std::string_view language);

private:
    void Mark(GameObject* button, bool chosen);
    bool bound_ = false;
};

} // namespace pj
