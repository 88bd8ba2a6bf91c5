// UIBallList: the ball grid, its buttons and the unlocks.
#include "economy/ui_ball_list.h"

#include <algorithm>

#include "audio/sound_manager.h"
#include "data/core_data.h"
#include "data/localization_manager.h"
#include "economy/diamond_wallet.h"
#include "economy/zibbet_list_controller.h"
#include "engine/engine.h"
#include "engine/ui/graphic.h"
#include "services/ads_manager.h"
#include "shell/home_manager.h"
#include "tuning/remote_variables.h"

namespace pj {

namespace {
// Runs the ball tab around one number, _idSelected, the ball being shown, which may be locked and
// so differ from the chosen ball that CoreData stores. Click and ShowInfoBall move it and store it
// only if the ball is owned; paying and the video reward both end in UnlockBall, which opens and
// chooses the shown ball. OnEnable rebuilds the whole look from CoreData and registers the
// listeners that OnDisable removes.
void Sound(bool select) {
    if (!SoundManager::instance) return;
    if (select) SoundManager::instance->PlaySelect();
    else SoundManager::instance->PlayGameButton();
}
void Show(GameObject* o, bool on) {
    if (o && o->IsActiveSelf() != on) o->SetActive(on);
}
} // namespace

// The button's first child is asked first; an id outside the list, a missing image or an empty
// sprite name falls through to pictureName, so this also works before the tab exists.
std::string UIBallList::PictureOf(int id) {
    if (Instance && id >= 0 && id < static_cast<int>(Instance->balls.size()) && Instance->balls[id] &&
        Instance->balls[id]->transform.ChildCount() > 0)
        if (auto* im = Instance->balls[id]->transform.GetChild(0)->gameObject()->GetComponent<Image>(); im && !im->sprite.empty())
            return im->sprite;
    return pictureName ? pictureName(id) : std::string();
}

bool UIBallList::IsVideoBall(int id) { return std::find(videoItems.begin(), videoItems.end(), id) != videoItems.end(); }

void UIBallList::Awake() {
    Instance = this;
    // A preset list is replaced by the container's children in their order, so child order must
    // follow the ball ids.
    if (!balls.empty() && ballContainer) {
        balls.clear();
        for (Transform* c : ballContainer->transform.Children()) balls.push_back(c->gameObject());
    }
    if (!_zibbetListController) _zibbetListController = Engine::FindObjectOfType<ZibbetListController>();
}

void UIBallList::OnDestroy() {
    if (Instance == this) Instance = nullptr;
}

void UIBallList::Start() {
    if (priceText) priceText->text = std::to_string(RemoteVariables::BallPrice());
}

// Ids outside the list and missing buttons are ignored, so callers may pass an old selection
// unchecked.
void UIBallList::SetButtonColor(int id, Color c) {
    if (id < 0 || id >= static_cast<int>(balls.size()) || !balls[id]) return;
    if (auto* im = balls[id]->GetComponent<Image>()) im->color = c;
}

void UIBallList::ShowName(int id) {
    if (!nameText) return;
    nameText->text = id >= 0 && id < static_cast<int>(nameKeys.size()) ? LocalizationManager::Text(nameKeys[id]) : "";
}

void UIBallList::Refresh() {
    // The old button is reset before _idSelected is overwritten, or its highlight would stay.
    SetButtonColor(_idSelected, normal);
    _idSelected = CoreData::GetSelectedBall();
    // A stored choice beyond the list (a broken store) shows the nearest end, as the carousel
    // starts there; nothing is stored until the player picks.
    if (!balls.empty()) _idSelected = std::clamp(_idSelected, 0, static_cast<int>(balls.size()) - 1);
    for (int id = 0; id < static_cast<int>(balls.size()); ++id) {
        if (!balls[id]) continue;
        GameObject* lock = balls[id]->Find("Lock");
        if (CoreData::IsOpenBall(id)) {
            Show(lock, false);
            if (id == _idSelected) SetButtonColor(id, selected);
        } else if (lock) {
            Show(lock, true);
            if (auto* im = lock->GetComponent<Image>()) im->icon = IsVideoBall(id) ? lockVideo : lockPrice;
        }
    }
    ShowInfoBall(_idSelected);
    if (_diamondText && CoreData::instance) _diamondText->text = std::to_string(CoreData::instance->GetDiamonds());
}

void UIBallList::OnEnable() {
    // Refresh sets _idSelected, which the carousel needs below to centre on the right ball.
    Refresh();
    Show(carouselRoot, true);
    if (_zibbetListController) _zibbetListController->CenterOn(_idSelected);
    diamondHandler_ = CoreData::OnChangeDiamond().AddListener([this] {
        if (_diamondText && CoreData::instance) _diamondText->text = std::to_string(CoreData::instance->GetDiamonds());
    });
    languageHandler_ = LocalizationManager::OnLanguageChange().AddListener([this] { ShowName(_idSelected); });
    // The reward opens whichever ball is shown when it arrives; a hidden tab leaves it alone and
    // returns false.
    rewardRoute_ = AdsManager::AddRewardRoute(VIDEOREWARD::UNLOCKBALL, AdsManager::RewardRank::Screen, [this](Transform*) {
        if (!gameObject()->IsActiveInHierarchy()) return false;
        UnlockBall();
        return true;
    });
}

void UIBallList::OnDisable() {
    CoreData::OnChangeDiamond().RemoveListener(diamondHandler_);
    LocalizationManager::OnLanguageChange().RemoveListener(languageHandler_);
    AdsManager::RemoveRewardRoute(rewardRoute_);
    Show(carouselRoot, false);
}

// The three conditions exclude each other, so one button shows at a time: a locked ball 7 offers
// the video, a locked ball 8 the price.
void UIBallList::ShowBuyButtons(int id) {
    const bool owned = CoreData::IsOpenBall(id);
    Show(selectedBtn, owned);
    Show(videoBtn, !owned && IsVideoBall(id));
    Show(purchaseBtn, !owned && !IsVideoBall(id));
}

void UIBallList::Click(int id) {
    if (id < 0 || id >= static_cast<int>(balls.size())) return;
    Sound(true);
    SetButtonColor(_idSelected, normal);
    SetButtonColor(id, selected);
    if (CoreData::IsOpenBall(id)) {
        // A second tap on the owned ball already shown means the choice is made and leaves the
        // tab. This compares with the old _idSelected, so that is updated only further down.
        if (id == _idSelected) {
            Close();
            return;
        }
        // A locked ball skips this: it is highlighted and offered, but the stored choice stays
        // with an owned ball.
        CoreData::SetSelectedBall(id);
    }
    ShowBuyButtons(id);
    ShowName(id);
    _idSelected = id;
    if (_zibbetListController) _zibbetListController->SnapTo(id);
}

void UIBallList::ShowInfoBall(int id) {
    if (id < 0 || id >= static_cast<int>(balls.size())) return;
    _idSelected = id;
    if (CoreData::IsOpenBall(id)) CoreData::SetSelectedBall(id);
    ShowBuyButtons(id);
    ShowName(id);
}

void UIBallList::PayDiamonds() {
    Sound(false);
    if (CoreData::IsOpenBall(_idSelected)) return; // bought already: nothing to pay twice
    if (IsVideoBall(_idSelected)) return; // a video ball is not sold
    // Payment comes after both checks, and a refused one leaves the ball locked.
    if (!DiamondWallet::Pay(RemoteVariables::BallPrice())) return;
    UnlockBall();
}

void UIBallList::UnlockBall() {
    if (_idSelected < 0 || _idSelected >= static_cast<int>(balls.size())) return;
    if (balls[_idSelected])
        if (GameObject* lock = balls[_idSelected]->Find("Lock")) lock->SetActive(false);
    CoreData::SetOpenBall(_idSelected, true);
    // The stored choice can be another ball than the shown one, so its highlight is cleared before
    // SetSelectedBall replaces it.
    SetButtonColor(CoreData::GetSelectedBall(), normal);
    CoreData::SetSelectedBall(_idSelected);
    SetButtonColor(_idSelected, selected);
    // The ball is owned by now, so this swaps the pay or video button for the selected one.
    ShowBuyButtons(_idSelected);
}

void UIBallList::PlayVideo() {
    Sound(false);
    if (AdsManager::instance) AdsManager::instance->ShowRewardAds(VIDEOREWARD::UNLOCKBALL, nullptr, true);
}

void UIBallList::Close() {
    Sound(false);
    if (HomeManager::instance) HomeManager::instance->ShowHome();
    else gameObject()->SetActive(false);
}

} // namespace pj
