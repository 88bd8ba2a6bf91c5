// Tokens and sign-in over real HTTP: forged, tampered, expired, misdirected and missing tokens
// are refused; the cloud user of a social account is stable; the login page hands the token only
// to a game on this device; and no token, password or secret ever reaches the log.
#include <fstream>

#include "server/crypto.h"
#include "server/token.h"
#include "tests/server/backend_fixture.h"

namespace pj::test {
namespace {

using nlohmann::json;

// Drives a running backend over HTTP, with the whole suite run once for each store kind. The tests
// start from NewPlayer, which leaves a player holding a social token and a cloud token. Ordinary
// calls go through the fixture helpers, which add the bearer header; raw client_ calls are used
// where the test must choose the header, the query or the form itself. Tokens the server did not
// issue are built with TokenSigner, either from the key file in the server's data folder or from a
// foreign key. Each test has its own server and store, so account names can repeat between tests.
class AuthTest : public BackendTest {};

// Takes the first line without its newline. The tests call it once SetUp has started the server on
// that folder; if the file cannot be opened the result is an empty string, not an error.
std::string SigningKey(const std::string& dataDir) {
    std::ifstream in(dataDir + "/signing.key");
    std::string key;
    std::getline(in, key);
    return key;
}

TEST_P(AuthTest, BadTokensAreRefusedWith401) {
    Player ana = NewPlayer("ana");
    const std::string own = "/db/Users/" + ana.auId;
    // Gives the node a known value, so the read after the loop can show that none of the refused
    // writes changed it.
    ASSERT_EQ(Put(own + "/name", "Ana", ana.idToken).status, 200);
    const int64_t now = server::UnixNow();
    // Valid in each respect: the window runs from 10 seconds ago to 600 seconds ahead. The signed
    // cases below each spoil one thing, the key, the issuer or the expiry, and the last check of
    // the test shows that the unspoiled claims pass.
    const server::TokenClaims claims{std::string(server::kAudienceCloud), ana.auId, ana.socialId, now - 10, now + 600};
    server::TokenSigner stranger("a key that is not the server's", "pondjump-backend");
    server::TokenSigner real(SigningKey(options_.dataDir), "pondjump-backend");
    server::TokenSigner otherIssuer(SigningKey(options_.dataDir), "someone-else");
    server::TokenClaims expired = claims;
    expired.expiresAt = now - 1;
    // Same signature, another payload: a player naming themselves someone else.
    std::string tampered = ana.idToken;
    {
        // The token is header.payload.signature. For "h.p.s", a is 1 and b is 3, so substr(2, 1)
        // yields "p", and substr(b) later puts ".s" back unchanged.
        const size_t a = tampered.find('.'), b = tampered.rfind('.');
        auto payload = json::parse(*server::Base64UrlDecode(tampered.substr(a + 1, b - a - 1)));
        payload["sub"] = "someone-else";
        tampered = tampered.substr(0, a + 1) + server::Base64UrlEncode(payload.dump()) + tampered.substr(b);
    }
    // The substring starts at the first dot, so the payload and signature stay as issued and only
    // the header is swapped.
    std::string noneAlg = server::Base64UrlEncode(R"({"alg":"none","typ":"JWT"})") + ana.idToken.substr(ana.idToken.find('.'));
    struct Case {
        const char* what;
        std::string header; // whole Authorization value; empty: no header
    };
    // The last three characters are cut to damage only the signature, while the social token is a
    // genuine one presented to the wrong part of the server.
    const std::vector<Case> cases = {
        {"missing", ""},
        {"empty bearer", "Bearer "},
        {"not bearer", "Basic " + ana.idToken},
        {"forged with another key", "Bearer " + stranger.Sign(claims)},
        {"tampered payload", "Bearer " + tampered},
        {"algorithm none", "Bearer " + noneAlg},
        {"signature cut", "Bearer " + ana.idToken.substr(0, ana.idToken.size() - 3)},
        {"expired", "Bearer " + real.Sign(expired)},
        {"another issuer", "Bearer " + otherIssuer.Sign(claims)},
        {"social token on the tree", "Bearer " + ana.socialToken},
        {"garbage", "Bearer not.a.token"},
    };
    // Calls client_ directly because Auth() puts "Bearer " before any token and so cannot produce
    // the "Basic" case or a bearer with nothing after it.
    for (const auto& c : cases) {
        httplib::Headers h;
        if (!c.header.empty()) h.emplace("Authorization", c.header);
        EXPECT_EQ(client_->Get(own.c_str(), h)->status, 401) << c.what;
        EXPECT_EQ(client_->Put(own.c_str(), h, R"("x")", "application/json")->status, 401) << c.what;
    }
    // Had one of the eleven PUTs been accepted, part of this subtree would have been replaced and
    // the name would no longer read "Ana".
    EXPECT_EQ(Get(own + "/name", ana.idToken).body, "Ana");
    // A cloud token is not a social one either.
    EXPECT_EQ(Get("/graph/me", ana.idToken).status, 401);
    EXPECT_EQ(Get("/graph/me", ana.socialToken).body, (json{{"id", ana.socialId}, {"name", "Name of ana"}}));
    // A well-made token from the real key does pass.
    EXPECT_EQ(Get(own + "/name", real.Sign(claims)).status, 200);
}

TEST_P(AuthTest, TokenInTheAddressIsRefused) {
    Player ana = NewPlayer("ana");
    for (const char* q : {"?auth=", "?access_token=", "?idToken="}) {
        const std::string path = "/db/Users/" + ana.auId + std::string(q) + ana.idToken;
        // Without a header this would otherwise be a 401. Expecting 400 here, and again below with
        // a valid header, pins that the query is refused whatever credentials come with it.
        EXPECT_EQ(client_->Get(path.c_str())->status, 400) << q;
        EXPECT_EQ(Get(path, ana.idToken).status, 400) << q;
    }
}

TEST_P(AuthTest, CloudUserIsStablePerSocialAccount) {
    Player ana = NewPlayer("ana");
    Player bob = NewPlayer("bob");
    // Copied first because SignIn overwrites the ids and tokens in the Player it is given.
    const std::string first = ana.auId;
    SignIn(ana);
    EXPECT_EQ(ana.auId, first);
    EXPECT_NE(bob.auId, first);
    EXPECT_EQ(ana.auId.size(), 28u);
    // Wrong passwords and unknown accounts get the same answer.
    for (const json& body : {json{{"account", "ana"}, {"password", "wrong-password"}},
                             json{{"account", "nobody"}, {"password", "wrong-password"}}}) {
        const Reply r = Post("/social/token", body);
        EXPECT_EQ(r.status, 401);
        EXPECT_EQ(r.body, (json{{"error", "wrong account or password"}}));
    }
    // Three different failures: an unknown token is 401, a body without the accessToken field is
    // 400, and a cloud token offered in place of a social one is 401.
    EXPECT_EQ(Post("/auth/signin", {{"accessToken", "forged"}}).status, 401);
    EXPECT_EQ(Post("/auth/signin", {{"token", ana.socialToken}}).status, 400);
    EXPECT_EQ(Post("/auth/signin", {{"accessToken", ana.idToken}}).status, 401);
}

TEST_P(AuthTest, LoginPageSendsTheTokenOnlyToAGameOnThisDevice) {
    Player ana = NewPlayer("ana");
    const Reply page = ToReply(client_->Get("/social/login?redirect_uri=http://127.0.0.1:5000/done"));
    ASSERT_EQ(page.status, 200);
    EXPECT_NE(page.text.find("name=\"password\""), std::string::npos);
    httplib::Params form = {{"account", "ana"}, {"password", ana.password}, {"redirect_uri", "http://127.0.0.1:5000/done"}};
    auto r = client_->Post("/social/login", form);
    // A 303 makes the browser follow with a GET, so the form with the password is not posted again
    // to the game.
    ASSERT_EQ(r->status, 303);
    const std::string location = r->get_header_value("Location");
    // The token sits after '#', a part of the address that browsers keep to themselves and do not
    // send in the request.
    ASSERT_TRUE(location.starts_with("http://127.0.0.1:5000/done#access_token=")) << location;
    // Takes the text between the first '=' and the first '&'. This works because the redirect
    // address before the fragment contains neither character.
    const std::string token = location.substr(location.find('=') + 1, location.find('&') - location.find('=') - 1);
    EXPECT_EQ(Get("/graph/me", token).status, 200);
    // The account and password are right each time, so the target alone causes the refusal. The
    // list covers a foreign host, https on loopback, a host name that merely begins with the
    // loopback address, an address that already has a fragment, and a script scheme.
    for (const char* target : {"http://evil.example/steal", "https://127.0.0.1:5000/", "http://127.0.0.1.evil.example:80/",
                               "http://localhost:80/x#frag", "javascript:alert(1)"}) {
        form = {{"account", "ana"}, {"password", ana.password}, {"redirect_uri", target}};
        auto refused = client_->Post("/social/login", form);
        EXPECT_EQ(refused->status, 400) << target;
        // The status alone is not enough: the token travels in Location, so that header must be
        // absent too.
        EXPECT_TRUE(refused->get_header_value("Location").empty()) << target;
    }
    form = {{"account", "<b>ana"}, {"password", "wrong-password"}};
    auto wrong = client_->Post("/social/login", form);
    EXPECT_EQ(wrong->status, 401);
    EXPECT_NE(wrong->body.find("value=\"&lt;b&gt;ana\""), std::string::npos); // refilled, escaped
    // Without a game to go back to, the page shows the token to the player, with markup escaped.
    form = {{"account", "ana"}, {"password", ana.password}};
    auto shown = client_->Post("/social/login", form);
    ASSERT_EQ(shown->status, 200);
    // Base64url of text starting with {" begins with "ey", so this matches the start of a token's
    // JSON header.
    EXPECT_NE(shown->body.find("<textarea readonly>ey"), std::string::npos);
}

TEST_P(AuthTest, NoTokenPasswordOrSecretReachesTheLog) {
    // Must exist before the players are made, so that account creation and sign-in are captured as
    // well. It lowers the log level to Debug for the length of the test.
    LogCapture log;
    Player ana = NewPlayer("ana");
    Player bob = NewPlayer("bob");
    Befriend(ana, bob);
    WriteRecord(ana, 10);
    // Refusals of every kind, each logged.
    Get("/db/Users/" + ana.auId, bob.socialToken);
    Patch({{"/Users/" + ana.auId + "/name", "x"}}, bob.idToken);
    Get("/db/Users", bob.idToken);
    Get("/db/Users/" + ana.auId + "?auth=" + ana.idToken, "");
    Get("/db/" + ana.idToken, ana.idToken); // a token pasted into the path
    Get("/graph/me", ana.idToken);
    Post("/social/token", {{"account", "ana"}, {"password", "wrong-password"}});
    Post("/auth/signin", {{"accessToken", ana.idToken}});
    Post("/admin/accounts", {{"account", "x"}}, ana.idToken);
    server::TokenSigner stranger("a key that is not the server's", "pondjump-backend");
    // The expiry of 2^40 lies far in the future, so the foreign key remains the reason for
    // refusal. The LL suffix is needed because the shift does not fit a 32-bit int.
    const std::string forged = stranger.Sign({std::string(server::kAudienceCloud), ana.auId, ana.socialId, 0, 1LL << 40});
    Get("/db/Users/" + ana.auId, forged);

    const std::vector<std::string> lines = log.Lines();
    // Guards against a capture that recorded nothing, which would let the search below pass
    // without checking a line.
    ASSERT_GT(lines.size(), 10u);
    std::vector<std::string> secrets = {SigningKey(options_.dataDir), server_->operatorToken(), ana.password, bob.password};
    for (const std::string& token : {ana.socialToken, ana.idToken, bob.socialToken, bob.idToken, forged}) {
        secrets.push_back(token);
        // For "h.p.s" this adds "s", which catches a log line that drops or shortens the front of
        // a token but still prints its signature.
        secrets.push_back(token.substr(token.rfind('.') + 1)); // the signature alone
    }
    for (const auto& line : lines) {
        for (const auto& secret : secrets) EXPECT_EQ(line.find(secret), std::string::npos) << line;
    }
}

// StoreName supplies the suffix of each test name. The Postgres half is skipped where its binaries
// are not installed.
INSTANTIATE_TEST_SUITE_P(Stores, AuthTest, testing::Values(StoreKind::Sqlite, StoreKind::Postgres), StoreName);

} // namespace
} // namespace pj::test
