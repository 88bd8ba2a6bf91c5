// Shop and UINeedDiamond: the diamond video and its growing gift.
#include "economy/shop.h"

#include "audio/sound_manager.h"
#include "data/configuration.h"
#include "data/core_data.h"
#include "data/localization_manager.h"
#include "engine/mathf.h"
#include "engine/time.h"
#include "engine/ui/graphic.h"
#include "services/ads_manager.h"

namespace pj {

namespace {
// Shows the diamond video's gift and the balance, and keeps both in step with the wallet while the
// shop is open. A finished video reaches the screen through the reward route registered in
// OnEnable, which passes the wallet's last step to ShowVideoStep, and that runs CountBonus. The
// missing amount works through the title alone: SetNeedMore writes it and LateUpdate shows or
// hides the panel to match.
void ReplaceAll(std::string& s, const std::string& from, const std::string& to) {
    // The search goes on behind the inserted text; with a gift of 10, "10" replaces "10" and a
    // search from the same place would never end.
    for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size())) s.replace(at, from.size(), to);
}
} // namespace

std::string UINeedDiamond::BonusText(int gift) {
    std::string text = LocalizationManager::Text("X_DIAMONDS");
    ReplaceAll(text, "10", std::to_string(gift));
    return text;
}

void UINeedDiamond::OnEnable() {
    if (bonusText) bonusText->text = BonusText(DiamondWallet::VideoGift());
}

void Shop::Awake() {
    instance = this;
    location = LOCATION_NAME::SHOP;
    PopupUI::Awake();
}

void Shop::OnDestroy() {
    if (instance == this) instance = nullptr;
    PopupUI::OnDestroy();
}

void Shop::Start() {
    transform().localScale = {1, 1, 1};
    if (diamondBonusText) diamondBonusText->text = "+" + std::to_string(DiamondWallet::VideoGift());
}

void Shop::OnEnable() {
    PopupUI::OnEnable();
    auto show = [this] {
        if (_diamondText && CoreData::instance) _diamondText->text = std::to_string(CoreData::instance->GetDiamonds());
    };
    // The listener runs only on a change, so the balance is written once by hand first.
    show();
    diamondHandler_ = CoreData::OnChangeDiamond().AddListener(show);
    rewardRoute_ = AdsManager::AddRewardRoute(VIDEOREWARD::GETDIAMOND, AdsManager::RewardRank::Screen, [this](Transform*) {
        if (IsOpen()) ShowVideoStep(DiamondWallet::LastVideoStep());
        return false;
    });
}

void Shop::OnDisable() {
    CoreData::OnChangeDiamond().RemoveListener(diamondHandler_);
    AdsManager::RemoveRewardRoute(rewardRoute_);
}

void Shop::LateUpdate() {
    // The missing amount is written from outside (Util::ShowNeedMore): its panel follows it.
    if (needMorePanel && title) {
        const bool need = !title->text.empty();
        if (needMorePanel->IsActiveSelf() != need) needMorePanel->SetActive(need);
    }
}

void Shop::ShowAds() {
    if (SoundManager::instance) SoundManager::instance->PlayGameButton();
    if (AdsManager::instance) AdsManager::instance->ShowRewardAds(VIDEOREWARD::GETDIAMOND, nullptr, true);
}

// The gift moves on even when the shop is hidden, since the argument is evaluated before
// ShowVideoStep can return.
void Shop::IncreaseDiamondsVideoBonus() { ShowVideoStep(DiamondWallet::AdvanceVideoGift()); }

void Shop::ShowVideoStep(DiamondWallet::Step step) {
    if (!gameObject()->IsActiveInHierarchy()) return;
    // An older count is stopped, or two routines would write the same text in turn.
    if (static_cast<bool>(count_)) StopRoutine(count_);
    count_ = StartRoutine(CountBonus(step));
}

Routine Shop::CountBonus(DiamondWallet::Step step) {
    // Unscaled time keeps the count running while the game's time scale is 0. From 10 to 15, t =
    // 0.5 gives 12.5 and shows "+12".
    for (float t = 0; t < 1; t += Time::unscaledDeltaTime) {
        if (diamondBonusText)
            diamondBonusText->text =
                "+" +
                std::to_string(static_cast<int>(Mathf::Lerp(static_cast<float>(step.from), static_cast<float>(step.to), t)));
        co_await Wait::NextFrame();
    }
    // The loop ends without drawing t = 1, so the exact end value is written here.
    if (diamondBonusText) diamondBonusText->text = "+" + std::to_string(step.to);
}

void Shop::SetNeedMore(int x) {
    std::string text = LocalizationManager::Text("NEED_MORE_DIAMONDS");
    ReplaceAll(text, "{0}", std::to_string(x));
    if (title) title->text = text;
}

} // namespace pj
