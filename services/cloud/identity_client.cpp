// IdentityClient: token grant, /me, friends (paged or whole), pictures; see the header.
#include "services/cloud/identity_client.h"

#include "services/cloud/cloud_log.h"

namespace pj {

using nlohmann::json;
using Method = WebRequest::Method;

namespace {

// Ids may arrive as JSON strings or as numbers, so 42 and "42" both give "42". Any other kind
// gives an empty text, which ParseFriendPage takes as no usable id.
std::string TextOf(const json& v) {
    if (v.is_string()) return v.get<std::string>();
    if (v.is_number()) return v.dump();
    return {};
}

// "scheme://host[:port]" of an address, for paths the provider hands back.
std::string OriginOf(const std::string& url) {
    const std::size_t scheme = url.find("://");
    if (scheme == std::string::npos) return url;
    const std::size_t path = url.find('/', scheme + 3);
    return path == std::string::npos ? url : url.substr(0, path);
}

} // namespace

bool ParseFriendPage(const json& body, std::vector<SocialFriend>& out, std::string& next, std::string& error) {
    // Cleared before any check, so a refused answer or a last page leaves it empty; FriendPage
    // takes an empty `next` as the end of the list.
    next.clear();
    if (!body.is_object()) {
        error = "friend list answer is not an object";
        return false;
    }
    // Tested before "data", so an answer that carries both is refused and none of its entries are
    // appended.
    if (auto e = body.find("error"); e != body.end()) {
        error = "friend list answer carries an error";
        return false;
    }
    auto data = body.find("data");
    if (data == body.end() || !data->is_array()) {
        error = "friend list answer holds no data list";
        return false;
    }
    // `out` may already hold the friends of earlier pages, so the room asked for is the sum of
    // both.
    out.reserve(out.size() + data->size());
    for (const json& f : *data) {
        if (!f.is_object()) continue;
        auto id = f.find("id");
        if (id == f.end()) continue;
        std::string idText = TextOf(*id);
        if (idText.empty()) continue;
        auto name = f.find("name");
        // Only the id decides whether an entry counts: a friend without a name is kept with an
        // empty one.
        out.push_back({std::move(idText), name == f.end() ? std::string() : TextOf(*name)});
    }
    if (auto paging = body.find("paging"); paging != body.end() && paging->is_object()) {
        if (auto n = paging->find("next"); n != paging->end() && n->is_string()) next = n->get<std::string>();
    }
    return true;
}

bool LooksLikePicture(const std::vector<std::uint8_t>& b) {
    const auto starts = [&](std::initializer_list<std::uint8_t> magic) {
        // The size is compared first, so an empty or very short answer is false instead of being
        // read past its end.
        return b.size() >= magic.size() && std::equal(magic.begin(), magic.end(), b.begin());
    };
    // PNG is matched on its whole eight-byte signature, GIF on the four bytes that GIF87a and
    // GIF89a share. Only the start is looked at, so a cut-off picture still passes here and a
    // decoder has to cope with it.
    return starts({0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'}) || starts({0xff, 0xd8, 0xff}) || starts({'G', 'I', 'F', '8'});
}

IdentityClient::IdentityClient(CloudSettings settings) : http_(std::move(settings)) {}

void IdentityClient::GrantToken(std::string_view account, std::string_view password,
                                std::function<void(const GrantResult&)> handler) {
    const json body = {{"account", account}, {"password", password}};
    // Registered before the request goes out and dropped at the top of the answer handler, so the
    // password counts as a secret for as long as the request runs.
    cloud::RememberSecret(password);
    // With the `replace` handler, bytes that are not valid UTF-8 in the account or password become
    // replacement characters; the default handler would throw from dump().
    http_.Send(
        Method::Post, http_.settings().baseUrl + "/social/token", body.dump(-1, ' ', false, json::error_handler_t::replace), {},
        "IdentityClient.GrantToken", [password = std::string(password), handler = std::move(handler)](CloudAnswer& a) {
            // The handler holds its own copy of the password, because the caller's string_view may
            // be gone by the time the answer arrives.
            cloud::ForgetSecret(password);
            GrantResult r;
            r.status = a.status;
            if (r.status.ok()) {
                const json& b = a.body;
                // A body that is no object yields end(), so the one test below covers it together
                // with a missing, non-text or empty token.
                auto tok = b.is_object() ? b.find("access_token") : b.end();
                if (tok == b.end() || !tok->is_string() || tok->get<std::string>().empty()) {
                    r.status = {CloudError::BadAnswer, a.status.httpStatus, "IdentityClient.GrantToken: answer without a token"};
                } else {
                    r.accessToken = tok->get<std::string>();
                    cloud::RememberSecret(r.accessToken);
                    // The user id and the lifetime are optional: without them the grant still
                    // succeeds, with an empty `userId` and an `expiresIn` of 0.
                    if (auto u = b.find("user_id"); u != b.end()) r.userId = TextOf(*u);
                    if (auto e = b.find("expires_in"); e != b.end() && e->is_number()) r.expiresIn = e->get<double>();
                }
            }
            if (!r.status.ok()) cloud::LogWarn("Pondjump " + r.status.message);
            if (handler) handler(r);
        });
}

void IdentityClient::Me(const std::string& accessToken, std::function<void(const MeResult&)> handler) {
    cloud::RememberSecret(accessToken);
    http_.Send(Method::Get, http_.settings().graphBase + "me", {}, accessToken, "IdentityClient.Me",
               [handler = std::move(handler)](CloudAnswer& a) {
                   MeResult r;
                   r.status = a.status;
                   if (r.status.ok()) {
                       // The id is required and turns the result into BadAnswer when absent; a
                       // missing name just stays empty.
                       if (!a.body.is_object() || !a.body.contains("id")) {
                           r.status = {CloudError::BadAnswer, a.status.httpStatus, "IdentityClient.Me: answer without an id"};
                       } else {
                           r.id = TextOf(a.body["id"]);
                           if (a.body.contains("name")) r.name = TextOf(a.body["name"]);
                       }
                   }
                   if (handler) handler(r);
               });
}

void IdentityClient::Friends(const std::string& accessToken, std::function<void(const FriendsResult&)> handler, int pageSize) {
    cloud::RememberSecret(accessToken);
    std::string url = http_.settings().graphBase + "me/friends";
    // A size of 0 or less leaves the limit out and so asks for the whole list; 8000 is cut to
    // 5000.
    if (pageSize > 0) url += "?limit=" + std::to_string(std::min(pageSize, 5000));
    // One shared result travels through all the pages and collects their friends; the handler sees
    // it only at the end.
    FriendPage(std::move(url), accessToken, 0, std::make_shared<FriendsResult>(), std::move(handler));
}

// Loads one page and, from its answer, either calls itself for the next page or ends the chain by
// giving `acc` to the handler. Each answer takes just one of these two ways, so the handler runs
// once per chain, not once per page.
void IdentityClient::FriendPage(std::string url, std::string accessToken, int page, std::shared_ptr<FriendsResult> acc,
                                std::function<void(const FriendsResult&)> handler) {
    const std::string what = "IdentityClient.Friends page " + std::to_string(page + 1);
    http_.Send(
        Method::Get, url, {}, accessToken, what,
        [this, accessToken, page, acc, handler = std::move(handler), what](CloudAnswer& a) mutable {
            // Each page overwrites the status, so the handler gets that of the last page fetched.
            acc->status = a.status;
            std::string next, error;
            // The body is parsed only after a good status; the friends found are appended behind
            // those of earlier pages.
            if (acc->status.ok() && !ParseFriendPage(a.body, acc->friends, next, error))
                acc->status = {CloudError::BadAnswer, a.status.httpStatus, what + ": " + error};
            if (acc->status.ok() && !next.empty()) {
                // The token follows only paths on the provider itself, never an address it names.
                if (!next.starts_with("/graph/me/friends")) {
                    acc->status = {CloudError::BadAnswer, a.status.httpStatus, what + ": next page is not a friend-list path"};
                } else if (page + 1 >= kMaxFriendPages) {
                    // `page` counts from 0, so with a limit of 1000 this is reached at page 999,
                    // the thousandth fetched, if it still names a next one. A list that ends
                    // exactly there succeeds.
                    acc->status = {CloudError::BadAnswer, a.status.httpStatus,
                                   what + ": more than " + std::to_string(kMaxFriendPages) + " pages"};
                } else {
                    // `next` is a path from the root, so it is joined to the origin alone; joined
                    // to graphBase, "/graph/" would appear twice.
                    FriendPage(OriginOf(http_.settings().graphBase) + next, std::move(accessToken), page + 1, acc,
                               std::move(handler));
                    // The handler has been moved into the next call, which now owes the answer, so
                    // this one must leave without touching it.
                    return;
                }
            }
            if (!acc->status.ok()) {
                cloud::LogWarn("Pondjump " + acc->status.message);
                // All or nothing: if page 3 fails, the friends of pages 1 and 2 are dropped too,
                // and the caller never mistakes a partial list for a whole one.
                acc->friends.clear();
            }
            if (handler) handler(*acc);
        });
}

void IdentityClient::Picture(const std::string& url, std::function<void(const PictureResult&)> handler) {
    // Shared by the refused and the downloaded path, so the caller gets a PictureResult in the
    // same way from both.
    auto deliver = [handler = std::move(handler)](CloudAnswer& a) {
        PictureResult r;
        r.status = a.status;
        if (r.status.ok()) {
            if (LooksLikePicture(a.bytes)) r.bytes = std::move(a.bytes);
            else r.status = {CloudError::BadAnswer, a.status.httpStatus, "IdentityClient.Picture: answer is not a picture"};
        }
        if (handler) handler(r);
    };
    // A picture address comes from a record: it must never make us read a local file.
    if (!url.starts_with("http://") && !url.starts_with("https://"))
        return http_.Refuse("IdentityClient.Picture",
                            {CloudError::BadRequest, 0, "IdentityClient.Picture: not an http(s) address"}, std::move(deliver));
    // Asks for the raw body, because `deliver` reads a.bytes and not parsed JSON.
    http_.Send(Method::Get, url, {}, {}, "IdentityClient.Picture", std::move(deliver), CloudHttp::Body::Raw);
}

} // namespace pj
