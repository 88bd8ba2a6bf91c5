// The backend's HTTP endpoints: identity provider (/social, /graph), cloud sign-in (/auth), the
// JSON tree (/db), tuning (/config) and operator tooling (/admin). Every token travels in the
// Authorization header and is checked here on every request; no line logged here holds one.
#include <httplib.h>

#include <charconv>

#include "server/access_rules.h"
#include "server/accounts.h"
#include "server/backend_server.h"
#include "server/crypto.h"
#include "server/login_page.h"
#include "server/picture.h"
#include "server/remote_config_doc.h"
#include "server/server_log.h"
#include "server/store.h"
#include "server/token.h"

namespace pj::server {
namespace {

using httplib::Request;
using httplib::Response;
using nlohmann::json;

// Turns HTTP requests into calls on the shared store, token signer and tuning document, and their
// results into JSON, HTML or PNG answers. A password buys a social token, the social token buys a
// cloud token through SignIn, and the cloud token or the operator token opens the tree. Helpers
// that check a caller send the refusal themselves and return an empty result, so a handler must
// stop at once when it gets one. The handlers run on several worker threads at the same time and
// share one Routes object, which has to outlive the server that holds them.
constexpr size_t kMaxTop = 100;
// Serves both as the page size when a request names no limit and as the highest offset that the
// "after" cursor may hold.
constexpr size_t kMaxFriends = 100000;

// Compact output. Invalid UTF-8 in a string is written as the replacement character; with the
// default handler dump would throw and the request would end as an error.
std::string Dump(const json& value) { return value.dump(-1, ' ', false, json::error_handler_t::replace); }

void SendJson(Response& res, int status, const json& body) {
    res.status = status;
    res.set_content(Dump(body), "application/json");
}

void SendError(Response& res, int status, std::string_view text) { SendJson(res, status, {{"error", text}}); }

// Logs the refusal and then answers with the same text, whereas SendError alone leaves no reason
// in the log. Both texts reach the log, so neither may hold a token or a password.
void Refused(const Request& req, Response& res, int status, std::string_view why, std::string_view who = {}) {
    ServerLog::Warn("refused " + std::to_string(status) + " " + req.method + " " + SafePathForLog(req.path) +
                    (who.empty() ? std::string() : " by " + std::string(who)) + ": " + std::string(why));
    SendError(res, status, why);
}

// Returns a view into the request's own header, valid only as long as the request. Another scheme,
// or no header, gives an empty view, which callers treat as no token at all.
std::string_view BearerToken(const Request& req) {
    auto it = req.headers.find("Authorization");
    if (it == req.headers.end()) return {};
    std::string_view value = it->second;
    if (value.size() < 7 || (value.substr(0, 7) != "Bearer " && value.substr(0, 7) != "bearer ")) return {};
    value.remove_prefix(7);
    while (!value.empty() && value.front() == ' ') value.remove_prefix(1);
    return value;
}

// Tokens in an address end up in proxy and server logs: such a request is refused outright.
bool TokenInQuery(const Request& req, Response& res) {
    // The parameter's presence is enough, even with an empty value. httplib puts the fields of a
    // URL-encoded form among the same parameters, so such a field is refused too. True means the
    // answer has been sent.
    for (const char* key : {"auth", "access_token", "token", "idToken", "id_token"}) {
        if (req.has_param(key)) {
            Refused(req, res, 400, "tokens go in the Authorization header, never in the address");
            return true;
        }
    }
    return false;
}

// Reads a whole decimal number within min..max and leaves out untouched on failure, so a caller's
// default survives.
template <typename T>
bool ParseCount(const std::string& text, T& out, T min, T max) {
    T v{};
    const auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // The pointer check refuses trailing text: "20x" parses as 20 but stops before the end. An
    // empty string or "+5" fails in from_chars itself, and with a max of 5000 the text "5001"
    // fails the range check.
    if (ec != std::errc() || p != text.data() + text.size() || v < min || v > max) return false;
    out = v;
    return true;
}

// Holds the handlers and the little they share: a reference to the context and the tree limits. It
// has no lock of its own, so a member that handlers change would need one.
class Routes {
public:
    explicit Routes(BackendContext& c) : c_(c) {}

