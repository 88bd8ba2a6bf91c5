// Running a backend: in-process on a free loopback port, secrets generated once into 0600 files
// and reused after a restart (tokens stay valid), none given on the command line, and HTTPS
// with a certificate the client verifies.
#include <sys/stat.h>

#include <fstream>

#include "server/accounts.h"
#include "server/embedded_backend.h"
#include "server/server_options.h"
#include "tests/engine_services/loopback_server.h"
#include "tests/server/backend_fixture.h"

namespace pj::test {
namespace {

using nlohmann::json;

// Starts backends in temporary folders and checks what they leave on disk, what they answer over
// HTTP and what their errors say. The restart test hands one Settings object to both Start calls,
// because the second must find the files the first created. The option test feeds one
// ServerOptions through a series of refused and accepted calls, so values kept from a refused call
// would show up later. FileMode returns the permission bits, or -1 when stat fails, which matches
// no expected mode.
int FileMode(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 0777) : -1;
}

TEST(EmbeddedBackendTest, StartsOnLoopbackAndKeepsItsSecretsAcrossRestarts) {
    TempDir dir;
    server::EmbeddedBackend backend;
    server::EmbeddedBackend::Settings settings;
    settings.dataDir = dir.path + "/backend";
    settings.passwordIterations = 1000;
    settings.seedFile = dir.path + "/seed.json";
    // The temporary stream is destroyed at the end of this statement, so the seed is flushed and
    // closed before Start reads it.
    std::ofstream(settings.seedFile) << R"({"accounts":[{"account":"ana","name":"Ana","password":"ana-password"},
        {"account":"bob","name":"Bob","password":"bob-password"}],"friends":[["ana","bob"]]})";
    std::string error;
    ASSERT_TRUE(backend.Start(settings, error)) << error;
    ASSERT_TRUE(backend.BaseUrl().starts_with("http://127.0.0.1:"));
    EXPECT_EQ(backend.GraphBase(), backend.BaseUrl() + "/graph/");
    EXPECT_GT(backend.port(), 0);
    for (const char* secret : {"/signing.key", "/operator.token"}) EXPECT_EQ(FileMode(settings.dataDir + secret), 0600) << secret;
    EXPECT_EQ(FileMode(settings.dataDir), 0700);

    httplib::Client client(backend.BaseUrl());
    auto grant = client.Post("/social/token", R"({"account":"ana","password":"ana-password"})", "application/json");
    ASSERT_EQ(grant->status, 200);
    const std::string token = json::parse(grant->body)["access_token"];
    const httplib::Headers auth = {{"Authorization", "Bearer " + token}};
    // The seed gives Ana one friend, so Bob must be at index 0.
    EXPECT_EQ(json::parse(client.Get("/graph/me/friends", auth)->body)["data"][0]["name"], "Bob");
    // The game makes the account of the player on this device itself.
    const auto made = backend.AddAccount({"cai", "Cai", "cai-password", ""});
    ASSERT_EQ(made.status, 0) << made.error;
    EXPECT_TRUE(backend.AddFriends("cai", "ana", error)) << error;
    // Ana's list grows from one to two with a token issued before Cai existed: friendships are
    // looked up per request and are not fixed in the token.
    EXPECT_EQ(json::parse(client.Get("/graph/me/friends", auth)->body)["data"].size(), 2u);
    EXPECT_EQ(backend.AddAccount({"cai", "Cai", "cai-password", ""}).status, 409);
    // Read before Stop so the key of the first run can be compared with the file after the second
    // Start.
    const std::string key = [&] {
        std::ifstream in(settings.dataDir + "/signing.key");
        std::string k;
        std::getline(in, k);
        return k;
    }();

    backend.Stop();
    EXPECT_FALSE(backend.running());
    ASSERT_TRUE(backend.Start(settings, error)) << error; // the seed again changes nothing
    // BaseUrl is read again because the restarted server may be listening on another port.
    httplib::Client again(backend.BaseUrl());
    // The token dates from before Stop, so it passes only if the restarted server still accepts
    // what the old one signed.
    EXPECT_EQ(again.Get("/graph/me", auth)->status, 200);
    const std::string keyAfter = [&] {
        std::ifstream in(settings.dataDir + "/signing.key");
        std::string k;
        std::getline(in, k);
        return k;
    }();
    EXPECT_EQ(keyAfter, key);
}

TEST(EmbeddedBackendTest, TheShippedDemoSeedLoadsCleanly) {
    TempDir dir;
    auto store = server::OpenStore("", dir.path, {});
    std::ifstream in(std::string(PONDJUMP_SOURCE_DIR) + "/server/demo_seed.json");
    // With exceptions turned off, a syntax error yields a discarded value, which the next
    // assertion reports as a test failure instead of a throw.
    const auto seed = json::parse(in, nullptr, false);
    ASSERT_FALSE(seed.is_discarded());
    EXPECT_EQ(server::ApplySeed(*store, seed, 1000), 0);
    EXPECT_TRUE(store->AreFriends("100000000000001", "100000000000002"));
    EXPECT_EQ(server::ApplySeed(*store, seed, 1000), 0); // again: nothing changes, nothing fails
}

