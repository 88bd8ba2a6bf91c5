// AdsManager: requests and reward routing.
#include "services/ads_manager.h"

#include "data/localization_manager.h"
#include "engine/log.h"
#include "engine/time.h"
#include "gameplay/continue_ui.h"
#include "gameplay/game_controller.h"
#include "gameplay/ui_controller.h"
#include "analytics/analytic_helper.h"
#include "mobile/mobile_services.h"
#include "shell/scene_fader.h"
#include "shell/util.h"

namespace pj {

void AdsManager::SetAllowBanner(bool allow) {
    bannerVerdict_ = allow;
    if (instance) instance->allowBanner = allow;
}

void AdsManager::Awake() {
    if (instance && instance != this) {
        Destroy(gameObject());
        return;
    }
    instance = this;
    DontDestroyOnLoad(gameObject());
    adsTime = Time::time;
    allowBanner = bannerVerdict_;
}

void AdsManager::OnEnable() {
    if (instance != this) return;
    MobileServices& ms = MobileServices::instance();
    ms.OnRewardedAdCompleted = [](std::string) {
        if (instance) instance->RewardedVideoAdRewardedEvent();
    };
    ms.OnRewardedAdSkiped = [](std::string) {};
    ms.OnRewardedAdFailed = [](std::string) {
        if (instance) instance->RewardedVideoAdShowFailedEvent("Can't fill");
    };
}

void AdsManager::OnDisable() {
    if (instance != this) return;
    MobileServices& ms = MobileServices::instance();
    ms.OnRewardedAdCompleted = [](std::string) {};
    ms.OnRewardedAdSkiped = [](std::string) {};
    ms.OnRewardedAdFailed = [](std::string) {};
}

void AdsManager::OnApplicationPause(bool paused) {
    if (!paused) adsTime = Time::time;
}

void AdsManager::OnDestroy() {
    if (instance == this) instance = nullptr;
}

bool AdsManager::TryShow(VIDEOREWARD type, Transform* src) {
    MobileServices& ms = MobileServices::instance();
    if (!ms.IsRewardAdsReady()) return false;
    rewardType = type;
    source = src;
    AnalyticHelper::Rad(Click_Impression::impression, type);
    ms.ShowRewardAds();
    return true;
}

void AdsManager::ShowRewardAds(VIDEOREWARD type, Transform* src, bool wait) {
    if (TryShow(type, src)) return;
    if (!wait) {
        Util::ShowMessage(LocalizationManager::Text("REWARD_VIDEO_UNAVAILABLE"), 0);
        return;
    }
    rewardType = type;
    source = src;
    if (SceneFader::instance) SceneFader::instance->ShowOverlay();
    StartRoutine(WaitAndRetry());
}

Routine AdsManager::WaitAndRetry() {
    co_await Wait::Seconds(3);
    if (SceneFader::instance) SceneFader::instance->HideOverlay();
    if (!TryShow(rewardType, source)) Util::ShowMessage(LocalizationManager::Text("REWARD_VIDEO_UNAVAILABLE"), 0);
}

void AdsManager::RequestInterstitialVideo() {
    adsTime = Time::time;
    ShowInterstitialVideo(VIDEOREWARD::SKIPABLE_ENDGAME);
}

void AdsManager::ShowInterstitialVideo(VIDEOREWARD type) {
    Log::Debug("@LOG ShowInterstitialVideo");
    interstitialType = type;
    MobileServices& ms = MobileServices::instance();
    if (ms.IsInterstitialAdsReady()) {
        ms.ShowInterstitialAds();
        AnalyticHelper::Fad(Click_Impression::impression);
    }
}

void AdsManager::ShowBanner() {
    if (allowBanner) MobileServices::instance().ShowBannerAds();
}

void AdsManager::HideBanner() {
    if (allowBanner) MobileServices::instance().HideBannerAds();
}

void AdsManager::ToggleGameActivities(bool isPause) {
    // FIXME(home screen): the home preview music stops and resumes here once it exists.
    Time::timeScale = isPause ? 0.0f : 1.0f;
}

void AdsManager::RewardedVideoAdRewardedEvent() {
    adsTime = Time::time;
    switch (rewardType) {
    case VIDEOREWARD::CONTINUE:
        if (GameController::controller) GameController::controller->GameContinue(SONG_PLAY_COST::RewardVideo);
        if (UIController::ui && UIController::ui->continueui) UIController::ui->continueui->gameObject()->SetActive(false);
        break;
    default:
        // FIXME(shop, song list, results): the other rewards go to screens not built yet.
        break;
    }
}

void AdsManager::RewardedVideoAdEndedEvent() { AnalyticHelper::Rad(Click_Impression::finish, rewardType); }
void AdsManager::RewardedVideoClickedEvent() { AnalyticHelper::Rad(Click_Impression::click, rewardType); }
void AdsManager::RewardedVideoAdShowFailedEvent(const std::string& error) { Util::ShowMessage("VideoError: " + error, 0); }

void AdsManager::RewardedVideoAdSkipped() {
    Util::ShowMessage("Rewared video was skipped!", 0);
    if (UIController::ui && UIController::ui->continueui && UIController::ui->continueui->gameObject()->IsActiveInHierarchy())
        UIController::ui->continueui->Cancel();
}

void AdsManager::InterstitialAdReadyEvent() { AnalyticHelper::ButtonClick(FIRE_EVENT::VideoNoneSkipable_Loaded); }
void AdsManager::InterstitialAdLoadFailedEvent(const std::string&) { AnalyticHelper::ButtonClick(FIRE_EVENT::VideoNoneSkipable_LoadFailed); }
void AdsManager::InterstitialAdClickedEvent() { AnalyticHelper::Fad(Click_Impression::click); }
void AdsManager::InterstitialAdClosedEvent() { adsTime = Time::time; }

} // namespace pj
