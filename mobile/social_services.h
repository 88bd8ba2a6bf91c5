// The small services of the mobile-services layer besides ads: the network check, the share
// sheet, the microblog share, the social network (login, graph, link share), the games-service
// leaderboard and push messaging. One interface each, so a cloud-backed provider can replace the
// local one for a single service. Completion handlers run on the main thread, never inside the
// call that asked (a caller may show an overlay after asking). Deliberately no product names:
// providers are chosen by the boot.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace pj {

class NetworkCheck {
public:
    virtual ~NetworkCheck() = default;
    virtual bool IsInternetAvailable() const = 0;
};

// The platform's share sheet: a text and a link; it reports nothing back.
class ShareService {
public:
    virtual ~ShareService() = default;
    virtual void ShareNative(const std::string& text, const std::string& link) = 0;
};

// A post to the microblog network; reports nothing back (the caller notices the return).
class MicroblogService {
public:
    virtual ~MicroblogService() = default;
    virtual void ShareTwitter(const std::string& text, const std::string& link) = 0;
};

class SocialService {
public:
    struct LoginResult {
        bool loggedIn = false;
        bool cancelled = false;
        std::string error; // empty when none
    };
    struct GraphResult {
        std::string error; // empty on success
        std::string json; // the answer's body
    };
    struct ShareResult {
        bool cancelled = false;
        std::string error;
    };
    virtual ~SocialService() = default;
    virtual void Login(const std::vector<std::string>& permissions, std::function<void(const LoginResult&)> done) = 0;
    virtual bool IsLoggedIn() const = 0;
    virtual std::string AccessToken() const = 0; // never logged
    virtual std::string UserId() const = 0;
    virtual void GraphRequest(const std::string& path, std::function<void(const GraphResult&)> done) = 0;
    // The network's link-share dialog.
    virtual void ShareLink(const std::string& url, std::function<void(const ShareResult&)> done) = 0;
};

// The platform games-service leaderboard.
class GamesService {
public:
    virtual ~GamesService() = default;
    virtual void SetLeaderBoard(const std::string& id, int value) = 0;
    virtual void ShowLeaderBoard() = 0;
};

class PushService {
public:
    virtual ~PushService() = default;
    // A received token is handed to onToken, a received message's id to onMessage.
    virtual void Subscribe(std::function<void(const std::string&)> onToken,
                           std::function<void(const std::string&)> onMessage) = 0;
};

} // namespace pj