    // The handlers capture this as a plain pointer; the object InstallRoutes returns keeps it
    // alive.
    void Install(httplib::Server& s) {
        s.Get("/health", [this](const Request&, Response& res) {
            SendJson(res, 200, {{"status", "ok"}, {"store", c_.store->Kind()}});
        });
        s.Get("/config", [this](const Request& req, Response& res) { Config(req, res); });
        s.Get("/social/login", [](const Request& req, Response& res) {
            const std::string redirect = req.get_param_value("redirect_uri");
            // An empty redirect is allowed and means that the token will be shown on a page
            // instead of being sent to a listening game.
            if (!redirect.empty() && !IsLoopbackRedirect(redirect)) {
                res.status = 400;
                res.set_content(LoginPageHtml({}, "This sign-in link names an address that is not a game on this device."),
                                "text/html; charset=utf-8");
                return;
            }
            res.set_content(LoginPageHtml(redirect, {}), "text/html; charset=utf-8");
        });
        s.Post("/social/login", [this](const Request& req, Response& res) { LoginForm(req, res); });
        s.Post("/social/token", [this](const Request& req, Response& res) { TokenGrant(req, res); });
        s.Get("/graph/me", [this](const Request& req, Response& res) { Me(req, res); });
        s.Get("/graph/me/friends", [this](const Request& req, Response& res) { MyFriends(req, res); });
        // The pattern admits 1 to 32 digits only, so Picture gets an id that needs no further
        // syntax check.
        s.Get(R"(/graph/([0-9]{1,32})/picture)", [this](const Request& req, Response& res) { Picture(req, res); });
        s.Post("/auth/signin", [this](const Request& req, Response& res) { SignIn(req, res); });
        // The pattern has to match the whole path: "/db" and "/db/a/b" arrive here, "/dbx" does
        // not. The captured part is empty or starts with a slash.
        s.Get(R"(/db(/.*)?)", [this](const Request& req, Response& res) { Read(req, res); });
        // A patch goes to the root only, and its body names the paths. Parse errors travel inside
        // the ParsedUpdate, so Write can check the caller before it reports them.
        s.Patch(R"(/db/?)", [this](const Request& req, Response& res) { Write(req, res, ParseUpdateBody(req.body, limits_)); });
        s.Put(R"(/db/(.+))", [this](const Request& req, Response& res) {
            std::string error;
            auto path = ParsePath(req.matches[1].str(), limits_, error);
            if (!path) return SendError(res, 400, error);
            Write(req, res, ParseSetBody(*path, req.body, limits_));
        });
        s.Delete(R"(/db/(.+))", [this](const Request& req, Response& res) {
            std::string error;
            auto path = ParsePath(req.matches[1].str(), limits_, error);
            if (!path) return SendError(res, 400, error);
            ParsedUpdate update;
            // A delete is a write of null to one path, so it passes the same access checks and
            // planning as PUT and PATCH.
            update.entries.push_back({*path, nullptr});
            Write(req, res, std::move(update));
        });
        s.Post("/admin/accounts", [this](const Request& req, Response& res) { AdminAccounts(req, res); });
        s.Post("/admin/friends", [this](const Request& req, Response& res) { AdminFriends(req, res); });
        s.Post("/admin/seed", [this](const Request& req, Response& res) { AdminSeed(req, res); });
    }

private:
    // --- tuning -------------------------------------------------------------------------------
    void Config(const Request& req, Response& res) {
        // One snapshot supplies both tag and body, so the two belong together even if the document
        // is reloaded during the request.
        const auto snap = c_.config->Current();
        // Set before the comparison so that a 304 carries the tag and the cache rule as well. With
        // no-cache a client may keep the body but must ask again before using it.
        res.set_header("ETag", snap->etag);
        res.set_header("Cache-Control", "no-cache");
        if (req.has_header("If-None-Match") && EtagMatches(req.get_header_value("If-None-Match"), snap->etag)) {
            res.status = 304;
            return;
        }
        res.set_content(snap->body, "application/json");
    }

    // --- identity provider --------------------------------------------------------------------
    // The account behind a name and password; the unknown name costs one KDF run as well.
    std::optional<Account> CheckPassword(const std::string& accountName, const std::string& password) {
        // An ill-formed name comes back empty and skips the store, then takes the same path as an
        // unknown name.
        const std::string name = NormalizeAccountName(accountName);
        auto account = name.empty() ? std::nullopt : c_.store->FindAccountByName(name);
        if (!account) {
            // The result is dropped on purpose: the call is made for the time it takes. Without
            // it, a quick answer would tell a caller that the name does not exist.
            VerifyPassword(password, c_.dummyPasswordHash);
            return std::nullopt;
        }
        if (!VerifyPassword(password, account->passwordHash)) return std::nullopt;
        return account;
    }

