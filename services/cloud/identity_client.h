// IdentityClient: the game's side of the identity provider that stands for the social
// network: the desktop token grant (account + password -> social access token), "/me",
// "/me/friends" (whole or paged, 5,000 friends and more, read in one pass), and picture bytes
// by address. The social token travels only in the Authorization header and is masked in
// every log line. Deliberately no browser sign-in: the provider hands that token back in an
// address fragment, which only a page script could pass on; desktop uses the grant.
#pragma once

#include "services/cloud/cloud_http.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace pj {

struct SocialFriend {
    std::string id;
    std::string name;
};

class IdentityClient {
public:
    struct GrantResult {
        CloudStatus status;
        std::string accessToken; // the social token: keep it in memory, never log it
        std::string userId; // the player's social id
        double expiresIn = 0; // seconds
    };
    struct MeResult {
        CloudStatus status;
        std::string id, name;
    };
    struct FriendsResult {
        CloudStatus status;
        std::vector<SocialFriend> friends; // in the provider's order
    };
    struct PictureResult {
        CloudStatus status;
        std::vector<std::uint8_t> bytes; // a PNG, JPEG or GIF
    };

    explicit IdentityClient(CloudSettings settings);

    void GrantToken(std::string_view account, std::string_view password, std::function<void(const GrantResult&)> handler);
    void Me(const std::string& accessToken, std::function<void(const MeResult&)> handler);
    // `pageSize` 0 asks for the whole list at once; 1..5000 pages through it.
    void Friends(const std::string& accessToken, std::function<void(const FriendsResult&)> handler, int pageSize = 0);
    // No token is sent. Only http(s) addresses; an answer that is no picture is BadAnswer.
    void Picture(const std::string& url, std::function<void(const PictureResult&)> handler);

    // The most pages a paged friend load follows before it gives up.
    static constexpr int kMaxFriendPages = 1000;

private:
    void FriendPage(std::string url, std::string accessToken, int page, std::shared_ptr<FriendsResult> acc,
                    std::function<void(const FriendsResult&)> handler);

    CloudHttp http_;
};

// One "/me/friends" answer: appends each {"id", "name"} of "data" to `out` (entries without an
// id are skipped; ids and names that are numbers are taken as their text) and sets `next` to
// paging.next when present. False with `error` when there is an "error" or no "data" list.
bool ParseFriendPage(const nlohmann::json& body, std::vector<SocialFriend>& out, std::string& next, std::string& error);

// Whether `bytes` start like a PNG, JPEG or GIF.
bool LooksLikePicture(const std::vector<std::uint8_t>& bytes);

} // namespace pj
