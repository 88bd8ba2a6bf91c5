// The cloud clients against a real backend on loopback: token grant and cloud sign-in, the
// record's writes and reads back, boards, the rules' refusals surfacing as errors, friends
// and pictures, the tuning document's conditional fetches, TLS with a self-signed
// certificate, and no token in any log line.
#include "services/cloud/auth_client.h"
#include "services/cloud/cloud_database.h"
#include "services/cloud/cloud_log.h"
#include "services/cloud/identity_client.h"
#include "services/cloud/picture_cache.h"
#include "services/cloud/remote_config_client.h"
#include "tests/cloud/cloud_fixture.h"
#include "tests/engine_services/loopback_server.h"

#include "engine/log.h"

#include <gtest/gtest.h>

#include <optional>

namespace pj {
namespace {

using nlohmann::json;
using test::PumpIdle;
using test::PumpUntil;
using test::TestBackend;

// One signed-in player: social token, session, and a database client holding its ID token.
struct Player {
    std::string socialToken;
    CloudSession session;
    std::unique_ptr<CloudDatabase> db;
    std::unique_ptr<AuthClient> auth; // after db: it lets go of the database first
};

Player SignIn(const TestBackend& backend, const std::string& account) {
    Player p;
    IdentityClient identity(backend.Settings());
    std::optional<IdentityClient::GrantResult> grant;
    identity.GrantToken(account, TestBackend::PasswordOf(account), [&](const auto& r) { grant = r; });
    EXPECT_TRUE(PumpUntil([&] { return grant.has_value(); }));
    if (!grant || !grant->status.ok()) {
        ADD_FAILURE() << "grant failed: " << (grant ? grant->status.message : "no answer");
        return p;
    }
    p.socialToken = grant->accessToken;
    p.auth = std::make_unique<AuthClient>(backend.Settings());
    p.db = std::make_unique<CloudDatabase>(backend.Settings());
    p.auth->Attach(*p.db);
    std::optional<AuthClient::SignInResult> signin;
    p.auth->SignIn(p.socialToken, 0, [&](const auto& r) { signin = r; });
    EXPECT_TRUE(PumpUntil([&] { return signin.has_value(); }));
    if (signin && signin->status.ok()) p.session = signin->session;
    else ADD_FAILURE() << "sign-in failed: " << (signin ? signin->status.message : "no answer");
    return p;
}

CloudDatabase::WriteResult UpdateNow(CloudDatabase& db, CloudDatabase::Paths paths) {
    std::optional<CloudDatabase::WriteResult> result;
    db.Update(std::move(paths), [&](const auto& r) { result = r; });
    EXPECT_TRUE(PumpUntil([&] { return result.has_value(); }));
    return result.value_or(CloudDatabase::WriteResult{});
}

CloudDatabase::ReadResult ReadNow(CloudDatabase& db, const std::string& path) {
    std::optional<CloudDatabase::ReadResult> result;
    db.Read(path, [&](const auto& r) { result = r; });
    EXPECT_TRUE(PumpUntil([&] { return result.has_value(); }));
    return result.value_or(CloudDatabase::ReadResult{});
}

// The writes a first login makes for a player: profile, link, score map and board entries.
CloudDatabase::Paths ProfilePaths(const Player& p, int song, int total) {
    const std::string key = "/Users/" + p.session.auId;
    return {{key + "/name", p.session.displayName},           {key + "/fbId", p.session.socialId},
            {"/Links/" + p.session.socialId, p.session.auId}, {"/LeaderBoards/My Song/" + p.session.auId, song},
            {"/LeaderBoards/Total/" + p.session.auId, total}, {key + "/score", {{"My Song", song}, {"Total", total}}},
            {key + "/gameData", R"({"diamonds":"35"})"},      {key + "/lastDate", "2026-01-02 03:04:05"}};
}

class CloudBackendTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { backend = new TestBackend(); }
    static void TearDownTestSuite() {
        delete backend;
        backend = nullptr;
    }
    static TestBackend* backend;
};
TestBackend* CloudBackendTest::backend = nullptr;

TEST_F(CloudBackendTest, SignInGivesAStableCloudIdentity) {
    Player first = SignIn(*backend, "ana");
    ASSERT_TRUE(first.auth && first.auth->SignedIn());
    EXPECT_EQ(first.session.socialId, backend->anaId);
    EXPECT_EQ(first.session.displayName, "Ana");
    EXPECT_EQ(first.session.auId.size(), 28u);
    EXPECT_GT(first.session.expiresAt, 3000);
    EXPECT_TRUE(first.db->HasIdToken());
    // A second device signing into the same account gets the same record key.
    Player second = SignIn(*backend, "ana");
    EXPECT_EQ(second.session.auId, first.session.auId);

    IdentityClient identity(backend->Settings());
    std::optional<IdentityClient::GrantResult> wrong;
    identity.GrantToken("ana", "not-her-password", [&](const auto& r) { wrong = r; });
    ASSERT_TRUE(PumpUntil([&] { return wrong.has_value(); }));
    EXPECT_EQ(wrong->status.code, CloudError::Unauthorized);
    EXPECT_TRUE(wrong->accessToken.empty());

    std::optional<IdentityClient::MeResult> me;
    identity.Me(first.socialToken, [&](const auto& r) { me = r; });
    ASSERT_TRUE(PumpUntil([&] { return me.has_value(); }));
    ASSERT_TRUE(me->status.ok()) << me->status.message;
    EXPECT_EQ(me->id, backend->anaId);
    EXPECT_EQ(me->name, "Ana");
}

TEST_F(CloudBackendTest, RecordWritesReadBackAsTextAndBoardsRankThem) {
    Player ana = SignIn(*backend, "ana");
    Player bob = SignIn(*backend, "bob");
    std::vector<CloudDatabase::WriteResult> reported;
    ana.db->OnWriteDone.AddListener([&](const auto& r) { reported.push_back(r); });

    const auto written = UpdateNow(*ana.db, ProfilePaths(ana, 1200, 3400));
    ASSERT_TRUE(written.status.ok()) << written.status.message;
    EXPECT_EQ(written.written, 8);
    ASSERT_EQ(reported.size(), 1u);
    ASSERT_TRUE(UpdateNow(*bob.db, ProfilePaths(bob, 900, 5000)).status.ok());

    const auto own = ReadNow(*ana.db, "Users/" + ana.session.auId);
    ASSERT_TRUE(own.status.ok()) << own.status.message;
    ASSERT_TRUE(own.snapshot.Exists());
    EXPECT_EQ(own.snapshot.Key(), ana.session.auId);
    ASSERT_NE(own.snapshot.Child("score/My Song"), nullptr);
    EXPECT_EQ(own.snapshot.Child("score/My Song")->Text(), "1200");
    EXPECT_EQ(own.snapshot.Child("score/Total")->Int32(), 3400);
    EXPECT_EQ(own.snapshot.Child("gameData")->Text(), R"({"diamonds":"35"})");
    EXPECT_EQ(own.snapshot.Child("lastDate")->Text(), "2026-01-02 03:04:05");

    // A friend's record comes back without its backup.
    const auto friendView = ReadNow(*bob.db, "Users/" + ana.session.auId);
    ASSERT_TRUE(friendView.status.ok()) << friendView.status.message;
    EXPECT_NE(friendView.snapshot.Child("score"), nullptr);
    EXPECT_EQ(friendView.snapshot.Child("gameData"), nullptr);

    const auto link = ReadNow(*bob.db, "Links/" + ana.session.socialId);
    EXPECT_EQ(link.snapshot.Text(), ana.session.auId);

    // A record that is not there reads as no value, not as an error.
    const auto none = ReadNow(*ana.db, "Users/" + ana.session.auId + "/createdDate");
    EXPECT_TRUE(none.status.ok());
    EXPECT_FALSE(none.snapshot.Exists());

    std::optional<CloudDatabase::TopResult> top;
    ana.db->Top("Total", 10, [&](const auto& r) { top = r; });
    ASSERT_TRUE(PumpUntil([&] { return top.has_value(); }));
    ASSERT_TRUE(top->status.ok()) << top->status.message;
    ASSERT_GE(top->entries.size(), 2u);
    EXPECT_EQ(top->entries[0].auId, bob.session.auId);
    EXPECT_EQ(top->entries[0].score, 5000);
    EXPECT_EQ(top->entries[1].score, 3400);

    // Put and Delete are one-path updates.
    std::optional<CloudDatabase::WriteResult> put, del;
    ana.db->Put("Users/" + ana.session.auId + "/lang", "fr", [&](const auto& r) { put = r; });
    ASSERT_TRUE(PumpUntil([&] { return put.has_value(); }));
    EXPECT_TRUE(put->status.ok()) << put->status.message;
    EXPECT_EQ(ReadNow(*ana.db, "Users/" + ana.session.auId + "/lang").snapshot.Text(), "fr");
    ana.db->Delete("Users/" + ana.session.auId + "/lang", [&](const auto& r) { del = r; });
    ASSERT_TRUE(PumpUntil([&] { return del.has_value(); }));
    EXPECT_TRUE(del->status.ok()) << del->status.message;
    EXPECT_FALSE(ReadNow(*ana.db, "Users/" + ana.session.auId + "/lang").snapshot.Exists());
}

TEST_F(CloudBackendTest, RefusalsOfTheRulesAreErrorsAndChangeNothing) {
    Player ana = SignIn(*backend, "ana");
    Player bob = SignIn(*backend, "bob");
    Player eve = SignIn(*backend, "eve");
    ASSERT_TRUE(UpdateNow(*ana.db, ProfilePaths(ana, 1200, 3400)).status.ok());
    const std::string anaKey = "/Users/" + ana.session.auId;

    struct Attempt {
        const char* what;
        CloudDatabase* db;
        CloudDatabase::Paths paths;
        CloudError expect;
    };
    const Attempt writes[] = {
        {"bob renames ana", bob.db.get(), {{anaKey + "/name", "Bob was here"}}, CloudError::Forbidden},
        {"bob lowers ana's board entry", bob.db.get(), {{"/LeaderBoards/Total/" + ana.session.auId, 1}}, CloudError::Forbidden},
        {"eve takes ana's link", eve.db.get(), {{"/Links/" + ana.session.socialId, eve.session.auId}}, CloudError::Forbidden},
        {"eve deletes ana's record", eve.db.get(), {{anaKey, nullptr}}, CloudError::Forbidden},
        {"a score as text", ana.db.get(), {{anaKey + "/score/Total", "12"}}, CloudError::BadRequest},
        {"a score out of range",
         ana.db.get(),
         {{"/LeaderBoards/Total/" + ana.session.auId, 2147483648LL}},
         CloudError::BadRequest},
    };
    for (const Attempt& a : writes) {
        const auto r = UpdateNow(*a.db, a.paths);
        EXPECT_EQ(r.status.code, a.expect) << a.what << ": " << r.status.message;
        EXPECT_FALSE(r.status.Retryable()) << a.what;
    }
    const auto after = ReadNow(*ana.db, anaKey);
    EXPECT_EQ(after.snapshot.Child("name")->Text(), "Ana");
    EXPECT_EQ(after.snapshot.Child("score/Total")->Int32(), 3400);

    // Reads the rules refuse: a friend's backup, a stranger's record, the whole tree.
    EXPECT_EQ(ReadNow(*bob.db, anaKey + "/gameData").status.code, CloudError::Forbidden);
    EXPECT_EQ(ReadNow(*eve.db, anaKey).status.code, CloudError::Forbidden);
    EXPECT_EQ(ReadNow(*ana.db, "Users").status.code, CloudError::Forbidden);

    // A forged token is refused by the server and asks for a new sign-in.
    CloudDatabase forged(backend->Settings());
    int refusals = 0;
    forged.OnTokenRefused.AddListener([&] { ++refusals; });
    forged.SetIdToken("eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiJ4In0.c2lnbmF0dXJl");
    EXPECT_EQ(ReadNow(forged, anaKey).status.code, CloudError::Unauthorized);
    EXPECT_EQ(refusals, 1);
    // Without a token nothing is sent at all.
    CloudDatabase anonymous(backend->Settings());
    EXPECT_EQ(ReadNow(anonymous, anaKey).status.code, CloudError::Unauthorized);
    EXPECT_EQ(UpdateNow(anonymous, {{anaKey + "/name", "x"}}).status.code, CloudError::Unauthorized);
}

TEST_F(CloudBackendTest, PathsTheTreeCannotHoldAreRefusedBeforeSending) {
    Player ana = SignIn(*backend, "ana");
    const char* bad[] = {"Users/../Links", "Users/./x", "Users//x", "Users/a#b", "Users/a$b", "Users/a[0]", "Users/\x01x"};
    for (const char* path : bad) {
        EXPECT_EQ(ReadNow(*ana.db, path).status.code, CloudError::BadRequest) << path;
        EXPECT_EQ(UpdateNow(*ana.db, {{path, 1}}).status.code, CloudError::BadRequest) << path;
    }
    // Keys with spaces, percent signs and non-ASCII letters travel encoded and come back whole.
    const std::string board = "Ünïcode 100% ?&=+ song";
    ASSERT_TRUE(UpdateNow(*ana.db, {{"/LeaderBoards/" + board + "/" + ana.session.auId, 77}}).status.ok());
    std::optional<CloudDatabase::TopResult> top;
    ana.db->Top(board, 1, [&](const auto& r) { top = r; });
    ASSERT_TRUE(PumpUntil([&] { return top.has_value(); }));
    ASSERT_EQ(top->entries.size(), 1u) << top->status.message;
    EXPECT_EQ(top->entries[0].score, 77);
}

TEST_F(CloudBackendTest, FriendsComeWholeOrPagedAndPicturesAreCached) {
    Player ana = SignIn(*backend, "ana");
    IdentityClient identity(backend->Settings());
    for (int pageSize : {0, 1}) {
        std::optional<IdentityClient::FriendsResult> friends;
        identity.Friends(
            ana.socialToken, [&](const auto& r) { friends = r; }, pageSize);
        ASSERT_TRUE(PumpUntil([&] { return friends.has_value(); }));
        ASSERT_TRUE(friends->status.ok()) << friends->status.message;
        ASSERT_EQ(friends->friends.size(), 1u) << "page size " << pageSize;
        EXPECT_EQ(friends->friends[0].id, backend->bobId);
        EXPECT_EQ(friends->friends[0].name, "Bob");
    }

    test::TempDir data;
    const std::string previous = FileSystem::PersistentDataPath();
    ASSERT_TRUE(FileSystem::SetPersistentDataPath(data.path));
    struct Restore {
        std::string path;
        ~Restore() { FileSystem::SetPersistentDataPath(path); }
    } restore{previous};
    PictureCache cache;
    const std::string url = backend->Settings().graphBase + backend->bobId + "/picture?type=normal";
    std::optional<IdentityClient::PictureResult> picture;
    cache.Fetch(identity, url, [&](const auto& r) { picture = r; });
    ASSERT_TRUE(PumpUntil([&] { return picture.has_value(); }));
    ASSERT_TRUE(picture->status.ok()) << picture->status.message;
    ASSERT_TRUE(LooksLikePicture(picture->bytes));
    // Stored under a hash of the address, and answered from the file with the server gone.
    const std::string file = cache.FileNameFor(url);
    EXPECT_EQ(file.find(backend->bobId), std::string::npos);
    EXPECT_TRUE(FileSystem::DataFileExists(file));
    IdentityClient offline(CloudSettings{.baseUrl = "http://127.0.0.1:9", .graphBase = "http://127.0.0.1:9/graph/"});
    std::optional<IdentityClient::PictureResult> cached;
    cache.Fetch(offline, url, [&](const auto& r) { cached = r; });
    ASSERT_TRUE(PumpUntil([&] { return cached.has_value(); }));
    EXPECT_TRUE(cached->status.ok());
    EXPECT_EQ(cached->bytes, picture->bytes);

    std::optional<IdentityClient::PictureResult> unknown, local;
    identity.Picture(backend->Settings().graphBase + "000000000000000/picture", [&](const auto& r) { unknown = r; });
    identity.Picture("file:///etc/passwd", [&](const auto& r) { local = r; });
    ASSERT_TRUE(PumpUntil([&] { return unknown.has_value() && local.has_value(); }));
    EXPECT_EQ(unknown->status.code, CloudError::NotFound);
    EXPECT_EQ(local->status.code, CloudError::BadRequest);
    EXPECT_TRUE(local->bytes.empty());
}

TEST_F(CloudBackendTest, TuningDocumentRaisesOneEventPerChangeAndNoneFor304) {
    backend->WriteConfig(R"({"BallSpeed": "4.5", "PriceBall": 20})");
    RemoteConfigClient config(backend->Settings(), 60);
    int updates = 0;
    config.OnUpdate.AddListener([&](const auto&) { ++updates; });

    config.Step(0); // the first fetch, at start
    ASSERT_TRUE(PumpUntil([&] { return !config.fetching(); }));
    EXPECT_EQ(updates, 1);
    EXPECT_FALSE(config.etag().empty());
    EXPECT_FLOAT_EQ(config.GetFloat("BallSpeed", 0), 4.5f);
    EXPECT_EQ(config.GetInt("PriceBall", 0), 20);
    EXPECT_EQ(config.GetInt("Missing", 7), 7);
    EXPECT_EQ(config.GetInt("BallSpeed", 7), 7); // not an integer: the fallback

    config.Step(30); // before the timer: nothing sent
    EXPECT_FALSE(config.fetching());
    config.Step(61);
    ASSERT_TRUE(config.fetching());
    ASSERT_TRUE(PumpUntil([&] { return !config.fetching(); }));
    EXPECT_EQ(config.lastStatus().httpStatus, 304);
    EXPECT_TRUE(config.lastStatus().ok()) << config.lastStatus().message;
    EXPECT_EQ(updates, 1);

    backend->WriteConfig(R"({"BallSpeed": "5.25", "PriceBall": 20})");
    config.Step(130);
    ASSERT_TRUE(PumpUntil([&] { return !config.fetching(); }));
    EXPECT_EQ(updates, 2);
    EXPECT_EQ(config.GetString("BallSpeed", ""), "5.25");
}

TEST_F(CloudBackendTest, ASessionIsRenewedBeforeItsTokenExpires) {
    Player ana = SignIn(*backend, "ana");
    ASSERT_TRUE(ana.auth->SignedIn());
    int sessions = 0;
    ana.auth->OnSession.AddListener([&](const auto&) { ++sessions; });
    const double expiry = ana.session.expiresAt;
    ana.auth->Step(expiry - ana.auth->RefreshMargin() - 1);
    PumpIdle();
    EXPECT_EQ(sessions, 0);
    ana.auth->Step(expiry - ana.auth->RefreshMargin() + 1);
    PumpIdle();
    EXPECT_EQ(sessions, 1);
    EXPECT_GT(ana.auth->session().expiresAt, expiry);
    EXPECT_EQ(ana.auth->session().auId, ana.session.auId);
    // A 401 on a read asks for a new sign-in at the next step, whatever the clock says.
    ana.db->SetIdToken("eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiJ4In0.c2lnbmF0dXJl");
    EXPECT_EQ(ReadNow(*ana.db, "Users/" + ana.session.auId).status.code, CloudError::Unauthorized);
    ana.auth->Step(0);
    PumpIdle();
    EXPECT_EQ(sessions, 2);
    EXPECT_TRUE(ReadNow(*ana.db, "Users/" + ana.session.auId).status.ok());
}

TEST(CloudLogTest, NoTokenOrPasswordReachesTheLog) {
    TestBackend backend;
    LogCapture capture;
    Player ana = SignIn(backend, "ana");
    Player bob = SignIn(backend, "bob");
    // Every path that writes a log line: refused writes, failed grants, failed reads.
    UpdateNow(*bob.db, {{"/Users/" + ana.session.auId + "/name", "x"}});
    UpdateNow(*ana.db, {{"/Users/" + ana.session.auId + "/score/Total", "12"}});
    IdentityClient identity(backend.Settings());
    identity.GrantToken("ana", "a-wrong-password", {});
    identity.Friends(ana.socialToken, {});
    PumpIdle();
    cloud::LogWarn("echo of a token: " + ana.session.idToken + " and " + ana.socialToken);
    backend.server->Stop();
    ReadNow(*ana.db, "Users/" + ana.session.auId);
    ana.auth->Step(1e9);
    PumpIdle();
    ASSERT_FALSE(capture.Lines().empty());
    std::vector<std::string> lines = TestBackend::ServerLines();
    ASSERT_FALSE(lines.empty());
    for (const auto& line : capture.Lines()) lines.push_back(line.text);
    for (const auto& line : lines) {
        for (const std::string& secret : {ana.session.idToken, bob.session.idToken, ana.socialToken, bob.socialToken,
                                          TestBackend::PasswordOf("ana"), std::string("a-wrong-password")})
            EXPECT_EQ(line.find(secret), std::string::npos) << line;
    }
    EXPECT_TRUE(capture.Contains("[token]"));
}

TEST(CloudTlsTest, ASelfSignedServerIsTrustedOnlyThroughItsCaFile) {
    test::TempDir certs;
    const std::string cert = certs.path + "/cert.pem", key = certs.path + "/key.pem";
    ASSERT_TRUE(test::MakeSelfSignedCert(cert, key));
    TestBackend backend([&](server::ServerOptions& o) {
        o.tlsCert = cert;
        o.tlsKey = key;
    });
    ASSERT_TRUE(backend.server->BaseUrl().starts_with("https://"));
    CloudSettings trusting = backend.Settings();
    trusting.caFile = cert;
    for (const auto& [settings, expect] :
         {std::pair{trusting, CloudError::None}, std::pair{backend.Settings(), CloudError::Tls}}) {
        IdentityClient identity(settings);
        std::optional<IdentityClient::GrantResult> grant;
        identity.GrantToken("ana", TestBackend::PasswordOf("ana"), [&](const auto& r) { grant = r; });
        ASSERT_TRUE(PumpUntil([&] { return grant.has_value(); }));
        EXPECT_EQ(grant->status.code, expect) << grant->status.message;
        EXPECT_EQ(grant->accessToken.empty(), expect != CloudError::None);
    }
}

} // namespace
} // namespace pj
