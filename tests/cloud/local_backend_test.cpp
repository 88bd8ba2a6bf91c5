// The boot's backend helper: the in-process backend under the data folder on a free loopback
// port, reached by the clients and stopped cleanly; a named backend used as it is; and the
// errors that leave nothing running.
#include "services/cloud/auth_client.h"
#include "services/cloud/identity_client.h"
#include "services/cloud/local_backend.h"
#include "services/cloud/remote_config_client.h"
#include "tests/cloud/cloud_fixture.h"

#include "server/embedded_backend.h"

#include <gtest/gtest.h>

#include <optional>

namespace pj {
namespace {

using test::PumpUntil;

struct DataFolder {
    test::TempDir dir;
    std::string previous = FileSystem::PersistentDataPath();
    DataFolder() { EXPECT_TRUE(FileSystem::SetPersistentDataPath(dir.path)); }
    ~DataFolder() { FileSystem::SetPersistentDataPath(previous); }
};

CloudStatus FetchConfig(const CloudSettings& settings, RemoteConfigClient::Values* values = nullptr) {
    RemoteConfigClient config(settings);
    config.Fetch();
    EXPECT_TRUE(PumpUntil([&] { return !config.fetching(); }));
    if (values) *values = config.values();
    return config.lastStatus();
}

TEST(LocalBackendTest, InProcessBackendServesTheClientsAndStopsCleanly) {
    DataFolder data;
    LocalBackend backend;
    std::string error;
    ASSERT_TRUE(backend.Start({}, error)) << error;
    ASSERT_TRUE(backend.inProcess());
    const CloudSettings settings = backend.clientSettings();
    EXPECT_TRUE(settings.baseUrl.starts_with("http://127.0.0.1:")) << settings.baseUrl;
    EXPECT_EQ(settings.graphBase, settings.baseUrl + "/graph/");
    EXPECT_TRUE(FileSystem::DirectoryExists(data.dir.path + "/backend"));

    RemoteConfigClient::Values values;
    ASSERT_TRUE(FetchConfig(settings, &values).ok());
    EXPECT_EQ(values["BallSpeed"], "4.5"); // the shipped tuning document

    // The device's own account signs in end to end.
    ASSERT_EQ(backend.embedded()->AddAccount({"player", "Player", "player-password", ""}).status, 0);
    IdentityClient identity(settings);
    std::optional<IdentityClient::GrantResult> grant;
    identity.GrantToken("player", "player-password", [&](const auto& r) { grant = r; });
    ASSERT_TRUE(PumpUntil([&] { return grant.has_value(); }, 30));
    ASSERT_TRUE(grant->status.ok()) << grant->status.message;
    AuthClient auth(settings);
    std::optional<AuthClient::SignInResult> signin;
    auth.SignIn(grant->accessToken, 0, [&](const auto& r) { signin = r; });
    ASSERT_TRUE(PumpUntil([&] { return signin.has_value(); }));
    EXPECT_TRUE(signin->status.ok()) << signin->status.message;

    backend.Stop();
    EXPECT_FALSE(backend.running());
    EXPECT_TRUE(FetchConfig(settings).IsRefused());
    // Started again on the same folder, the account is still there.
    ASSERT_TRUE(backend.Start({}, error)) << error;
    std::optional<IdentityClient::GrantResult> again;
    IdentityClient identity2(backend.clientSettings());
    identity2.GrantToken("player", "player-password", [&](const auto& r) { again = r; });
    ASSERT_TRUE(PumpUntil([&] { return again.has_value(); }, 30));
    EXPECT_TRUE(again->status.ok()) << again->status.message;
}

TEST(LocalBackendTest, ANamedBackendIsUsedAndNothingIsStarted) {
    DataFolder data;
    LocalBackend running;
    std::string error;
    ASSERT_TRUE(running.Start({}, error)) << error;

    LocalBackend named;
    LocalBackend::Settings s;
    s.backendUrl = running.clientSettings().baseUrl + "/";
    s.folder = "other-backend";
    ASSERT_TRUE(named.Start(s, error)) << error;
    EXPECT_FALSE(named.inProcess());
    EXPECT_EQ(named.embedded(), nullptr);
    EXPECT_EQ(named.clientSettings().baseUrl, running.clientSettings().baseUrl);
    EXPECT_FALSE(FileSystem::DirectoryExists(data.dir.path + "/other-backend"));
    CloudSettings quick = named.clientSettings();
    quick.keepAlive = false; // so `running` stops at once at the end
    EXPECT_TRUE(FetchConfig(quick).ok());

    s.backendUrl = "http://user:secret@127.0.0.1:1";
    EXPECT_FALSE(named.Start(s, error));
    EXPECT_FALSE(named.running());
    EXPECT_NE(error.find("user name"), std::string::npos) << error;
}

TEST(LocalBackendTest, AFolderThatCannotHoldTheStoreIsAClearError) {
    DataFolder data;
    ASSERT_TRUE(FileSystem::WriteAllText(data.dir.path + "/backend", "a file where the folder goes"));
    LocalBackend backend;
    std::string error;
    EXPECT_FALSE(backend.Start({}, error));
    EXPECT_FALSE(backend.running());
    EXPECT_FALSE(error.empty());
    LocalBackend::Settings outside;
    outside.folder = "../escape";
    EXPECT_FALSE(backend.Start(outside, error));
    EXPECT_NE(error.find("backend folder refused"), std::string::npos) << error;
}

} // namespace
} // namespace pj
