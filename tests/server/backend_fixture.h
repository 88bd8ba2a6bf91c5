// Test fixture: a real backend on a loopback port over a fresh store (SQLite in a temporary
// folder, or a database of the throwaway PostgreSQL cluster), with its log captured, and small
// helpers for what a game client does: accounts, sign-in, reads and writes with a token.
#pragma once

#include <gtest/gtest.h>
#include <httplib.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "server/backend_server.h"
#include "server/server_log.h"
#include "server/store.h"
#include "tests/server/pg_cluster.h"

namespace pj::test {

// Gives each test a private backend: SetUp fills the options for the chosen store, lets the
// subclass adjust them, starts the server and points an HTTP client at it. Requests go through
// thin helpers that attach a token and turn the result into a Reply, and the player helpers build
// on those. NewPlayer creates an account with the operator token and then calls SignIn, which
// trades the password for a social token and that for a cloud token. The server's log is shared by
// the process, so LogCapture redirects it only while it lives.
enum class StoreKind { Sqlite, Postgres };

// GoogleTest appends this to the test name, as in
// Stores/ConfigTest.TheWatcherPicksUpAnEdit/Sqlite, and accepts only letters, digits and
// underscores there.
inline std::string StoreName(const testing::TestParamInfo<StoreKind>& info) {
    return info.param == StoreKind::Sqlite ? "Sqlite" : "Postgres";
}

// Owns the folder from construction to destruction. Do not copy it: the first copy to go would
// delete the folder under the other.
struct TempDir {
    std::string path;
    TempDir() {
        // mkdtemp writes the final name over the six X's, so this has to be a writable array and
        // not a pointer to a literal.
        char tmpl[] = "/tmp/pj-server-test-XXXXXX";
        path = mkdtemp(tmpl);
    }
    ~TempDir() {
        // With an error code remove_all reports failure instead of throwing, and an exception
        // leaving a destructor would end the process.
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

// Status 0 means no HTTP response arrived. When the text is not JSON, body is a discarded value
// and text still holds the raw reply.
struct Reply {
    int status = 0;
    nlohmann::json body;
    std::string text;
    httplib::Headers headers;
};

// socialToken is for /graph and for signing in to the cloud, idToken for the tree under /db.
// SignIn replaces both, along with auId.
struct Player {
    std::string account;
    std::string password;
    std::string socialId;
    std::string socialToken;
    std::string auId;
    std::string idToken;
};

// Collects every log line of the servers in this process.
class LogCapture {
public:
    // The sink keeps a pointer to this object and is global, so use one capture at a time; a
    // second would take over the lines of the first.
    LogCapture() {
        server::ServerLog::SetMinLevel(server::LogLevel::Debug);
        server::ServerLog::SetSink([this](server::LogLevel, std::string_view line) {
            // Server threads may log at the same moment as each other and as a test calling
            // Lines().
            std::lock_guard lock(mutex_);
            lines_.emplace_back(line);
        });
    }
    // Detaches the sink before the members go away, then returns to the Warn level that SetUp
    // chose.
    ~LogCapture() {
        server::ServerLog::SetSink(nullptr);
        server::ServerLog::SetMinLevel(server::LogLevel::Warn);
    }
    // Returns a copy, so the caller can walk the lines while the server goes on logging.
    std::vector<std::string> Lines() {
        std::lock_guard lock(mutex_);
        return lines_;
    }

private:
    std::mutex mutex_;
    std::vector<std::string> lines_;
};

class BackendTest : public testing::TestWithParam<StoreKind> {
protected:
    void SetUp() override {
        server::ServerLog::SetMinLevel(server::LogLevel::Warn); // refusals only: the tests make many
        options_.dataDir = dir_.path + "/data";
        // Port 0 lets the system pick a free port, which is why the client takes its address from
        // BaseUrl() after Start().
        options_.port = 0;
        options_.threads = 16;
        options_.passwordIterations = 1000; // the slow default is for real players
        options_.readTimeoutSec = 1;
        options_.configPollMs = 0; // tests reload the tuning file themselves
        if (GetParam() == StoreKind::Postgres) {
            PgCluster* cluster = PgCluster::Shared();
            // Skipping leaves SetUp at once with server_ and client_ still null. TearDown runs all
            // the same, hence its null check.
            if (!cluster) GTEST_SKIP() << "PostgreSQL binaries not installed";
            options_.database = cluster->NewDatabase();
            ASSERT_FALSE(options_.database.empty());
            options_.store.pgPoolSize = 4;
        }
        // Comes after the defaults and before the server is built, so an override can change any
        // option set above and still take effect.
        Customize(options_);
        server_ = std::make_unique<server::BackendServer>(options_);
        server_->Start();
        client_ = std::make_unique<httplib::Client>(server_->BaseUrl());
        client_->set_read_timeout(10, 0);
    }
    void TearDown() override {
        client_.reset();
        if (server_) server_->Stop();
    }
    virtual void Customize(server::ServerOptions&) {}

    // A failed connection becomes a Reply with status 0, so the caller's status check fails
    // instead of a null result being read.
    static Reply ToReply(const httplib::Result& r) {
        Reply out;
        if (!r) return out;
        out.status = r->status;
        out.text = r->body;
        out.headers = r->headers;
        // The false argument turns off exceptions, because HTML pages and empty 304 bodies pass
        // through here too.
        out.body = nlohmann::json::parse(r->body, nullptr, false);
        return out;
    }
    // An empty token means no Authorization header at all, not an empty bearer.
    static httplib::Headers Auth(const std::string& token) {
        return token.empty() ? httplib::Headers{} : httplib::Headers{{"Authorization", "Bearer " + token}};
    }

    Reply Get(const std::string& path, const std::string& token) { return ToReply(client_->Get(path.c_str(), Auth(token))); }
    // The keys of body are full paths in the tree, and the request goes to the root /db, so one
    // call can write to several places.
    Reply Patch(const nlohmann::json& body, const std::string& token) { return PatchText(body.dump(), token); }
    Reply PatchText(const std::string& body, const std::string& token) {
        return ToReply(client_->Patch("/db", Auth(token), body, "application/json"));
    }
    Reply Put(const std::string& path, const nlohmann::json& value, const std::string& token) {
        return ToReply(client_->Put(path.c_str(), Auth(token), value.dump(), "application/json"));
    }
    Reply Delete(const std::string& path, const std::string& token) {
        return ToReply(client_->Delete(path.c_str(), Auth(token)));
    }
    Reply Post(const std::string& path, const nlohmann::json& body, const std::string& token = {}) {
        return ToReply(client_->Post(path.c_str(), Auth(token), body.dump(), "application/json"));
    }

    // An account made by the operator, signed in to the identity provider and the cloud.
    Player NewPlayer(const std::string& account) {
        Player p;
        p.account = account;
        p.password = "pw-" + account + "-long";
        Reply made = Post("/admin/accounts", {{"account", account}, {"name", "Name of " + account}, {"password", p.password}},
                          server_->operatorToken());
        // EXPECT rather than ASSERT, because ASSERT macros can only be used in functions that
        // return void.
        EXPECT_EQ(made.status, 201) << made.text;
        p.socialId = made.body.value("id", "");
        SignIn(p);
        return p;
    }
    // The order matters: the second request presents the access token that the first one returned.
    void SignIn(Player& p) {
        Reply social = Post("/social/token", {{"account", p.account}, {"password", p.password}});
        EXPECT_EQ(social.status, 200) << social.text;
        p.socialToken = social.body.value("access_token", "");
        Reply cloud = Post("/auth/signin", {{"accessToken", p.socialToken}});
        EXPECT_EQ(cloud.status, 200) << cloud.text;
        p.auId = cloud.body.value("auId", "");
        p.idToken = cloud.body.value("idToken", "");
    }
    void Befriend(const Player& a, const Player& b) {
        // The server takes a list of pairs, hence the double nesting: [["ana","bob"]].
        Reply r = Post("/admin/friends", {{"pairs", nlohmann::json::array({nlohmann::json::array({a.account, b.account})})}},
                       server_->operatorToken());
        EXPECT_EQ(r.status, 200) << r.text;
    }
    // What the game writes for a player: profile, scores, board entries, link and backup.
    void WriteRecord(const Player& p, int total) {
        // A total of 10 writes 9 for the song and 10 for Total, the same numbers in the player's
        // own scores and on the boards. It all goes in one patch under the player's own token.
        const std::string key = "/Users/" + p.auId;
        Reply r = Patch({{key + "/name", "Name of " + p.account},
                         {key + "/fbId", p.socialId},
                         {key + "/score", {{"ode_to_joy", total - 1}, {"Total", total}}},
                         {key + "/gameData", R"({"diamonds":"120","selected_ball":"3"})"},
                         {key + "/lang", "en"},
                         {key + "/lastDate", "2024-03-05 03:04:05"},
                         {key + "/version", "1.0"},
                         {"/LeaderBoards/ode_to_joy/" + p.auId, total - 1},
                         {"/LeaderBoards/Total/" + p.auId, total},
                         {"/Links/" + p.socialId, p.auId}},
                        p.idToken);
        // A failure here only returns from this helper; the calling test carries on.
        ASSERT_EQ(r.status, 200) << r.text;
    }
    // The whole tree as the operator sees it.
    nlohmann::json Tree() {
        nlohmann::json out;
        // Three separate requests, so call it when no writes are under way if the parts must agree
        // with each other.
        for (const char* root : {"Users", "LeaderBoards", "Links"})
            out[root] = Get(std::string("/db/") + root, server_->operatorToken()).body;
        return out;
    }

    // Declared first and therefore destroyed last, so the folder outlives the server that keeps
    // its data there.
    TempDir dir_;
    server::ServerOptions options_;
    std::unique_ptr<server::BackendServer> server_;
    std::unique_ptr<httplib::Client> client_;
};

} // namespace pj::test
