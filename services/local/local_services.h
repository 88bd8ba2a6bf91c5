// The local providers of the small services: they work end to end with nothing running. The
// share sheet and the microblog share open our SharePanel; the social network stays logged out
// (its link share is the share panel too); the leaderboard keeps the best submitted per board
// and has nothing to show; push delivers only what Deliver is given. Answers come on a later
// frame, through MobileServices::Post.
#pragma once

#include <functional>
#include <map>
#include <string>

#include "mobile/social_services.h"

namespace pj {

class LocalNetworkCheck : public NetworkCheck {
public:
    // Asked when set (the desktop's reachability of the song store), else `available`.
    std::function<bool()> probe;
    bool available = false;
    bool IsInternetAvailable() const override { return probe ? probe() : available; }
};

class LocalShare : public ShareService, public MicroblogService {
public:
    void ShareNative(const std::string& text, const std::string& link) override;
    void ShareTwitter(const std::string& text, const std::string& link) override;
    int shares = 0;
};

class LocalSocial : public SocialService {
public:
    void Login(const std::vector<std::string>& permissions, std::function<void(const LoginResult&)> done) override;
    bool IsLoggedIn() const override { return false; }
    std::string AccessToken() const override { return {}; }
    std::string UserId() const override { return {}; }
    void GraphRequest(const std::string& path, std::function<void(const GraphResult&)> done) override;
    void ShareLink(const std::string& url, std::function<void(const ShareResult&)> done) override;
};

class LocalGames : public GamesService {
public:
    void SetLeaderBoard(const std::string& id, int value) override;
    void ShowLeaderBoard() override;
    std::map<std::string, int> best; // the best value submitted per board
    int shown = 0;
};

class LocalPush : public PushService {
public:
    void Subscribe(std::function<void(const std::string&)> onToken, std::function<void(const std::string&)> onMessage) override;
    // A message arrives (a tester's tool, a test).
    void Deliver(const std::string& messageId);

private:
    std::function<void(const std::string&)> onMessage_;
};

} // namespace pj
