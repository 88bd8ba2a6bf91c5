// MobileServices: the mobile-services layer the game stands on, reached through its single
// instance. It holds one provider per service (ads, network check, share sheet, microblog share,
// social network, games-service leaderboard, push), chosen by the boot; until then each is a
// do-nothing one (ads never ready, logged out, offline). It also carries the audio manager's
// named effects, the device facts and the analytics back ends' record. Providers' answers that
// must come on a later frame go through Post and run in Tick (once per frame).
// Deliberately no provider logic here: see services/local/.
#pragma once

#include <array>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "model/analytic_types.h"
#include "mobile/analytics_backends.h"
#include "mobile/ad_service.h"
#include "mobile/social_services.h"

namespace pj {

using RecordedEvent = AnalyticsEvent;

class MobileServices {
public:
    static MobileServices& instance();

    // Providers; never null. Setting one replaces the old (its pending answers are dropped).
    AdService& Ads() { return *ads_; }
    std::shared_ptr<AdService> AdsPtr() const { return ads_; }
    NetworkCheck& Network() { return *network_; }
    ShareService& Share() { return *share_; }
    MicroblogService& Microblog() { return *microblog_; }
    SocialService& Social() { return *social_; }
    GamesService& Games() { return *games_; }
    PushService& Push() { return *push_; }
    void SetAds(std::shared_ptr<AdService> p);
    // Raised after the ad provider was replaced.
    Event<>& OnAdsChanged() { return adsChanged_; }
    void SetNetwork(std::shared_ptr<NetworkCheck> p);
    // A network check that asks `probe` (the desktop's reachability of the song store), or that
    // always answers `available` (a test, a tool that opens a network-gated screen).
    void SetInternetProbe(std::function<bool()> probe);
    void SetInternetAvailable(bool available);
    void SetShare(std::shared_ptr<ShareService> p);
    void SetMicroblog(std::shared_ptr<MicroblogService> p);
    void SetSocial(std::shared_ptr<SocialService> p);
    void SetGames(std::shared_ptr<GamesService> p);
    void SetPush(std::shared_ptr<PushService> p);
    // The ad provider as its concrete kind, or null (a test reaching the local network's controls).
    template <class T>
    T* AdsAs() {
        return dynamic_cast<T*>(ads_.get());
    }
    template <class T>
    T* GamesAs() {
        return dynamic_cast<T*>(games_.get());
    }

    // The operations the game calls, as the wrapper offers them.
    bool IsRewardAdsReady() const { return ads_->IsRewardAdsReady(); }
    void ShowRewardAds() { ads_->ShowRewardAds(); }
    bool IsInterstitialAdsReady() const { return ads_->IsInterstitialAdsReady(); }
    void ShowInterstitialAds() { ads_->ShowInterstitialAds(); }
    void ShowBannerAds() { ads_->ShowBannerAds(); }
    void HideBannerAds() { ads_->HideBannerAds(); }
    bool IsInternetAvailable() const { return network_->IsInternetAvailable(); }
    void ShareNative(const std::string& text, const std::string& link) { share_->ShareNative(text, link); }
    void ShareTwitter(const std::string& text, const std::string& link) { microblog_->ShareTwitter(text, link); }
    void SetLeaderBoard(const std::string& id, int value) { games_->SetLeaderBoard(id, value); }
    void ShowLeaderBoard() { games_->ShowLeaderBoard(); }

    // Runs `fn` in the next Tick (a provider answering on a later frame).
    void Post(std::function<void()> fn) { posted_.push_back(std::move(fn)); }
    void Tick();

    // Audio manager: play a named effect once. The desktop app sets `sfxPlayer` to sound it;
    // without one the effect is only recorded.
    void PlaySfx(const std::string& name, bool once);
    std::function<void(const std::string&)> sfxPlayer;
    // The recorded effects, oldest first (a copy: for inspection, not for play).
    std::vector<std::string> PlayedSounds() const;

    // Core service facts.
    std::string deviceCountry = "Unknown";
    std::string deviceModel = "Headless";

    // The analytics back ends (AnalyticsBackends), and the record of what each was sent.
    void EngineEvent(const std::string& name, const EventParams* params) {
        AnalyticsBackends::instance().SendEngineEvent(name, params);
    }
    void CloudEvent(const std::string& name, const EventParams& params) {
        AnalyticsBackends::instance().SendCloudEvent(name, params);
    }
    const std::deque<RecordedEvent>& EngineEvents() const {
        return AnalyticsBackends::instance().Recent(AnalyticsStream::Engine);
    }
    const std::deque<RecordedEvent>& CloudEvents() const { return AnalyticsBackends::instance().Recent(AnalyticsStream::Cloud); }

    // Back to the do-nothing providers, no effects, no record (tests that rebuild the world).
    void ResetForTests();

private:
    MobileServices();
    static constexpr size_t kKeep = 512; // recorded effects kept (oldest dropped)
    std::shared_ptr<AdService> ads_;
    Event<> adsChanged_;
    std::shared_ptr<NetworkCheck> network_;
    std::shared_ptr<ShareService> share_;
    std::shared_ptr<MicroblogService> microblog_;
    std::shared_ptr<SocialService> social_;
    std::shared_ptr<GamesService> games_;
    std::shared_ptr<PushService> push_;
    std::vector<std::function<void()>> posted_;
    std::vector<std::function<void()>> running_;
    // Effects play in frames that must not allocate: a fixed ring whose names stay within
    // the strings' own storage.
    std::array<std::string, kKeep> sounds_;
    size_t soundsPlayed_ = 0;
};

} // namespace pj
