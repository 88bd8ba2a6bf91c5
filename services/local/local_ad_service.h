// LocalAdService: the ad network of this build. Its rewarded videos and interstitials are real
// full-screen panels of our own (AdPanel) and its banner a strip along the bottom, so every
// route of the ads can be taken with nothing running. What the next ad does comes from the
// settings (a player's or tester's switch) or, for one ad, from QueueOutcome (a test, a demo).
// Deliberately no fill logic: an ad is ready unless the outcome says there is none.
#pragma once

#include <deque>
#include <string>

#include "engine/object.h"
#include "services/local/ad_panel.h"
#include "mobile/ad_service.h"

namespace pj {

struct LocalAdSettings {
    LocalAdOutcome outcome = LocalAdOutcome::Watch;
    float rewardedSeconds = 5;
    float interstitialSeconds = 3;
    float closeEarlyAfter = 1;
    float autoCloseSeconds = -1; // < 0: the player closes a finished ad
    bool banner = false; // the network has a banner to show (off: nothing to fill the strip)
    std::string network = "local";
};

class LocalAdService : public AdService {
public:
    explicit LocalAdService(LocalAdSettings s = {}) : settings(std::move(s)) {}
    // A panel or banner still on screen stops calling back into a network that is gone.
    ~LocalAdService() override;

    LocalAdSettings settings;
    // The outcome of the next full-screen ad only (then the settings' again).
    void QueueOutcome(LocalAdOutcome o) { queued_.push_back(o); }
    // The ad on screen, or null.
    AdPanel* Panel() const { return panel_.Get(); }
    GameObject* Banner() const { return banner_.Get(); }
    int shownRewarded = 0;
    int shownInterstitials = 0;

    bool IsRewardAdsReady() const override;
    void ShowRewardAds() override;
    bool IsInterstitialAdsReady() const override;
    void ShowInterstitialAds() override;
    void ShowBannerAds() override;
    void HideBannerAds() override;
    bool IsBannerShown() const override;
    bool IsShowing() const override;
    void Abandon() override;

private:
    LocalAdOutcome NextOutcome() const { return queued_.empty() ? settings.outcome : queued_.front(); }
    LocalAdOutcome TakeOutcome();
    AdPanel* Open(AdKind kind);
    void BuildBanner();

    std::deque<LocalAdOutcome> queued_;
    Ref<AdPanel> panel_;
    Ref<GameObject> banner_;
};

} // namespace pj
