// AdsManager: the one place screens ask for rewarded videos, interstitials and banners, and
// the place that pays a watched video's reward to the screen that asked. Sits on the
// services layer, which has no ad networks in this build (nothing is ever "ready" unless a
// test or demo says so).
#pragma once

#include "engine/component.h"
#include "analytics/analytic_types.h"

namespace pj {

class AdsManager : public Component {
public:
    static inline AdsManager* instance = nullptr;

    VIDEOREWARD rewardType = VIDEOREWARD::SKIPABLE;
    VIDEOREWARD interstitialType = VIDEOREWARD::SKIPABLE_ENDGAME;
    Transform* source = nullptr;
    float adsTime = 0;
    bool allowBanner = true;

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
    static int GetBannerStatus() { return 4; }
    void ToggleGameActivities(bool isPause);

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
    static inline bool bannerVerdict_ = true;
};

} // namespace pj
