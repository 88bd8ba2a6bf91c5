// AdService: what the ads need of an ad network (rewarded videos, interstitials, a banner) and
// the events it raises. NullAdService is a network with nothing to show, as a device without
// fill. Deliberately no mediation or caching here: those are a provider's inner working.
#pragma once

#include <string>

#include "engine/event.h"

namespace pj {

class AdService {
public:
    virtual ~AdService() = default;

    virtual bool IsRewardAdsReady() const = 0;
    // Shows a rewarded video; raises exactly one of the three outcome events later.
    virtual void ShowRewardAds() = 0;
    virtual bool IsInterstitialAdsReady() const = 0;
    virtual void ShowInterstitialAds() = 0;
    virtual void ShowBannerAds() = 0;
    virtual void HideBannerAds() = 0;
    virtual bool IsBannerShown() const = 0;
    // A full-screen ad (video or interstitial) covers the game.
    virtual bool IsShowing() const = 0;
    // Takes a full-screen ad down without an outcome (the caller stopped waiting for one).
    virtual void Abandon() = 0;

    // Outcomes of a shown rewarded video, each carrying the network that served it.
    Event<const std::string&> OnRewardedAdCompleted;
    Event<const std::string&> OnRewardedAdSkiped;
    Event<const std::string&> OnRewardedAdFailed;
    Event<> OnRewardedAdEnded; // played to its end, before the player closes it
    Event<> OnRewardedAdClicked;
    Event<> OnInterstitialReady; // one is loaded and can be shown
    Event<const std::string&> OnInterstitialLoadFailed;
    Event<> OnInterstitialClicked;
    Event<> OnInterstitialClosed;
    Event<> OnBannerClicked;
    // true when a full-screen ad starts covering the game, false once it is gone.
    Event<bool> OnFullScreen;
};

class NullAdService : public AdService {
public:
    bool IsRewardAdsReady() const override { return false; }
    void ShowRewardAds() override { OnRewardedAdFailed.Invoke("none"); }
    bool IsInterstitialAdsReady() const override { return false; }
    void ShowInterstitialAds() override {}
    void ShowBannerAds() override {}
    void HideBannerAds() override {}
    bool IsBannerShown() const override { return false; }
    bool IsShowing() const override { return false; }
    void Abandon() override {}
};

} // namespace pj
