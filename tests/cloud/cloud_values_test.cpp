// The cloud clients' readings that need no server: integers and floats from text, snapshots
// built from answers, tree paths, token masking, picture file names, back-off, and the
// tuning feed that holds track-shaping values back until the next run is prepared.
#include "services/cloud/cloud_database.h"
#include "services/cloud/cloud_log.h"
#include "services/cloud/data_snapshot.h"
#include "services/cloud/local_backend.h"
#include "services/cloud/picture_cache.h"
#include "services/cloud/tuning_feed.h"
#include "tests/cloud/cloud_fixture.h"

#include "engine/log.h"
#include "engine/prefs.h"
#include "tuning/remote_variables.h"
#include "platform/headless/headless_backend.h"
#include "tuning/remote_config.h"

#include <gtest/gtest.h>

namespace pj {
namespace {

TEST(ParseInt32Test, OnlyWholeNumbersThatFitIn32Bits) {
    const std::pair<const char*, std::optional<std::int32_t>> cases[] = {
        {"0", 0},
        {"12", 12},
        {"-7", -7},
        {"+5", 5},
        {" 42\t", 42},
        {"2147483647", 2147483647},
        {"-2147483648", INT32_MIN},
        {"2147483648", std::nullopt},
        {"-2147483649", std::nullopt},
        {"99999999999999999999", std::nullopt},
        {"", std::nullopt},
        {"-", std::nullopt},
        {"12abc", std::nullopt},
        {"1.0", std::nullopt},
        {"1e3", std::nullopt},
        {"0x10", std::nullopt},
        {"1 2", std::nullopt},
        {"true", std::nullopt},
    };
    for (const auto& [text, expect] : cases) EXPECT_EQ(ParseInt32(text), expect) << '"' << text << '"';
    EXPECT_EQ(ParseInt32(std::string_view("5\0junk", 6)), std::nullopt);
    EXPECT_EQ(ParseFloat("4.5"), 4.5f);
    for (const char* bad : {"nan", "inf", "1e99", "4.5x", ""}) EXPECT_EQ(ParseFloat(bad), std::nullopt) << bad;
}

TEST(DataSnapshotTest, AnswersBecomeTreesOfTextValues) {
    DataSnapshot s;
    std::string error;
    ASSERT_TRUE(ParseSnapshot("abc", R"({"name":"Ana","score":{"Total":3400,"B":1.5},"on":true,"gone":null,"empty":{},
        "list":[5,null,"x"]})",
                              s, error))
        << error;
    EXPECT_EQ(s.Key(), "abc");
    EXPECT_EQ(s.Child("name")->Text(), "Ana");
    EXPECT_EQ(s.Child("score/Total")->Text(), "3400");
    EXPECT_EQ(s.Child("score/B")->Text(), "1.5");
    EXPECT_EQ(s.Child("on")->Text(), "true");
    EXPECT_EQ(s.Child("gone"), nullptr); // null is no value
    EXPECT_EQ(s.Child("empty"), nullptr); // nor is an empty object
    EXPECT_EQ(s.Child("list/0")->Text(), "5");
    EXPECT_EQ(s.Child("list/1"), nullptr);
    EXPECT_EQ(s.Child("list/2")->Text(), "x");
    EXPECT_EQ(s.Child("score")->Text(), R"({"B":1.5,"Total":3400})");
    EXPECT_EQ(s.Child("missing/deeper"), nullptr);

    ASSERT_TRUE(ParseSnapshot("x", "null", s, error));
    EXPECT_FALSE(s.Exists());
    ASSERT_TRUE(ParseSnapshot("x", R"("just text")", s, error));
    EXPECT_EQ(s.Text(), "just text");

