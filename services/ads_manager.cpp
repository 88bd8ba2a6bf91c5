// AdsManager: requests, outcomes and reward routing.
#include "services/ads_manager.h"

#include <algorithm>

#include "data/configuration.h"
#include "data/core_data.h"
#include "data/localization_manager.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/time.h"
#include "tuning/remote_variables.h"
#include "analytics/analytic_helper.h"
#include "mobile/mobile_services.h"

namespace pj {

namespace {

struct RouteEntry {
    uint32_t id;
    VIDEOREWARD purpose;
    AdsManager::RewardRank rank;
    AdsManager::RewardRoute fn;
};

std::vector<RouteEntry>& Routes() {
    static std::vector<RouteEntry> routes;
    return routes;
}

uint32_t& NextRouteId() {
    static uint32_t id = 0;
    return id;
}

bool RouteLive(uint32_t id) {
    for (const RouteEntry& r : Routes())
        if (r.id == id) return true;
    return false;
}

} // namespace

uint32_t AdsManager::AddRewardRoute(VIDEOREWARD purpose, RewardRank rank, RewardRoute route) {
    const uint32_t id = ++NextRouteId();
    auto& routes = Routes();
    // Kept in rank order, then in the order screens registered.
    auto at = std::find_if(routes.begin(), routes.end(), [&](const RouteEntry& r) { return r.rank > rank; });
    routes.insert(at, RouteEntry{id, purpose, rank, std::move(route)});
    return id;
}

void AdsManager::RemoveRewardRoute(uint32_t id) {
    std::erase_if(Routes(), [id](const RouteEntry& r) { return r.id == id; });
}

int AdsManager::RewardRouteCount(VIDEOREWARD purpose) {
    return static_cast<int>(
        std::count_if(Routes().begin(), Routes().end(), [&](const RouteEntry& r) { return r.purpose == purpose; }));
}

AdsManager::Screens& AdsManager::ScreenHooks() {
    static Screens hooks;
    return hooks;
}

Event<>& AdsManager::OnRewardSkipped() {
    static Event<> e;
    return e;
}

Event<bool>& AdsManager::OnWaitOverlay() {
    static Event<bool> e;
    return e;
}

Event<bool>& AdsManager::OnGameActivities() {
    static Event<bool> e;
    return e;
}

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
    // The tuning values know no ads: their refresh event carries the banner verdict here.
    refreshHandler_ = RemoteVariables::OnRefresh().AddListener([] { SetAllowBanner(RemoteVariables::ActiveBanner() == 1); });
}

void AdsManager::OnEnable() {
    if (instance != this) return;
    Subscribe();
    // A provider chosen after this started (a test, a switch at run time) is followed.
    adsChanged_ = MobileServices::instance().OnAdsChanged().AddListener([this] { Subscribe(); });
}

void AdsManager::OnDisable() {
    if (instance != this) return;
    MobileServices::instance().OnAdsChanged().RemoveListener(adsChanged_);
    Unsubscribe();
}

void AdsManager::OnDestroy() {
    if (instance != this) return;
    RemoteVariables::OnRefresh().RemoveListener(refreshHandler_);
    Unsubscribe();
    instance = nullptr;
}

void AdsManager::OnApplicationPause(bool paused) {
    if (!paused) adsTime = Time::time;
}

void AdsManager::Subscribe() {
    Unsubscribe();
    provider_ = MobileServices::instance().AdsPtr();
    AdService& ads = *provider_;
    listeners_ = {
        ads.OnRewardedAdCompleted.AddListener([this](const std::string&) {
            if (!request_) return; // no video of ours on screen: a stray or repeated report pays nothing
            EndRequest();
            RewardedVideoAdRewardedEvent();
        }),
        // Closed before its end: the skip callback declines the revive offer, so no
        // screen keeps waiting for a video that will never pay.
        ads.OnRewardedAdSkiped.AddListener([this](const std::string&) {
            if (!request_) return;
            EndRequest();
            RewardedVideoAdSkipped();
        }),
        ads.OnRewardedAdFailed.AddListener([this](const std::string&) {
            if (!request_) return;
            EndRequest();
            RewardedVideoAdShowFailedEvent("Can't fill");
        }),
        ads.OnRewardedAdEnded.AddListener([this] { RewardedVideoAdEndedEvent(); }),
        ads.OnRewardedAdClicked.AddListener([this] { RewardedVideoClickedEvent(); }),
        ads.OnInterstitialReady.AddListener([this] { InterstitialAdReadyEvent(); }),
        ads.OnInterstitialLoadFailed.AddListener([this](const std::string& e) {
            interstitial_ = 0;
            EndRequest();
            InterstitialAdLoadFailedEvent(e);
        }),
        ads.OnInterstitialClicked.AddListener([this] { InterstitialAdClickedEvent(); }),
        ads.OnInterstitialClosed.AddListener([this] {
            interstitial_ = 0;
            EndRequest();
            InterstitialAdClosedEvent();
        }),
        ads.OnBannerClicked.AddListener([] { AnalyticHelper::Bad(Click_Impression::click); }),
        ads.OnFullScreen.AddListener([this](bool covering) { ToggleGameActivities(covering); }),
    };
}

