// AdsManager: the one place screens ask for rewarded videos, interstitials and banners, and
// the place that pays a watched video's reward to the screen that asked. Sits on the
// services layer, which has no ad networks in this build (nothing is ever "ready" unless a
// test or demo says so).
#pragma once

#include <cstdint>

#include "analytics/analytic_types.h"
#include "engine/component.h"
#include "engine/event.h"
#include "engine/handler_chain.h"

namespace pj {

class AdsManager : public Component {
public:
    static inline AdsManager* instance = nullptr;

    VIDEOREWARD rewardType = VIDEOREWARD::SKIPABLE;
    VIDEOREWARD interstitialType = VIDEOREWARD::SKIPABLE_ENDGAME;
    Transform* source = nullptr;
    float adsTime = 0; // engine time (Time::time, seconds) of the last ad event
    bool allowBanner = true;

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

    // Reward routes: the screen that pays a purpose's reward adds its route while it is open
    // and removes it when it closes, so a reward whose screen has gone is dropped. Routes of a
    // purpose are tried by their place in the reward table (0 first) until one returns true.
    static HandlerChain<int>& RewardRoutes(VIDEOREWARD purpose);
    // A rewarded video was skipped (after its message): the revive offer, if up, declines.
    static Event<>& OnRewardSkipped();
    // The blocking overlay of the wait for a video: shown (true), hidden (false).
    static Event<bool>& OnWaitOverlay();

private:
    bool TryShow(VIDEOREWARD type, Transform* src);
    Routine WaitAndRetry();
    uint32_t refreshHandler_ = 0;
};

} // namespace pj
