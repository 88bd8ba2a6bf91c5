// AdsManager: requests and reward routing.
#include "services/ads_manager.h"

#include <array>

#include "analytics/analytic_helper.h"
#include "data/localization_manager.h"
#include "data/player_message.h"
#include "engine/log.h"
#include "engine/time.h"
#include "mobile/mobile_services.h"
#include "tuning/remote_variables.h"

namespace pj {

namespace {
template <class... Args>
Event<Args...> StartedEvent() {
    Event<Args...> e;
    e.AddListener([](Args...) {});
    return e;
}
} // namespace

HandlerChain<int>& AdsManager::RewardRoutes(VIDEOREWARD purpose) {
    static std::array<HandlerChain<int>, 10> routes; // one per VIDEOREWARD value
    static HandlerChain<int> none;
    size_t i = static_cast<size_t>(purpose);
    return i < routes.size() ? routes[i] : none;
}

Event<>& AdsManager::OnRewardSkipped() {
    static Event<> e = StartedEvent<>();
    return e;
}

Event<bool>& AdsManager::OnWaitOverlay() {
    static Event<bool> e = StartedEvent<bool>();
    return e;
}

void AdsManager::Awake() {
    if (instance && instance != this) {
        Destroy(gameObject());
        return;
    }
    instance = this;
    DontDestroyOnLoad(gameObject());
    adsTime = Time::time;
    // Each tuning refresh decides the banner; one made before this instance still counts.
    allowBanner = !RemoteVariables::loaded() || RemoteVariables::ActiveBanner() == 1;
    refreshHandler_ = RemoteVariables::OnRefresh().AddListener([this] { allowBanner = RemoteVariables::ActiveBanner() == 1; });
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
    if (instance != this) return;
    instance = nullptr;
    RemoteVariables::OnRefresh().RemoveListener(refreshHandler_);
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
        PlayerMessage::Show(LocalizationManager::Text("REWARD_VIDEO_UNAVAILABLE"), 0);
        return;
    }
    rewardType = type;
    source = src;
    OnWaitOverlay().Invoke(true);
    StartRoutine(WaitAndRetry());
}

Routine AdsManager::WaitAndRetry() {
    co_await Wait::Seconds(3);
    OnWaitOverlay().Invoke(false);
    if (!TryShow(rewardType, source)) PlayerMessage::Show(LocalizationManager::Text("REWARD_VIDEO_UNAVAILABLE"), 0);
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
    // FIXME(shop, song list, results, free video): only the run routes its reward (CONTINUE)
    // so far; the other screens add theirs when they exist.
    RewardRoutes(rewardType).Run();
}

void AdsManager::RewardedVideoAdEndedEvent() { AnalyticHelper::Rad(Click_Impression::finish, rewardType); }
void AdsManager::RewardedVideoClickedEvent() { AnalyticHelper::Rad(Click_Impression::click, rewardType); }
void AdsManager::RewardedVideoAdShowFailedEvent(const std::string& error) { PlayerMessage::Show("VideoError: " + error, 0); }

void AdsManager::RewardedVideoAdSkipped() {
    PlayerMessage::Show("Rewared video was skipped!", 0);
    OnRewardSkipped().Invoke();
}

void AdsManager::InterstitialAdReadyEvent() { AnalyticHelper::ButtonClick(FIRE_EVENT::VideoNoneSkipable_Loaded); }
void AdsManager::InterstitialAdLoadFailedEvent(const std::string&) { AnalyticHelper::ButtonClick(FIRE_EVENT::VideoNoneSkipable_LoadFailed); }
void AdsManager::InterstitialAdClickedEvent() { AnalyticHelper::Fad(Click_Impression::click); }
void AdsManager::InterstitialAdClosedEvent() { adsTime = Time::time; }

} // namespace pj
