// MobileServices: the stand-in for the makers' mobile-services layer (ads, sound effects,
// network check, leaderboard, analytics back ends, device facts). It has no networks behind
// it: ads are "not ready" unless a test or demo says otherwise, sound effects and analytics
// events are recorded (bounded) so tests can read them. Deliberately no real ad SDK.
#pragma once

#include <array>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace pj {

using EventParams = std::vector<std::pair<std::string, std::string>>;

struct RecordedEvent {
    std::string name;
    EventParams params;
    bool hasParams = false;
};

class MobileServices {
public:
    static MobileServices& instance();

    // Ads. A shown rewarded video raises exactly one of the three callbacks: at once when
    // `rewardOutcome` is set (tests and demos), else never (no network here).
    enum class RewardOutcome { None, Completed, Skipped, Failed };
    bool rewardAdsReady = false;
    bool interstitialReady = false;
    RewardOutcome rewardOutcome = RewardOutcome::Completed;
    bool IsRewardAdsReady() const { return rewardAdsReady; }
    void ShowRewardAds();
    bool IsInterstitialAdsReady() const { return interstitialReady; }
    void ShowInterstitialAds() { ++interstitialsShown; }
    void ShowBannerAds() { bannerShown = true; }
    void HideBannerAds() { bannerShown = false; }
    std::function<void(std::string)> OnRewardedAdCompleted = [](std::string) {};
    std::function<void(std::string)> OnRewardedAdSkiped = [](std::string) {};
    std::function<void(std::string)> OnRewardedAdFailed = [](std::string) {};
    int rewardAdsShown = 0;
    int interstitialsShown = 0;
    bool bannerShown = false;

    // Audio manager: play a named effect once. The desktop app sets `sfxPlayer` to sound it;
    // without one the effect is only recorded.
    void PlaySfx(const std::string& name, bool once);
    std::function<void(const std::string&)> sfxPlayer;
    // The recorded effects, oldest first (a copy: for inspection, not for play).
    std::vector<std::string> PlayedSounds() const;

    // Core service facts. The network check asks `internetCheck` when one is set (the desktop's
    // reachability of the song store), else answers `internetAvailable`.
    bool internetAvailable = false;
    std::function<bool()> internetCheck;
    bool IsInternetAvailable() const { return internetCheck ? internetCheck() : internetAvailable; }

    // The platform's share sheet: a text and a link; it reports nothing back. Recorded here.
    void ShareNative(const std::string& text, const std::string& link) {
        ++sharesShown;
        lastShareText = text;
        lastShareLink = link;
    }
    int sharesShown = 0;
    std::string lastShareText, lastShareLink;

    // Games-service leaderboard: the last score submitted per board, and how often it was shown.
    void SetLeaderBoard(const std::string& id, int value) { leaderboardScores[id] = value; }
    void ShowLeaderBoard() { ++leaderboardShown; }
    std::map<std::string, int> leaderboardScores;
    int leaderboardShown = 0;
    std::string deviceCountry = "Unknown";
    std::string deviceModel = "Headless";

    // Analytics back ends (engine events and cloud events), recorded for inspection.
    void EngineEvent(const std::string& name, const EventParams* params);
    void CloudEvent(const std::string& name, const EventParams& params);
    const std::deque<RecordedEvent>& EngineEvents() const { return engineEvents_; }
    const std::deque<RecordedEvent>& CloudEvents() const { return cloudEvents_; }

    void ResetForTests();

private:
    static constexpr size_t kKeep = 512; // recorded entries kept per list (oldest dropped)
    // Effects play in frames that must not allocate: a fixed ring whose names stay within
    // the strings' own storage.
    std::array<std::string, kKeep> sounds_;
    size_t soundsPlayed_ = 0;
    std::deque<RecordedEvent> engineEvents_;
    std::deque<RecordedEvent> cloudEvents_;
};

} // namespace pj
