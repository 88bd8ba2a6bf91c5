// MobileServices stand-in: records what the game asks of the services layer.
#include "mobile/mobile_services.h"

namespace pj {

namespace {
// Do-nothing providers: offline, nothing shared, logged out, no leaderboard, no push.
struct OfflineNetwork : NetworkCheck {
    bool IsInternetAvailable() const override { return false; }
};
// One class serves as the default for two slots; SetShare and SetMicroblog each create their own
// instance of it.
struct NoShare : ShareService, MicroblogService {
    void ShareNative(const std::string&, const std::string&) override {}
    void ShareTwitter(const std::string&, const std::string&) override {}
};
struct NoGames : GamesService {
    void SetLeaderBoard(const std::string&, int) override {}
    void ShowLeaderBoard() override {}
};
// Logged out, as a device without the social network is: a login is declined on a later frame.
struct LoggedOutSocial : SocialService {
    void Login(const std::vector<std::string>&, std::function<void(const LoginResult&)> done) override {
        // Answering through Post keeps the handler from running inside the caller's own call. The
        // handler moves into the closure, and an empty one is checked for when it runs.
        MobileServices::instance().Post([done = std::move(done)] {
            if (done) done(LoginResult{false, true, "no social network on this device"});
        });
    }
    bool IsLoggedIn() const override { return false; }
    std::string AccessToken() const override { return {}; }
    std::string UserId() const override { return {}; }
    void GraphRequest(const std::string&, std::function<void(const GraphResult&)> done) override {
        MobileServices::instance().Post([done = std::move(done)] {
            if (done) done(GraphResult{"not logged in", ""});
        });
    }
    void ShareLink(const std::string&, std::function<void(const ShareResult&)> done) override {
        MobileServices::instance().Post([done = std::move(done)] {
            // Reported as cancelled with no error text, unlike the login above, which gives both.
            if (done) done(ShareResult{true, ""});
        });
    }
};
struct NoPush : PushService {
    void Subscribe(std::function<void(const std::string&)>, std::function<void(const std::string&)>) override {}
};
} // namespace

// Fills the provider slots before anyone can use them, since the accessors dereference without a
// check. This runs while the static in instance() is still being initialised, so a default
// provider's constructor must not call instance().
MobileServices::MobileServices() { ResetForTests(); }

MobileServices& MobileServices::instance() {
    static MobileServices services;
    return services;
}

// Null means "back to the default": D is the do-nothing class built in that case, so a slot is not
// left empty.
template <class T, class D>
static void Put(std::shared_ptr<T>& slot, std::shared_ptr<T> p) {
    slot = p ? std::move(p) : std::make_shared<D>();
}

void MobileServices::SetAds(std::shared_ptr<AdService> p) {
    Put<AdService, NullAdService>(ads_, std::move(p));
    // Raised after the slot is filled, so a listener that calls Ads() gets the new provider.
    adsChanged_.Invoke();
}
void MobileServices::SetNetwork(std::shared_ptr<NetworkCheck> p) { Put<NetworkCheck, OfflineNetwork>(network_, std::move(p)); }
namespace {
struct ProbedNetwork : NetworkCheck {
    std::function<bool()> probe;
    // An empty probe reads as offline instead of throwing.
    bool IsInternetAvailable() const override { return probe && probe(); }
};
} // namespace
void MobileServices::SetInternetProbe(std::function<bool()> probe) {
    auto n = std::make_shared<ProbedNetwork>();
    n->probe = std::move(probe);
    SetNetwork(std::move(n));
}
void MobileServices::SetInternetAvailable(bool available) {
    SetInternetProbe([available] { return available; });
}
void MobileServices::SetShare(std::shared_ptr<ShareService> p) { Put<ShareService, NoShare>(share_, std::move(p)); }
void MobileServices::SetMicroblog(std::shared_ptr<MicroblogService> p) {
    Put<MicroblogService, NoShare>(microblog_, std::move(p));
}
void MobileServices::SetSocial(std::shared_ptr<SocialService> p) { Put<SocialService, LoggedOutSocial>(social_, std::move(p)); }
void MobileServices::SetGames(std::shared_ptr<GamesService> p) { Put<GamesService, NoGames>(games_, std::move(p)); }
void MobileServices::SetPush(std::shared_ptr<PushService> p) { Put<PushService, NoPush>(push_, std::move(p)); }

void MobileServices::Tick() {
    if (posted_.empty()) return;
    // An answer may post another: that one runs next frame.
    running_.swap(posted_);
    // A handler that calls Post appends to posted_, not to the vector being walked, so the loop
    // stays valid. A handler must not call Tick, which could swap running_ under this loop.
    for (auto& fn : running_) fn();
    running_.clear();
}

void MobileServices::PlaySfx(const std::string& name, bool) {
    // soundsPlayed_ counts on without wrapping; the remainder picks the slot, so the newest name
    // overwrites the oldest once the ring is full.
    sounds_[soundsPlayed_ % kKeep] = name;
    ++soundsPlayed_;
    if (sfxPlayer) sfxPlayer(name);
}

std::vector<std::string> MobileServices::PlayedSounds() const {
    std::vector<std::string> out;
    // After 600 effects with 512 kept, first is 88: names 88 to 599 are returned, read from slot
    // 88 round to slot 87.
    size_t first = soundsPlayed_ > kKeep ? soundsPlayed_ - kKeep : 0;
    for (size_t i = first; i < soundsPlayed_; ++i) out.push_back(sounds_[i % kKeep]);
    return out;
}

// Goes through the setters, so listeners of OnAdsChanged stay subscribed and are told of the
// change.
void MobileServices::ResetForTests() {
    SetAds(nullptr);
    SetNetwork(nullptr);
    SetShare(nullptr);
    SetMicroblog(nullptr);
    SetSocial(nullptr);
    SetGames(nullptr);
    SetPush(nullptr);
    // Answers still waiting are dropped without being run, so their callers' handlers do not fire.
    posted_.clear();
    sfxPlayer = nullptr;
    for (auto& s : sounds_) s.clear();
    soundsPlayed_ = 0;
    deviceCountry = "Unknown";
    deviceModel = "Headless";
    AnalyticsBackends::instance().RemoveSinks();
    AnalyticsBackends::instance().ClearRecord();
}

} // namespace pj
