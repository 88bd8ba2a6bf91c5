// TopBar: counting animation and score display.
#include "shell/top_bar.h"

#include <algorithm>

#include <cstdlib>

#include "audio/sound_manager.h"
#include "data/core_data.h"
#include "engine/prefs.h"
#include "engine/render/animator.h"
#include "engine/time.h"
#include "engine/ui/graphic.h"
#include "gameplay/game_controller.h"
#include "analytics/analytic_helper.h"
#include "data/localization_manager.h"
#include "mobile/mobile_services.h"
#include "shell/popup_ui.h"
#include "shell/util.h"

namespace pj {

// Keeps two things apart: the stored diamonds, which take a change in one step, and the number on
// screen, which catches up over the following frames. A change made while the bar is active waits
// in pendingCredits_ until PlusEffect has shown its text. FlushCredits books whatever still waits
// when the bar is disabled or destroyed, and an entry is removed once it is booked. Update drains
// updateAmount into the label.
void TopBar::Awake() {
    instance = this;
    RunHud::instance = this;
}

void TopBar::OnDisable() { FlushCredits(); }

// Runs from both OnDisable and OnDestroy; the cleared list makes the second run do nothing.
// Without CoreData the change goes into the stored value, counted from 15 if none is stored: a
// change of -5 then stores 10.
void TopBar::FlushCredits() {
    for (const auto& [id, change] : pendingCredits_) {
        if (CoreData::instance) CoreData::instance->IncreaseDiamonds(change);
        else Prefs::Current().SetInt("diamonds", Prefs::Current().GetInt("diamonds", 15) + change);
    }
    pendingCredits_.clear();
}

void TopBar::OnDestroy() {
    FlushCredits();
    // Another bar may have taken these pointers over in its own Awake, so they are cleared only
    // while they still point here.
    if (instance == this) instance = nullptr;
    if (RunHud::instance == this) RunHud::instance = nullptr;
}

void TopBar::UpdateDiamond(int change, Income_Type type) {
    if (type != Income_Type::NONE) AnalyticHelper::Currency_Income(type, static_cast<float>(change));
    if (SoundManager::instance) {
        if (change < 0) SoundManager::instance->PlaySingleSound("buy");
        else if (change >= 5) SoundManager::instance->PlaySingleSound("coins");
    }
    if (gameObject()->IsActiveInHierarchy()) {
        // The id tells equal amounts apart: two gains of 5 wait as two entries, and each routine
        // removes its own.
        const uint32_t id = ++nextCredit_;
        pendingCredits_.emplace_back(id, change);
        StartRoutine(PlusEffect(change, id));
        return;
    }
    StartCounting(change);
    if (CoreData::instance) CoreData::instance->_diamond += change;
    Prefs::Current().SetInt("diamonds",
                            CoreData::instance ? CoreData::instance->_diamond : Prefs::Current().GetInt("diamonds", 15) + change);
}

Routine TopBar::PlusEffect(int change, uint32_t id) {
    if (diamondPlusText) {
        diamondPlusText->gameObject()->SetActive(true);
        diamondPlusText->text = change >= 0 ? "+" + std::to_string(change) : "-" + std::to_string(-change);
    }
    if (diamondPlusAnim) diamondPlusAnim->Play("Plus", -1, 0);
    co_await Wait::Seconds(0.4f);
    if (diamondPlusText) diamondPlusText->gameObject()->SetActive(false);
    const auto it = std::find_if(pendingCredits_.begin(), pendingCredits_.end(), [id](const auto& p) { return p.first == id; });
    if (it == pendingCredits_.end()) co_return; // credited already, when the bar went away
    // Erased before the amount is booked, so a later flush cannot count it a second time.
    pendingCredits_.erase(it);
    StartCounting(change);
    if (CoreData::instance) CoreData::instance->IncreaseDiamonds(change);
}

void TopBar::StartCounting(int change) {
    updateSign = change < 0 ? -1 : 1;
    updateAmount += std::abs(change);
    // Speed follows the amount left: 100 diamonds at 0.025 s per frame give f = 2 and 8 per frame,
    // while 5 diamonds give f = 0 and 1 per frame. A change arriving mid-count adds to the rest
    // and sets the speed anew.
    int f = static_cast<int>(Time::deltaTime * static_cast<float>(updateAmount));
    updateAmountFrame = f == 0 ? 1 : 4 * f;
}

void TopBar::Update() {
    if (updateAmount <= 0) return;
    // The last step takes just what is left, so the count ends at exactly 0: with 8 per frame and
    // 4 left, the step is 4.
    int step = updateAmount - updateAmountFrame < 1 ? updateAmount : updateAmountFrame;
    updateAmount -= step;
    if (diamiondText) {
        shown_ = std::atoi(diamiondText->text.c_str()) + step * updateSign;
        diamiondText->text = std::to_string(shown_);
    }
}

void TopBar::UpdateScore(int score) {
    std::string s = std::to_string(score);
    if (scoreTextWhite) scoreTextWhite->text = s;
    if (scoreTextBlack) scoreTextBlack->text = s;
    if (scorePlusAnim) scorePlusAnim->Play("Plus", -1, 0);
}

void TopBar::ToggleDiamond(bool on) {
    if (diamondContainer) diamondContainer->SetActive(on);
}

void TopBar::ToggleScore(bool on) {
    if (scoreContainer) scoreContainer->SetActive(on);
}

void TopBar::Start() {
    // A running count keeps the label: writing the balance now would let the remaining steps add
    // to it again.
    if (diamiondText && CoreData::instance && updateAmount == 0)
        diamiondText->text = std::to_string(CoreData::instance->GetDiamonds());
}

void TopBar::ShowShop() {
    if (PopupUI::FindOpen("Shop")) return;
    if (SoundManager::instance) SoundManager::instance->PlayGameButton();
    // Without a network the shop cannot open: say why rather than leave the button dead.
    if (!Util::ShowPopUp("Shop") && !MobileServices::instance().IsInternetAvailable())
        Util::ShowMessage(LocalizationManager::Text("NO_INTERNET"), 0);
    AnalyticHelper::ButtonClick(FIRE_EVENT::Button_Shop);
}

void TopBar::ShowFreeVideo() {
    if (SoundManager::instance) SoundManager::instance->PlayGameButton();
    AnalyticHelper::ButtonClick(FIRE_EVENT::Button_FreeVideo);
    Util::ShowPopUp("FreeVideo");
}

void TopBar::ShowLeaderBoard() {
    if (SoundManager::instance) SoundManager::instance->PlayGameButton();
    Util::ReportTotalScore();
    if (!PopupUI::FindOpen("LeaderBoard")) Util::ShowPopUp("LeaderBoard");
}

void TopBar::GamePrepare() {
    ToggleScore(true);
    UpdateScore(GameController::controller ? GameController::controller->score : 0);
}

} // namespace pj