    // The subject is the social id and the separate social id field stays empty. TreeCaller
    // insists on that field, which only the cloud token from SignIn fills.
    std::string SocialToken(const Account& account, int64_t now) const {
        return c_.signer->Sign({std::string(kAudienceSocial), account.socialId, {}, now, now + c_.options.socialTokenSeconds});
    }

    void LoginForm(const Request& req, Response& res) {
        const std::string redirect = req.get_param_value("redirect_uri");
        // Checked again although the login page checked it too, because the form post brings its
        // own value and the token is about to be sent to that address.
        if (!redirect.empty() && !IsLoopbackRedirect(redirect)) {
            res.status = 400;
            res.set_content(LoginPageHtml({}, "This sign-in link names an address that is not a game on this device."),
                            "text/html; charset=utf-8");
            return;
        }
        auto account = CheckPassword(req.get_param_value("account"), req.get_param_value("password"));
        if (!account) {
            // The log line leaves out the typed name, since people sometimes type a password into
            // that field.
            ServerLog::Warn("sign-in page: wrong account or password");
            res.status = 401;
            // The redirect goes back into the page so that a second, successful try still ends at
            // the waiting game.
            res.set_content(LoginPageHtml(redirect, "Wrong account or password.", req.get_param_value("account")),
                            "text/html; charset=utf-8");
            return;
        }
        const int64_t now = UnixNow();
        const std::string token = SocialToken(*account, now);
        // With a redirect the token goes to the game in the Location header; without one it is
        // shown on the page below.
        if (!redirect.empty()) {
            // In the fragment: browsers never send it on, so it reaches no server log.
            res.status = 303;
            res.set_header("Location", redirect + "#access_token=" + token + "&expires_in=" +
                                           std::to_string(c_.options.socialTokenSeconds) + "&user_id=" + account->socialId);
            return;
        }
        // The page contains a live token, so no cache may keep it.
        res.set_header("Cache-Control", "no-store");
        res.set_content(SignedInPageHtml(account->name, token), "text/html; charset=utf-8");
    }

    void TokenGrant(const Request& req, Response& res) {
        std::string accountName, password;
        // Takes a form or JSON; any other content type is read as JSON. In a form "username"
        // stands in only when "account" is absent: an empty "account" next to a filled "username"
        // is still refused.
        if (req.get_header_value("Content-Type").starts_with("application/x-www-form-urlencoded")) {
            accountName = req.has_param("account") ? req.get_param_value("account") : req.get_param_value("username");
            password = req.get_param_value("password");
        } else {
            // The false argument turns exceptions off: bad input gives a discarded value, which is
            // not an object and so gets the 400 below.
            const auto body = json::parse(req.body, nullptr, false);
            if (!body.is_object()) return Refused(req, res, 400, "malformed JSON");
            // A field that is absent or not a string reads as empty. A password sent as the number
            // 12345678 is therefore answered as if it had not been sent.
            auto text = [&](const char* key) {
                auto it = body.find(key);
                return it != body.end() && it->is_string() ? it->get<std::string>() : std::string();
            };
            accountName = text("account");
            password = text("password");
        }
        // Empty fields are turned away before CheckPassword, which would otherwise spend a full
        // key derivation on them.
        if (accountName.empty() || password.empty()) return Refused(req, res, 400, "account and password are needed");
        auto account = CheckPassword(accountName, password);
        if (!account) return Refused(req, res, 401, "wrong account or password");
        res.set_header("Cache-Control", "no-store");
        SendJson(res, 200,
                 {{"access_token", SocialToken(*account, UnixNow())},
                  {"token_type", "Bearer"},
                  {"expires_in", c_.options.socialTokenSeconds},
                  {"user_id", account->socialId}});
    }

    // The social account a request speaks for, or an answer already sent.
    std::optional<Account> SocialCaller(const Request& req, Response& res) {
        if (TokenInQuery(req, res)) return std::nullopt;
        const std::string_view token = BearerToken(req);
        if (token.empty()) {
            Refused(req, res, 401, "missing access token");
            return std::nullopt;
        }
        TokenClaims claims;
        // The audience is part of the check, so a cloud token does not pass for a social one here.
        const TokenError error = c_.signer->Verify(token, kAudienceSocial, UnixNow(), claims);
        if (error != TokenError::None) {
            Refused(req, res, 401, TokenErrorText(error));
            return std::nullopt;
        }
        // Looked up on each request, because a token stays valid by its signature and dates even
        // when the store no longer has the account.
        auto account = c_.store->GetAccount(claims.subject);
        if (!account) Refused(req, res, 401, "the account of this token is gone", claims.subject);
        return account;
    }