    for (const std::string& bad :
         {std::string(R"({"a":)"), std::string(""), std::string("{} trailing"), std::string(65, '[') + std::string(65, ']')}) {
        EXPECT_FALSE(ParseSnapshot("x", bad, s, error)) << bad;
        EXPECT_FALSE(error.empty());
    }
    // Brackets inside texts are no nesting.
    EXPECT_TRUE(ParseSnapshot("x", "{\"a\":\"" + std::string(100, '[') + "\\\"\"}", s, error)) << error;
}

TEST(TreePathTest, KeysFollowTheTreeRulesAndTravelEncoded) {
    std::string error;
    for (const char* ok : {"Users/abc", "/Users/abc/score/Total", "LeaderBoards/My Song 100%/x", "Links/123/"})
        EXPECT_TRUE(ValidTreePath(ok, error)) << ok;
    for (const char* bad : {"", "/", "a//b", "a/./b", "a/../b", "a#", "a$", "a[", "a]", "a\tb"})
        EXPECT_FALSE(ValidTreePath(bad, error)) << bad;
    EXPECT_TRUE(ValidTreePath("", error, true));
    EXPECT_FALSE(ValidTreePath(std::string(257, 'k'), error));
    std::string deep;
    for (int i = 0; i < 33; ++i) deep += "k/";
    EXPECT_FALSE(ValidTreePath(deep, error));
    EXPECT_EQ(TreeUrl("http://h:1", "/LeaderBoards/My Song?&=+%/é"),
              "http://h:1/db/LeaderBoards/My%20Song%3F%26%3D%2B%25/%C3%A9");
}

TEST(CloudLogTest, RememberedSecretsAndTokenShapesAreMasked) {
    const std::string token = "eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiJhbmEifQ.abcDEF123_-xyz";
    const std::string opaque = "opaque-secret-1234";
    cloud::RememberSecret(opaque);
    EXPECT_EQ(cloud::MaskSecrets("a " + token + " b"), "a [token] b");
    EXPECT_EQ(cloud::MaskSecrets("Bearer " + opaque + "!"), "Bearer [token]!");
    EXPECT_EQ(cloud::MaskSecrets("x" + opaque + opaque), "x[token][token]");
    EXPECT_EQ(cloud::MaskSecrets("Users/eyJ/score and v1.2.3"), "Users/eyJ/score and v1.2.3");
    cloud::ForgetSecret(opaque);
    EXPECT_EQ(cloud::MaskSecrets(opaque), opaque);
    cloud::RememberSecret("short"); // too short to remember: it would mask ordinary words
    EXPECT_EQ(cloud::MaskSecrets("short"), "short");
    LogCapture capture;
    cloud::LogWarn("Pondjump x: " + token);
    ASSERT_EQ(capture.Lines().size(), 1u);
    EXPECT_EQ(capture.Lines()[0].text, "Pondjump x: [token]");
}

TEST(PictureCacheTest, FileNamesAreHashesOfTheAddress) {
    PictureCache cache;
    const std::string a = cache.FileNameFor("http://h/graph/1/picture?type=large");
    const std::string b = cache.FileNameFor("http://h/graph/1/picture?type=normal");
    EXPECT_NE(a, b);
    EXPECT_EQ(a, cache.FileNameFor("http://h/graph/1/picture?type=large"));
    EXPECT_EQ(a.size(), std::string("pictures/").size() + 32 + 4);
    EXPECT_EQ(cache.FileNameFor("../../etc/passwd").find(".."), std::string::npos);
    EXPECT_TRUE(LooksLikePicture({0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0}));
    EXPECT_FALSE(LooksLikePicture({'<', 'h', 't', 'm', 'l'}));
}

TEST(BackoffTest, DelaysDoubleUpToTheCeilingWithJitterBelowThem) {
    Backoff b(1, 8);
    const double full[] = {1, 2, 4, 8, 8};
    for (double expect : full) EXPECT_DOUBLE_EQ(b.NextDelay(1.0), expect);
    b.Reset();
    EXPECT_DOUBLE_EQ(b.NextDelay(0.0), 0.5);
}

