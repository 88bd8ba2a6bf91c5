// The mobile-services providers backed by our backend: the social network is the backend's
// identity provider (login by the account's token grant, the stored login, "/me/friends"), and
// the games-service leaderboard is our leaderboard screen. Installed by the boot in place of
// the local ones when the game has a backend. Deliberately no record logic: CoreUser speaks
// to the cloud tree; these only stand where the platform's SDKs stand on a phone.
#pragma once

#include "mobile/social_services.h"
#include "services/cloud/cloud_status.h"
#include "social/social_session.h"

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace pj {

class IdentityClient;

class CloudSocial : public SocialService {
public:
    // `credentials`: the account and password the player logs in with (false: none given).
    // `previous`: the provider whose link share this one keeps.
    CloudSocial(CloudSettings settings, std::function<bool(std::string&, std::string&)> credentials,
                std::shared_ptr<SocialService> previous);
    ~CloudSocial() override;

    void Login(const std::vector<std::string>& permissions, std::function<void(const LoginResult&)> done) override;
    bool IsLoggedIn() const override { return session_.HasAccessToken(); }
    std::string AccessToken() const override { return session_.accessToken(); }
    std::string UserId() const override { return session_.userId(); }
    // "/me/friends" (the whole list, as {"data": [{"id", "name"}...]}) and "/me".
    void GraphRequest(const std::string& path, std::function<void(const GraphResult&)> done) override;
    void ShareLink(const std::string& url, std::function<void(const ShareResult&)> done) override;
    // The provider refused the stored token (expired, revoked): the player logs in again.
    void Forget() { session_.Clear(); }

    IdentityClient& identity() { return *identity_; }

private:
    std::unique_ptr<IdentityClient> identity_;
    std::function<bool(std::string&, std::string&)> credentials_;
    std::shared_ptr<SocialService> previous_;
    SocialSession session_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

class CloudGames : public GamesService {
public:
    void SetLeaderBoard(const std::string& id, int value) override;
    // Opens the leaderboard screen on the board LeaderBoardUI::ShowBoard asked for.
    void ShowLeaderBoard() override;
    std::map<std::string, int> best; // the best value submitted per board
    int shown = 0;
};

} // namespace pj