    void Me(const Request& req, Response& res) {
        auto me = SocialCaller(req, res);
        if (!me) return;
        SendJson(res, 200, {{"id", me->socialId}, {"name", me->name}});
    }

    void MyFriends(const Request& req, Response& res) {
        auto me = SocialCaller(req, res);
        if (!me) return;
        // These defaults hold when the parameters are absent: the list starts at the first friend
        // and comes in one piece of at most kMaxFriends.
        size_t limit = kMaxFriends, offset = 0;
        // Only a request that names a limit gets a paging block, but "after" is honoured without
        // one.
        const bool paged = req.has_param("limit");
        if (paged && !ParseCount<size_t>(req.get_param_value("limit"), limit, 1, 5000))
            return Refused(req, res, 400, "limit is 1..5000");
        if (req.has_param("after") && !ParseCount<size_t>(req.get_param_value("after"), offset, 0, kMaxFriends))
            return Refused(req, res, 400, "bad paging cursor");
        const auto friends = c_.store->Friends(me->socialId, offset, limit);
        json data = json::array();
        for (const auto& f : friends) data.push_back({{"id", f.id}, {"name", f.name}});
        json body = {{"data", std::move(data)}};
        // A full page may have a successor. With 4 friends, limit=2 and after=2 return two entries
        // and the cursor 4; the page after that is empty, has no paging block and ends the walk.
        if (paged && friends.size() == limit) {
            const std::string after = std::to_string(offset + limit);
            // A path, not an address: behind a proxy the server does not know the name clients use.
            body["paging"] = {{"cursors", {{"after", after}}},
                              {"next", "/graph/me/friends?limit=" + std::to_string(limit) + "&after=" + after}};
        }
        SendJson(res, 200, body);
    }

    // Takes no token: anyone who knows the id gets the picture, which is why shared caches may
    // keep it for a day.
    void Picture(const Request& req, Response& res) {
        const std::string type = req.has_param("type") ? req.get_param_value("type") : "normal";
        if (type != "large" && type != "normal") return SendError(res, 400, "type is large or normal");
        const std::string id = req.matches[1].str();
        // The image call needs nothing but the id and a size, so this lookup is what turns an
        // unknown id into a 404.
        if (!c_.store->GetAccount(id)) return SendError(res, 404, "no such account");
        res.set_header("Cache-Control", "public, max-age=86400");
        res.set_content(AccountPicturePng(id, type == "large" ? 200 : 100), "image/png");
    }

    // --- cloud sign-in ------------------------------------------------------------------------
    void SignIn(const Request& req, Response& res) {
        // The social token is expected in the JSON body here and not in the header, but one in the
        // address is still refused.
        if (TokenInQuery(req, res)) return;
        const auto body = json::parse(req.body, nullptr, false);
        if (!body.is_object()) return Refused(req, res, 400, "malformed JSON");
        auto it = body.find("accessToken");
        // The order matters: get_ref throws on a value that is not a string, so the type is tested
        // first.
        if (it == body.end() || !it->is_string() || it->get_ref<const std::string&>().empty())
            return Refused(req, res, 400, "accessToken is needed");
        TokenClaims social;
        const TokenError error = c_.signer->Verify(it->get_ref<const std::string&>(), kAudienceSocial, UnixNow(), social);
        if (error != TokenError::None) return Refused(req, res, 401, TokenErrorText(error));
        auto account = c_.store->GetAccount(social.subject);
        if (!account) return Refused(req, res, 401, "the account of this token is gone", social.subject);
        // The random 28 characters are only a candidate. The token and the answer must use the id
        // that the store returns, not the candidate.
        const std::string auId = c_.store->CloudUserFor(account->socialId, RandomAlnum(28));
        const int64_t now = UnixNow();
        // Carries both ids: the auId as subject for the access rules, and the social id for the
        // friendship checks in Read.
        const std::string idToken =
            c_.signer->Sign({std::string(kAudienceCloud), auId, account->socialId, now, now + c_.options.cloudTokenSeconds});
        res.set_header("Cache-Control", "no-store");
        SendJson(res, 200,
                 {{"auId", auId},
                  {"displayName", account->name},
                  {"socialId", account->socialId},
                  {"idToken", idToken},
                  {"expiresIn", c_.options.cloudTokenSeconds}});
    }