TEST(BackendUrlTest, OnlyPlainServerAddressesAreTaken) {
    std::string out, error;
    ASSERT_TRUE(NormalizeBackendUrl("https://cloud.example.com:8443/", out, error));
    EXPECT_EQ(out, "https://cloud.example.com:8443");
    ASSERT_TRUE(NormalizeBackendUrl("http://127.0.0.1:8080/pj", out, error));
    EXPECT_EQ(out, "http://127.0.0.1:8080/pj");
    for (const char* bad : {"", "ftp://h", "file:///tmp/x", "http://", "http://:80", "http://user:pw@h", "http://h/?a=1",
                            "http://h/#x", "http://h /x", "127.0.0.1:8080"})
        EXPECT_FALSE(NormalizeBackendUrl(bad, out, error)) << bad;
}

// The tuning store fed through the feed: a change under a run keeps the track's values until
// the next run is prepared, while other values change at once.
TEST(TuningFeedTest, TrackValuesWaitForTheNextRunOthersApplyAtOnce) {
    test::TempDir data;
    const std::string previous = FileSystem::PersistentDataPath();
    ASSERT_TRUE(FileSystem::SetPersistentDataPath(data.path));
    RemoteVariables::ResetForTests();
    RemoteConfig::instance().ResetForTests();
    Prefs::Close();
    {
        HeadlessBackend hb;
        GameObject::Create("RemoteVariables")->AddComponent<RemoteVariables>();
        int applied = 0;
        TuningFeed::Values given;
        TuningFeed feed([&](const TuningFeed::Values& v) {
            ++applied;
            given = v;
            ApplyToRemoteConfig(v);
        });

        // The first document arrives while the tutorial run is already under way.
        feed.Receive({{"BallSpeed", "6"}, {"PriceBall", "30"}});
        EXPECT_EQ(RemoteVariables::BallPrice(), 30);
        EXPECT_FLOAT_EQ(RemoteVariables::BallSpeed(), 4.5f) << "the run keeps the speed it was built with";
        EXPECT_TRUE(feed.HasStaged());
        feed.ApplyStaged(); // the next run is prepared
        EXPECT_FLOAT_EQ(RemoteVariables::BallSpeed(), 6.0f);
        EXPECT_FALSE(feed.HasStaged());

        // Mid-run: a faster ball and a dearer ball skin.
        feed.Receive({{"BallSpeed", "7"}, {"PriceBall", "40"}, {"Block_Span", "12"}});
        EXPECT_EQ(RemoteVariables::BallPrice(), 40);
        EXPECT_FLOAT_EQ(RemoteVariables::BallSpeed(), 6.0f);
        EXPECT_FLOAT_EQ(RemoteVariables::Block_Span(), 9.0f);
        // The remote source itself keeps the run's values, for any other reader of it.
        EXPECT_EQ(given, (TuningFeed::Values{{"BallSpeed", "6"}, {"PriceBall", "40"}}));
        const int before = applied;
        feed.Receive({{"BallSpeed", "8"}, {"PriceBall", "40"}, {"Block_Span", "12"}}); // only the track changed
        EXPECT_EQ(applied, before) << "nothing to apply before the next run";
        feed.ApplyStaged();
        EXPECT_FLOAT_EQ(RemoteVariables::BallSpeed(), 8.0f);
        EXPECT_FLOAT_EQ(RemoteVariables::Block_Span(), 12.0f);
        feed.ApplyStaged(); // nothing staged: no second refresh
        EXPECT_EQ(applied, before + 1);

        // A key the studio drops keeps its last value on the device, as with any remote key.
        feed.Receive({{"PriceBall", "40"}});
        feed.ApplyStaged();
        EXPECT_FLOAT_EQ(RemoteVariables::BallSpeed(), 8.0f);
    }
    RemoteVariables::ResetForTests();
    RemoteConfig::instance().ResetForTests();
    Prefs::Close();
    FileSystem::SetPersistentDataPath(previous);
}

} // namespace
} // namespace pj