TEST(EmbeddedBackendTest, ABadDataFolderIsAClearError) {
    TempDir dir;
    // A regular file sits where a parent directory is needed, so the folder below it cannot be
    // created, whatever rights the test runs with.
    std::ofstream(dir.path + "/file") << "x";
    server::EmbeddedBackend backend;
    server::EmbeddedBackend::Settings settings;
    settings.dataDir = dir.path + "/file/backend";
    std::string error;
    EXPECT_FALSE(backend.Start(settings, error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(backend.running());
    // A database file that is not one.
    settings.dataDir = dir.path + "/damaged";
    std::filesystem::create_directories(settings.dataDir);
    // 4,096 bytes of x fill a file of plausible size but lack the SQLite header. The folder itself
    // is fine here, so the failure has to come from opening the database.
    std::ofstream(settings.dataDir + "/pondjump.db") << std::string(4096, 'x');
    // Cleared so that the search for "database" cannot match text left by the first failure.
    error.clear();
    EXPECT_FALSE(backend.Start(settings, error));
    EXPECT_NE(error.find("database"), std::string::npos) << error;
}

TEST(ServerOptionsTest, SecretsNeverComeFromTheCommandLine) {
    server::ServerOptions o;
    std::vector<std::string> rest;
    std::string error;
    EXPECT_FALSE(server::ParseSwitches({"--operator-token", "abcdefghijklmnopqrstuvwxyz"}, o, rest, error));
    // Searching for the first 16 letters rather than the whole value also catches an error that
    // quotes a shortened token.
    EXPECT_EQ(error.find("abcdefghijklmnop"), std::string::npos);
    EXPECT_TRUE(o.operatorToken.empty());
    // Port 99999 is above the 65535 maximum. The connection string comes first, so the error is
    // produced while its password is already among the arguments.
    EXPECT_FALSE(server::ParseSwitches({"--db", "postgresql://u:hunter2@h/db", "--port", "99999"}, o, rest, error));
    EXPECT_EQ(error.find("hunter2"), std::string::npos);
    // A secret from the environment must be long enough, and its value never shows in the error.
    setenv("PJ_SERVER_SIGNING_KEY", "short-key", 1);
    // Nine characters are refused here and 25 are accepted below, so the minimum length lies
    // between the two.
    EXPECT_FALSE(server::ApplyEnvironment(o, error));
    EXPECT_EQ(error.find("short-key"), std::string::npos);
    EXPECT_TRUE(o.signingKey.empty());
    setenv("PJ_SERVER_SIGNING_KEY", "a-signing-key-long-enough", 1);
    EXPECT_TRUE(server::ApplyEnvironment(o, error)) << error;
    EXPECT_EQ(o.signingKey, "a-signing-key-long-enough");
    // The environment belongs to the whole process; left set, the key would reach any later test
    // that reads it.
    unsetenv("PJ_SERVER_SIGNING_KEY");
    ASSERT_TRUE(server::ParseSwitches({"--port=0", "--threads", "8", "extra"}, o, rest, error)) << error;
    EXPECT_EQ(o.port, 0);
    EXPECT_EQ(o.threads, 8u);
    // The vector is shared with the refused calls above, so equality also shows that nothing from
    // them remains.
    EXPECT_EQ(rest, std::vector<std::string>{"extra"});
}

TEST(TlsTest, HttpsWithAVerifiedCertificate) {
    TempDir dir;
    const std::string cert = dir.path + "/cert.pem", key = dir.path + "/key.pem";
    ASSERT_TRUE(MakeSelfSignedCert(cert, key));
    server::ServerOptions o;
    o.dataDir = dir.path + "/data";
    o.port = 0;
    o.threads = 4;
    o.passwordIterations = 1000;
    o.configPollMs = 0;
    o.tlsCert = cert;
    o.tlsKey = key;
    server::BackendServer server(o);
    server.Start();
    ASSERT_TRUE(server.BaseUrl().starts_with("https://127.0.0.1:"));
    httplib::Client verified(server.BaseUrl());
    // A self-signed certificate is its own issuer, so giving it as the CA file is what lets
    // verification succeed.
    verified.set_ca_cert_path(cert.c_str());
    verified.enable_server_certificate_verification(true);
    auto r = verified.Get("/health");
    ASSERT_TRUE(r) << httplib::to_string(r.error());
    EXPECT_EQ(r->status, 200);
    // A client trusting another certificate refuses this one.
    const std::string otherCert = dir.path + "/other.pem", otherKey = dir.path + "/other-key.pem";
    ASSERT_TRUE(MakeSelfSignedCert(otherCert, otherKey));
    httplib::Client strict(server.BaseUrl());
    strict.set_ca_cert_path(otherCert.c_str());
    strict.enable_server_certificate_verification(true);
    // The handshake fails before any HTTP exchange, so the result is empty and there is no status
    // to compare.
    EXPECT_FALSE(strict.Get("/health"));
    server.Stop();

    o.tlsKey = dir.path + "/missing.pem";
    server::BackendServer broken(o);
    // The constructor accepts the missing key path; the failure surfaces in Start.
    EXPECT_THROW(broken.Start(), std::runtime_error);
}

} // namespace
} // namespace pj::test
