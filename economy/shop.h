// Shop: diamonds for a rewarded video, with a gift that grows by 5 each time (back to the base
// after 40); opened with a missing amount (Util::ShowNeedMore) it says how many are missing and
// shows the current gift (UINeedDiamond).
// Deliberately no payments: the diamond video's payer (DiamondWallet) credits the gift.
#pragma once

#include "economy/diamond_wallet.h"
#include "shell/popup_ui.h"

namespace pj {

class Text;

class UINeedDiamond : public Component {
public:
    Text* bonusText = nullptr;
    void OnEnable() override;
    // "X_DIAMONDS" with every "10" as the current gift.
    static std::string BonusText(int gift);
};

class Shop : public PopupUI {
public:
    static inline Shop* instance = nullptr;
    Text* title = nullptr; // the need-more line ("Window/NeedMore")
    Text* diamondBonusText = nullptr; // "+" and the current gift
    Text* _diamondText = nullptr; // the balance
    GameObject* needMorePanel = nullptr;

    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void LateUpdate() override;

    void ShowAds();
    // Moves the gift on and counts the text there over 1 s.
    void IncreaseDiamondsVideoBonus();
    void ShowVideoStep(DiamondWallet::Step step);
    void SetNeedMore(int x);

private:
    Routine CountBonus(DiamondWallet::Step step);
    uint32_t diamondHandler_ = 0;
    uint32_t rewardRoute_ = 0;
    RoutineHandle count_;
};

} // namespace pj