    // --- the tree -----------------------------------------------------------------------------
    std::optional<Caller> TreeCaller(const Request& req, Response& res) {
        if (TokenInQuery(req, res)) return std::nullopt;
        const std::string_view token = BearerToken(req);
        if (token.empty()) {
            Refused(req, res, 401, "missing ID token");
            return std::nullopt;
        }
        // Tried before Verify because the operator token is a plain secret without claims. The
        // operator's Caller has empty ids, so code below must look at isOperator before it uses
        // them.
        if (ConstantTimeEqual(token, c_.operatorToken)) return Caller{true, {}, {}};
        TokenClaims claims;
        const TokenError error = c_.signer->Verify(token, kAudienceCloud, UnixNow(), claims);
        // A token can verify and still lack the social id. It is refused because the friendship
        // checks in Read start from that id.
        if (error != TokenError::None || claims.socialId.empty()) {
            Refused(req, res, 401, error == TokenError::None ? "malformed token" : TokenErrorText(error));
            return std::nullopt;
        }
        return Caller{false, claims.subject, claims.socialId};
    }

    static std::string Who(const Caller& caller) { return caller.isOperator ? "operator" : "auId " + caller.auId; }

    void Read(const Request& req, Response& res) {
        std::string error;
        // The path is parsed before the token is looked at, so a malformed path gets a 400 even
        // from a caller without a token.
        auto path = ParsePath(req.matches[1].str(), limits_, error);
        if (!path) return Refused(req, res, 400, error);
        auto caller = TreeCaller(req, res);
        if (!caller) return;
        // Leaves before DecideRead: a top list is open to any accepted caller, and Top itself
        // limits which paths it serves.
        if (req.has_param("top")) return Top(req, res, *path, *caller);
        // The decision is made from caller and path alone. Where it depends on a friendship, the
        // store is asked below, and d.subject then holds a cloud user id for FriendUser and
        // FriendRecord but a social id for FriendSocial. Any other result except Allow ends as a
        // 403.
        const ReadDecision d = DecideRead(*caller, *path);
        bool allowed = d.access == ReadAccess::Allow;
        if (d.access == ReadAccess::FriendUser || d.access == ReadAccess::FriendRecord)
            allowed = c_.store->IsFriendOfCloudUser(caller->socialId, d.subject);
        else if (d.access == ReadAccess::FriendSocial) allowed = c_.store->AreFriends(caller->socialId, d.subject);
        if (!allowed) return Refused(req, res, 403, "permission denied", Who(*caller));
        const std::string joined = JoinPath(*path);
        json value = BuildValue(joined, c_.store->Read(joined));
        // A friend's record goes out only through FriendView, so this step has to stay between
        // building the value and sending it.
        if (d.access == ReadAccess::FriendRecord) value = FriendView(value);
        SendJson(res, 200, value);
    }

    void Top(const Request& req, Response& res, const TreePath& path, const Caller& caller) {
        // Exactly two segments are accepted: "LeaderBoards/<board>" passes, while the bare
        // "LeaderBoards" or a path below a board gets a 400.
        if (path.size() != 2 || path[0] != "LeaderBoards") return Refused(req, res, 400, "top is read from LeaderBoards/<board>");
        size_t count = 0;
        if (!ParseCount<size_t>(req.get_param_value("top"), count, 1, kMaxTop)) return Refused(req, res, 400, "top is 1..100");
        (void)caller; // every signed-in player and the operator may read a board's top
        json out = json::array();
        for (const auto& [auId, score] : c_.store->Top(JoinPath(path), count))
            out.push_back({{"auId", auId}, {"score", static_cast<int64_t>(score)}});
        SendJson(res, 200, out);
    }