void AdsManager::Unsubscribe() {
    if (!provider_) return;
    AdService& ads = *provider_;
    // Each listener id is unique to its event, so removing it from every event is safe.
    for (uint32_t id : listeners_) {
        ads.OnRewardedAdCompleted.RemoveListener(id);
        ads.OnRewardedAdSkiped.RemoveListener(id);
        ads.OnRewardedAdFailed.RemoveListener(id);
        ads.OnRewardedAdEnded.RemoveListener(id);
        ads.OnRewardedAdClicked.RemoveListener(id);
        ads.OnInterstitialReady.RemoveListener(id);
        ads.OnInterstitialLoadFailed.RemoveListener(id);
        ads.OnInterstitialClicked.RemoveListener(id);
        ads.OnInterstitialClosed.RemoveListener(id);
        ads.OnBannerClicked.RemoveListener(id);
        ads.OnFullScreen.RemoveListener(id);
    }
    listeners_.clear();
    provider_.reset();
}

void AdsManager::Message(const std::string& text) {
    Screens& s = ScreenHooks();
    if (s.showMessage) s.showMessage(text);
    else Log::Info("Pondjump AdsManager message: " + text);
}

bool AdsManager::IsBusy() const {
    return waiting_ || request_ != 0 || interstitial_ != 0 || MobileServices::instance().Ads().IsShowing();
}

bool AdsManager::TryShow(VIDEOREWARD type, Transform* src) {
    MobileServices& ms = MobileServices::instance();
    if (!ms.IsRewardAdsReady()) return false;
    rewardType = type;
    source = src;
    sourceObject_ = src ? src->gameObject() : nullptr;
    // The screens open now are the ones that may be paid: one opened later did not ask.
    askedRoutes_.clear();
    for (const RouteEntry& r : Routes())
        if (r.purpose == type) askedRoutes_.push_back(r.id);
    routesKnown_ = true;
    request_ = ++nextRequest_;
    AnalyticHelper::Rad(Click_Impression::impression, type);
    if (noAnswer_) StopRoutine(noAnswer_);
    noAnswer_ = StartRoutine(NoAnswer(request_));
    ms.ShowRewardAds();
    return true;
}

void AdsManager::EndRequest() {
    request_ = 0;
    if (noAnswer_) StopRoutine(noAnswer_);
    noAnswer_ = {};
}

void AdsManager::ShowRewardAds(VIDEOREWARD type, Transform* src, bool wait) {
    if (IsBusy()) {
        // rewardType and source still belong to the ad in progress: leave them alone.
        Log::Warn(std::string("Pondjump AdsManager.ShowRewardAds: an ad is showing or being waited for; ") + Name(type) +
                  " request refused");
        return;
    }
    if (TryShow(type, src)) return;
    if (!wait) {
        Message(LocalizationManager::Text("REWARD_VIDEO_UNAVAILABLE"));
        return;
    }
    rewardType = type;
    source = src;
    sourceObject_ = src ? src->gameObject() : nullptr;
    waiting_ = true;
    OnWaitOverlay().Invoke(true);
    StartRoutine(WaitAndRetry());
}

Routine AdsManager::WaitAndRetry() {
    // Real seconds: the blocking overlay must come down even if the game was paused meanwhile.
    co_await Wait::Realtime(3);
    OnWaitOverlay().Invoke(false);
    waiting_ = false;
    Transform* src = sourceObject_.IsValid() ? source : nullptr;
    if (!TryShow(rewardType, src)) Message(LocalizationManager::Text("REWARD_VIDEO_UNAVAILABLE"));
}

Routine AdsManager::NoAnswer(uint32_t request) {
    co_await Wait::Realtime(kNoAnswerSeconds); // real time: the game is paused under the ad
    noAnswer_ = {};
    if (request_ == request) {
        Log::Warn("Pondjump AdsManager: the rewarded video gave no answer in " +
                  std::to_string(static_cast<int>(kNoAnswerSeconds)) + " s; taken as failed");
        request_ = 0;
        MobileServices::instance().Ads().Abandon();
        RewardedVideoAdShowFailedEvent("Can't fill");
    } else if (interstitial_ == request) {
        Log::Warn("Pondjump AdsManager: the interstitial gave no answer in " +
                  std::to_string(static_cast<int>(kNoAnswerSeconds)) + " s; taken down");
        interstitial_ = 0;
        MobileServices::instance().Ads().Abandon();
    }
}

void AdsManager::RequestInterstitialVideo() {
    adsTime = Time::time;
    ShowInterstitialVideo(VIDEOREWARD::SKIPABLE_ENDGAME);
}

