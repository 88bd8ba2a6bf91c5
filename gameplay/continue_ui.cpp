// ContinueUI: price, countdown and the two ways to continue.
#include "gameplay/continue_ui.h"

#include "data/configuration.h"
#include "data/core_data.h"
#include "data/localization_manager.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"
#include "gameplay/game_controller.h"
#include "gameplay/spawner.h"
#include "gameplay/ui_controller.h"
#include "services/ads_manager.h"
#include "analytics/analytic_helper.h"
#include "gameplay/run_hud.h"

namespace pj {

// Offers the player a way to go on with the run for diamonds or a video, with a countdown that
// declines by itself. Showing the panel registers the back key, the reward route and the skip
// listener and starts the countdown; hiding it unregisters them. Diamonds continue the run at
// once, while the video button only asks for the ad and the reward route continues the run later.
// Cancel is the shared end for the button, the back key, a skipped ad and the countdown.
void ContinueUI::Awake() {
    // The panel starts hidden in the scene; bind and price on creation so the first
    // showing is already complete.
    Start();
}

void ContinueUI::Start() {
    // Awake calls this and the engine may call it again; a second set of listeners would charge
    // the price twice for one tap.
    if (bound_) return;
    bound_ = true;
    switch (Configuration::GetABTestID(3, "Reborn_Diamond")) {
        case 2: priceContinue = 30; break;
        case 3: priceContinue = 50; break;
        default: priceContinue = 20; break;
    }
    if (priceText) priceText->text = std::to_string(priceContinue);
    if (cancelButton) cancelButton->onClick.AddListener([this] { Cancel(); });
    if (continueButton) continueButton->onClick.AddListener([this] { ContinueVideo(); });
    if (continueButtonDiamond) continueButtonDiamond->onClick.AddListener([this] { ContinueDiamond(); });
}

void ContinueUI::OnEnable() {
    // While the offer shows, the back key declines it (unless it goes home).
    backKeyHandler_ = Configuration::BackKeyHandlers().Add(BackKeyStep::PlayScene, [this] {
        if (!GameController::controller || UIController::BackKeyGoesHome()) return false;
        Cancel();
        return true;
    });
    AdsManager::RemoveRewardRoute(rewardRoute_);
    rewardRoute_ = AdsManager::AddRewardRoute(VIDEOREWARD::CONTINUE, AdsManager::RewardRank::Screen, [this](Transform*) {
        if (GameController::controller) GameController::controller->GameContinue(SONG_PLAY_COST::RewardVideo);
        gameObject()->SetActive(false);
        return true;
    });
    AdsManager::OnRewardSkipped().RemoveListener(skipListener_);
    skipListener_ = AdsManager::OnRewardSkipped().AddListener([this] {
        if (gameObject()->IsActiveInHierarchy()) Cancel();
    });
    if (Configuration::instance) Configuration::instance->SetCurrentLocation(LOCATION_NAME::CONTINUE_GAME, false);
    int balance = CoreData::instance ? CoreData::instance->GetDiamonds() : 0;
    // A balance equal to the price is enough: at a price of 20, a balance of 19 hides the button.
    // ContinueDiamond relies on this check.
    if (continueButtonDiamond) continueButtonDiamond->gameObject()->SetActive(balance >= priceContinue);
    if (ie) StopRoutine(ie);
    ie = StartRoutine(CountDown());
    GameController* gc = GameController::controller;
    Spawner* sp = Spawner::Intance;
    int score = gc ? gc->score : 0;
    int best = sp ? CoreData::GetBestScore(sp->song.path) : 0;
    if (continueText) {
        // Matching the best score counts as reaching it. Otherwise the missing points replace {0}:
        // best 120 and score 95 show 25.
        if (best <= score) {
            continueText->text = LocalizationManager::Text("CONTINUE_TEXT");
        } else {
            std::string t = LocalizationManager::Text("NEED_MORE_SCORE");
            std::string hi = "<size=42><color='#00E031'> " + std::to_string(best - score) + " </color></size>";
            if (auto p = t.find("{0}"); p != std::string::npos) t.replace(p, 3, hi);
            continueText->text = t;
        }
    }
}

void ContinueUI::OnDisable() {
    Configuration::BackKeyHandlers().Remove(backKeyHandler_);
    AdsManager::RemoveRewardRoute(rewardRoute_);
    AdsManager::OnRewardSkipped().RemoveListener(skipListener_);
    rewardRoute_ = 0;
    skipListener_ = 0;
}

Routine ContinueUI::CountDown() {
    for (const char* s : {"3", "2", "1"}) {
        if (countDownText) countDownText->text = s;
        co_await Wait::Seconds(1);
    }
    if (countDownText) countDownText->text = "0";
    co_await Wait::NextFrame();
    // Cleared first so that Cancel does not stop the routine it is running inside.
    ie = {};
    Cancel(); // hides this panel; the engine ends this routine safely after this step
}

void ContinueUI::ContinueVideo() {
    if (AdsManager::instance) AdsManager::instance->ShowRewardAds(VIDEOREWARD::CONTINUE, nullptr, true);
    EventParams p{{"Type", "Video"}};
    AnalyticHelper::FireEvent(FIRE_EVENT::Continue, &p);
    // With the countdown stopped the offer cannot decline itself during the ad; the panel stays up
    // for the reward route or the skip listener to close.
    if (ie) StopRoutine(ie);
    ie = {};
}

void ContinueUI::ContinueDiamond() {
    if (GameController::controller) GameController::controller->GameContinue(SONG_PLAY_COST::Diamonds);
    // Only one of the two calls runs, and both take the price as a negative change.
    if (RunHud::instance) RunHud::instance->UpdateDiamond(-priceContinue, Income_Type::NONE);
    else if (CoreData::instance) CoreData::instance->IncreaseDiamonds(-priceContinue);
    EventParams p{{"Type", "Diamond"}};
    AnalyticHelper::FireEvent(FIRE_EVENT::Continue, &p);
    if (ie) StopRoutine(ie);
    ie = {};
    gameObject()->SetActive(false);
}

// Stops the countdown first, so that a decline by button or back key is not followed by a second
// one from the timer. When the timer itself is the caller, ie is already empty.
void ContinueUI::Cancel() {
    if (ie) StopRoutine(ie);
    ie = {};
    if (UIController::ui && UIController::ui->gameover) UIController::ui->gameover->SetActive(true);
    gameObject()->SetActive(false);
    if (Configuration::isAdAvailable()) {
        Configuration::SetTutorialAdOn();
        if (AdsManager::instance) AdsManager::instance->RequestInterstitialVideo();
    }
}

} // namespace pj
