// AchievementPopUp: the dialog that opens when a challenge is reached; Claim pays its reward
// through the top bar and closes. Paying is guarded by the challenge's status, so a second tap
// during the close, or a second dialog of the same challenge, pays nothing.
#pragma once

#include "model/analytic_types.h"
#include "shell/popup_ui.h"

namespace pj {

class Text;
struct AchievementObj;

class AchievementPopUp : public PopupUI {
public:
    Text* diamondText = nullptr;
    Text* achievementName = nullptr;
    AchievementObj* obj = nullptr;

    void Awake() override;
    void SetObj(AchievementObj* challenge);
    void Claim();
};

// Pays through the top bar when there is one, else straight into the progress store.
void PayDiamonds(int amount, Income_Type type);

} // namespace pj
