// SocialSession: the social network's side of a login on this device: the access token and
// the player's social id, kept across launches in a file of the data folder that only the
// player's user may read (as a phone's SDK keeps it in the app's private storage). The token is
// never logged or put in the settings store. Deliberately no network: CoreUser asks the
// identity provider and hands the answer here.
#pragma once

#include <string>

namespace pj {

class SocialSession {
public:
    // `file`: a name inside the data folder.
    explicit SocialSession(std::string file = "social/session.json") : file_(std::move(file)) {}

    // Reads the token of an earlier login; false when there is none or the file is damaged
    // (a damaged file is dropped: the player logs in again).
    bool Load();
    void Store(const std::string& accessToken, const std::string& userId);
    // Forgets the token (refused by the provider: it expired or was revoked).
    void Clear();

    bool HasAccessToken() const { return !accessToken_.empty(); }
    const std::string& accessToken() const { return accessToken_; }
    const std::string& userId() const { return userId_; }

private:
    std::string file_;
    std::string accessToken_;
    std::string userId_;
};

} // namespace pj
