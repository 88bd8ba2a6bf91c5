// AdsManager: the one place screens ask for rewarded videos, interstitials and banners, and the
// place that pays a watched video's reward. Rewards reach screens through a route table they
// register into by purpose (a screen that has closed has no route, so its reward is dropped);
// messages, the blocking overlay and the diamond counter are hooks the shell registers. One
// request at a time: asking while an ad shows, or while a retry is pending, is refused. A
// provider that never answers ends in the failed route after kNoAnswerSeconds.
// Deliberately no screen headers: this layer sits under every screen.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/event.h"
#include "model/analytic_types.h"

namespace pj {

class AdService;

class AdsManager : public Component {
public:
    static inline AdsManager* instance = nullptr;

    VIDEOREWARD rewardType = VIDEOREWARD::SKIPABLE;
    VIDEOREWARD interstitialType = VIDEOREWARD::SKIPABLE_ENDGAME;
    Transform* source = nullptr;
    float adsTime = 0;
    bool allowBanner = true;

    // How long a shown ad may go without any answer before it counts as failed (real seconds).
    static constexpr float kNoAnswerSeconds = 30;
    // GetBannerStatus: no banner on screen (lists need no room), or one showing (they do).
    static constexpr int kBannerHidden = 4;
    static constexpr int kBannerShown = 1;

    // Who takes a purpose's reward first: the free-video popup, then the screen that asked,
    // then the run-over screen (for a song unlock).
    enum class RewardRank { Popup = 0, Screen = 1, Fallback = 2 };
    // Returns true when it took the reward (a route may decline, e.g. without a `source`).
    using RewardRoute = std::function<bool(Transform* source)>;
    static uint32_t AddRewardRoute(VIDEOREWARD purpose, RewardRank rank, RewardRoute route);
    static void RemoveRewardRoute(uint32_t id);
    static int RewardRouteCount(VIDEOREWARD purpose);

    // What the ads need of the shell, registered by it (the boot); defaults log, do nothing,
    // and credit diamonds to the store directly.
    struct Screens {
        std::function<void(const std::string&)> showMessage;
        std::function<void(int, Income_Type)> updateDiamond;
    };
    static Screens& ScreenHooks();
    // Raised when a rewarded video was closed before its end (the revive offer declines).
    static Event<>& OnRewardSkipped();
    // The blocking overlay of the wait for a video: shown (true), hidden (false).
    static Event<bool>& OnWaitOverlay();
    // Raised by ToggleGameActivities: true when the game pauses under an ad, false after it.
    static Event<bool>& OnGameActivities();

    // The tuning refresh's "ActiveBanner" verdict; kept for an instance created later.
    static void SetAllowBanner(bool allow);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void OnApplicationPause(bool paused) override;

    void ShowRewardAds(VIDEOREWARD type, Transform* src, bool wait);
    void RequestInterstitialVideo();
    void ShowInterstitialVideo(VIDEOREWARD type);
    void LoadBanner() {}
    void ShowBanner();
    void HideBanner();
    static int GetBannerStatus();
    void ToggleGameActivities(bool isPause);
    // A rewarded video is on screen, or a request waits for one.
    bool IsBusy() const;

    void RewardedVideoAdRewardedEvent();
    void RewardedVideoAdEndedEvent();
    void RewardedVideoClickedEvent();
    void RewardedVideoAdClosedEvent() {}
    void RewardedVideoAdShowFailedEvent(const std::string& error);
    void RewardedVideoAdSkipped();
    void InterstitialAdReadyEvent();
    void InterstitialAdLoadFailedEvent(const std::string& error);
    void InterstitialAdClickedEvent();
    void InterstitialAdClosedEvent();

private:
    bool TryShow(VIDEOREWARD type, Transform* src);
    Routine WaitAndRetry();
    Routine NoAnswer(uint32_t request);
    void EndRequest();
    void Subscribe();
    void Unsubscribe();
    void Message(const std::string& text);
    void PayRoutes(VIDEOREWARD type, bool everyRoute);

    static inline bool bannerVerdict_ = true;
    std::shared_ptr<AdService> provider_; // the provider subscribed to
    std::vector<uint32_t> listeners_;
    bool waiting_ = false; // the 3-second retry is pending
    uint32_t request_ = 0; // the rewarded video on screen (0: none)
    uint32_t interstitial_ = 0; // the interstitial on screen (0: none)
    uint32_t nextRequest_ = 0;
    std::vector<uint32_t> askedRoutes_; // routes open when the video was asked for
    bool routesKnown_ = false;
    Ref<GameObject> sourceObject_; // `source` stays usable only while its object lives
    RoutineHandle noAnswer_;
    uint32_t adsChanged_ = 0;
    uint32_t refreshHandler_ = 0;
};

} // namespace pj