    // Shared end of PUT, PATCH and DELETE. Caller, parse result, access to each entry and the plan
    // are checked in that order, and the store is touched last.
    void Write(const Request& req, Response& res, ParsedUpdate update) {
        auto caller = TreeCaller(req, res);
        if (!caller) return;
        // Reported only now, so that a caller without a valid token gets a 401 and learns nothing
        // about the body.
        if (!update.error.empty()) return Refused(req, res, 400, update.error, Who(*caller));
        // Every path is checked before anything is written: all of the update lands, or none.
        for (const auto& entry : update.entries) {
            // The first entry that fails ends the whole request with its own status, so one
            // forbidden path among ten leaves the other nine unwritten too.
            const WriteDecision d = CheckWrite(*caller, entry);
            if (!d.ok()) return Refused(req, res, d.status, d.error, Who(*caller));
        }
        std::string error;
        auto plan = PlanWrite(update.entries, limits_, error);
        if (!plan) return Refused(req, res, 400, error, Who(*caller));
        // A plan that clears no path is not sent to the store. The count in the answer is the
        // number of entries in the request, not of stored rows.
        if (!plan->cleared.empty()) c_.store->Apply(*plan);
        SendJson(res, 200, {{"written", update.entries.size()}});
    }

    // --- operator tooling ---------------------------------------------------------------------
    bool OperatorOnly(const Request& req, Response& res) {
        // True means that nothing has been sent and the handler may go on. No token gives 401 and
        // a wrong one 403, so a signed-in player's token gets 403 here.
        if (TokenInQuery(req, res)) return false;
        const std::string_view token = BearerToken(req);
        if (token.empty()) {
            Refused(req, res, 401, "missing operator token");
            return false;
        }
        if (!ConstantTimeEqual(token, c_.operatorToken)) {
            Refused(req, res, 403, "operator token needed");
            return false;
        }
        return true;
    }

    void AdminAccounts(const Request& req, Response& res) {
        if (!OperatorOnly(req, res)) return;
        const auto body = json::parse(req.body, nullptr, false);
        if (!body.is_object()) return Refused(req, res, 400, "malformed JSON");
        auto text = [&](const char* key) {
            auto it = body.find(key);
            return it != body.end() && it->is_string() ? it->get<std::string>() : std::string();
        };
        // The values are matched by position: login name, display name, password, social id. An
        // absent "id" becomes an empty string, which asks for a random one.
        const auto made = CreateAccount(*c_.store, {text("account"), text("name"), text("password"), text("id")},
                                        c_.options.passwordIterations);
        if (made.status != 0) return Refused(req, res, made.status, made.error, "operator");
        SendJson(res, 201, {{"id", made.socialId}});
    }

    void AdminFriends(const Request& req, Response& res) {
        if (!OperatorOnly(req, res)) return;
        const auto body = json::parse(req.body, nullptr, false);
        // The contains test must come before the lookup: operator[] on a const object requires
        // that the key exists.
        if (!body.is_object() || !body.contains("pairs") || !body["pairs"].is_array())
            return Refused(req, res, 400, "a body of {\"pairs\":[[a,b],...]} is needed");
        size_t added = 0;
        json problems = json::array();
        for (const auto& pair : body["pairs"]) {
            // This text stands when the shape is wrong. For a well-formed pair MakeFriends gets
            // the string to put its own reason in.
            std::string error = "not a pair of names";
            if (pair.is_array() && pair.size() == 2 && pair[0].is_string() && pair[1].is_string() &&
                MakeFriends(*c_.store, pair[0].get<std::string>(), pair[1].get<std::string>(), error))
                ++added;
            else problems.push_back({{"pair", pair}, {"error", error}});
        }
        // Pairs stand alone and earlier ones are not undone. Three pairs with one unknown name
        // give status 400 with "added" 2 and one problem.
        SendJson(res, problems.empty() ? 200 : 400, {{"added", added}, {"problems", problems}});
    }

    void AdminSeed(const Request& req, Response& res) {
        if (!OperatorOnly(req, res)) return;
        const auto body = json::parse(req.body, nullptr, false);
        if (!body.is_object()) return Refused(req, res, 400, "malformed JSON");
        // A status of 400 means that at least one problem was logged, not that nothing was
        // applied.
        const int problems = ApplySeed(*c_.store, body, c_.options.passwordIterations);
        SendJson(res, problems == 0 ? 200 : 400, {{"problems", problems}});
    }

    // Only a reference: the context must live longer than this object.
    BackendContext& c_;
    // One set of limits for parsing and planning, so a path is measured by the same rules in both.
    TreeLimits limits_;
};

} // namespace

// The shared_ptr<void> hides the Routes type from callers but still destroys it correctly, since
// make_shared recorded the real type.
std::shared_ptr<void> InstallRoutes(httplib::Server& server, BackendContext& context) {
    auto routes = std::make_shared<Routes>(context);
    routes->Install(server);
    return routes;
}

} // namespace pj::server
