// CloudSocial and CloudGames: the identity provider and our leaderboard screen as the
// platform's social network and games service.
#include "social/cloud_social.h"

#include "engine/game_object.h"
#include "mobile/mobile_services.h"
#include "services/cloud/identity_client.h"
#include "shell/popup_ui.h"
#include "shell/util.h"

#include <nlohmann/json.hpp>

namespace pj {

// Answers the game's social and leaderboard calls from the backend's identity client and our own
// screen. Login trades the account for a token and keeps it in session_; GraphRequest sends that
// token and turns the answers into JSON. Where the client is not asked, the result is posted
// through MobileServices rather than delivered inside the call. Client answers hold a weak
// reference to alive_, so one that arrives after this object is gone is dropped and its callback
// is not run.
CloudSocial::CloudSocial(CloudSettings settings, std::function<bool(std::string&, std::string&)> credentials,
                         std::shared_ptr<SocialService> previous)
    : identity_(std::make_unique<IdentityClient>(std::move(settings))), credentials_(std::move(credentials)),
      previous_(std::move(previous)) {
    session_.Load();
}

// Defaulted here because the header only forward-declares IdentityClient, and unique_ptr needs the
// full type to delete it.
CloudSocial::~CloudSocial() = default;

void CloudSocial::Login(const std::vector<std::string>&, std::function<void(const LoginResult&)> done) {
    std::string account, password;
    // Having no account counts as cancelled, which CoreUser shows as logged out and not as a
    // failed login.
    if (!credentials_ || !credentials_(account, password)) {
        MobileServices::instance().Post([done = std::move(done)] {
            if (done) done(LoginResult{false, true, "no account to log in with"});
        });
        return;
    }
    std::weak_ptr<int> alive = alive_;
    identity_->GrantToken(account, password, [this, alive, done = std::move(done)](const IdentityClient::GrantResult& r) {
        if (alive.expired()) return;
        if (!r.status.ok()) {
            if (done) done(LoginResult{false, false, r.status.message});
            return;
        }
        // Stored before done runs, because CoreUser's callback reads AccessToken() at once to sign
        // in.
        session_.Store(r.accessToken, r.userId);
        if (done) done(LoginResult{true, false, ""});
    });
}

void CloudSocial::GraphRequest(const std::string& path, std::function<void(const GraphResult&)> done) {
    std::weak_ptr<int> alive = alive_;
    if (path == "/me/friends") {
        identity_->Friends(session_.accessToken(), [alive, done = std::move(done)](const IdentityClient::FriendsResult& r) {
            if (alive.expired() || !done) return;
            if (!r.status.ok()) {
                // LoadFriends takes an empty error as success, so a failure without a message
                // needs a text of its own.
                done(GraphResult{r.status.message.empty() ? "the friend list could not be read" : r.status.message, ""});
                return;
            }
            // One friend gives {"data":[{"id":"7","name":"Ann"}]}; with no friends "data" is still
            // there, as an empty array.
            nlohmann::json data = nlohmann::json::array();
            for (const SocialFriend& f : r.friends) data.push_back({{"id", f.id}, {"name", f.name}});
            done(GraphResult{"", nlohmann::json{{"data", data}}.dump()});
        });
        return;
    }
    if (path == "/me") {
        identity_->Me(session_.accessToken(), [alive, done = std::move(done)](const IdentityClient::MeResult& r) {
            if (alive.expired() || !done) return;
            if (!r.status.ok()) done(GraphResult{r.status.message, ""});
            else done(GraphResult{"", nlohmann::json{{"id", r.id}, {"name", r.name}}.dump()});
        });
        return;
    }
    MobileServices::instance().Post([done = std::move(done), path] {
        if (done) done(GraphResult{"no such graph path: " + path, ""});
    });
}

void CloudSocial::ShareLink(const std::string& url, std::function<void(const ShareResult&)> done) {
    if (previous_) {
        previous_->ShareLink(url, std::move(done));
        return;
    }
    MobileServices::instance().Post([done = std::move(done)] {
        if (done) done(ShareResult{true, ""});
    });
}

void CloudGames::SetLeaderBoard(const std::string& id, int value) {
    auto it = best.find(id);
    // Keeps the highest value: 50 followed by 30 stays 50. The first value for a board is taken
    // whatever it is.
    if (it == best.end() || value > it->second) best[id] = value;
}

void CloudGames::ShowLeaderBoard() {
    ++shown;
    if (PopupUI::FindOpen("LeaderBoard")) return;
    // ShowPopUp hands the name "LeaderBoard" to the games service instead of creating a dialog, so
    // the screen is created under another prefab name. It then gets the name that the check above
    // asks for.
    if (GameObject* board = Util::ShowPopUp("LeaderBoardScreen"))
        if (auto* popup = board->GetComponent<PopupUI>()) popup->popupName = "LeaderBoard";
}

} // namespace pj