void AdsManager::ShowInterstitialVideo(VIDEOREWARD type) {
    Log::Debug("@LOG ShowInterstitialVideo");
    interstitialType = type;
    MobileServices& ms = MobileServices::instance();
    if (IsBusy()) return; // one full-screen ad at a time
    if (ms.IsInterstitialAdsReady()) {
        interstitial_ = ++nextRequest_;
        if (noAnswer_) StopRoutine(noAnswer_);
        noAnswer_ = StartRoutine(NoAnswer(interstitial_));
        ms.ShowInterstitialAds();
        AnalyticHelper::Fad(Click_Impression::impression);
        if (!ms.Ads().IsShowing() && interstitial_) {
            // Shown and gone at once (a provider without a screen): nothing to wait for.
            interstitial_ = 0;
            EndRequest();
        }
    }
}

void AdsManager::ShowBanner() {
    if (allowBanner) MobileServices::instance().ShowBannerAds();
}

void AdsManager::HideBanner() {
    if (allowBanner) MobileServices::instance().HideBannerAds();
}

int AdsManager::GetBannerStatus() { return MobileServices::instance().Ads().IsBannerShown() ? kBannerShown : kBannerHidden; }

void AdsManager::ToggleGameActivities(bool isPause) {
    Time::timeScale = isPause ? 0.0f : 1.0f;
    // The home screen stops and resumes its preview music on this.
    OnGameActivities().Invoke(isPause);
}

void AdsManager::PayRoutes(VIDEOREWARD type, bool everyRoute) {
    // A route may close its screen (and so remove routes) while being paid: walk a copy and
    // skip any route gone meanwhile.
    std::vector<RouteEntry> candidates;
    for (const RouteEntry& r : Routes())
        if (r.purpose == type &&
            (!routesKnown_ || std::find(askedRoutes_.begin(), askedRoutes_.end(), r.id) != askedRoutes_.end()))
            candidates.push_back(r);
    Transform* src = sourceObject_.IsValid() ? source : nullptr;
    bool taken = false;
    for (const RouteEntry& r : candidates) {
        if (!RouteLive(r.id)) continue;
        const bool took = r.fn(src);
        taken = taken || took;
        if (took && !everyRoute) break;
    }
    if (!taken && !everyRoute)
        Log::Info(std::string("Pondjump AdsManager: no open screen takes the ") + Name(type) + " reward; dropped");
}

void AdsManager::RewardedVideoAdRewardedEvent() {
    adsTime = Time::time;
    switch (rewardType) {
        case VIDEOREWARD::UNLOCKBALL:
        case VIDEOREWARD::UNLOCKTHEME:
        case VIDEOREWARD::UNLOCKSONG:
        case VIDEOREWARD::CONTINUE:
        case VIDEOREWARD::X2DIAMOND:
        case VIDEOREWARD::UPLOADSONG: PayRoutes(rewardType, false); break;
        case VIDEOREWARD::GETDIAMOND: {
            // 0 means no gift was set yet: the video then pays the tuned bonus, as the gift
            // dialogs show it, rather than nothing.
            int bonus = Configuration::instance ? Configuration::instance->diamondsVideoBonus : 0;
            if (bonus <= 0) bonus = RemoteVariables::DiamondsVideoBonus();
            Screens& s = ScreenHooks();
            if (s.updateDiamond) s.updateDiamond(bonus, Income_Type::VIDEO);
            else {
                AnalyticHelper::Currency_Income(Income_Type::VIDEO, static_cast<float>(bonus));
                if (CoreData::instance) CoreData::instance->IncreaseDiamonds(bonus);
            }
            PayRoutes(rewardType, true); // the free-video popup and the shop both grow their gift
            break;
        }
        case VIDEOREWARD::SKIPABLE:
        case VIDEOREWARD::SKIPABLE_ENDGAME:
        case VIDEOREWARD::SKIPABLE_SCROLL: break;
    }
    routesKnown_ = false;
    askedRoutes_.clear();
}

void AdsManager::RewardedVideoAdEndedEvent() { AnalyticHelper::Rad(Click_Impression::finish, rewardType); }
void AdsManager::RewardedVideoClickedEvent() { AnalyticHelper::Rad(Click_Impression::click, rewardType); }

void AdsManager::RewardedVideoAdShowFailedEvent(const std::string& error) {
    // In English exactly "VideoError: Can't fill".
    Message(LocalizationManager::Text("VIDEO_ERROR") + (error == "Can't fill" ? LocalizationManager::Text("CANT_FILL") : error));
}

void AdsManager::RewardedVideoAdSkipped() {
    Message(LocalizationManager::Text("REWARD_VIDEO_SKIPPED"));
    OnRewardSkipped().Invoke();
}

void AdsManager::InterstitialAdReadyEvent() { AnalyticHelper::ButtonClick(FIRE_EVENT::VideoNoneSkipable_Loaded); }
void AdsManager::InterstitialAdLoadFailedEvent(const std::string&) {
    AnalyticHelper::ButtonClick(FIRE_EVENT::VideoNoneSkipable_LoadFailed);
}
void AdsManager::InterstitialAdClickedEvent() { AnalyticHelper::Fad(Click_Impression::click); }
void AdsManager::InterstitialAdClosedEvent() { adsTime = Time::time; }

} // namespace pj
