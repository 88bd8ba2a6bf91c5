// The cloud clients against servers that misbehave: malformed or wrongly shaped answers, a
// record whose integer fields are text or out of range, an enormous answer, a peer that stalls,
// a server that goes away mid-answer or is not running at all, and a friend list of 5,000.
// Each ends in a clear error state or the documented fallback, never a crash or a hang.
#include "services/cloud/cloud_database.h"
#include "services/cloud/identity_client.h"
#include "services/cloud/remote_config_client.h"
#include "tests/cloud/cloud_fixture.h"
#include "tests/support/fault_server.h"
#include "tests/support/loopback.h"

#include <gtest/gtest.h>

#include <optional>

namespace pj {
namespace {

using Route = test::FaultServer::Route;
using test::PumpUntil;

class CloudFaultsTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(faults.Start()); }
    CloudSettings Settings() const {
        CloudSettings s;
        s.baseUrl = faults.Url("");
        s.graphBase = s.baseUrl + "/graph/";
        s.stallSeconds = 0.3;
        s.requestSeconds = 5;
        return s;
    }
    CloudDatabase::ReadResult Read(const CloudSettings& settings, const std::string& path) {
        CloudDatabase db(settings);
        db.SetIdToken("an-id-token-for-the-test");
        std::optional<CloudDatabase::ReadResult> result;
        db.Read(path, [&](const auto& r) { result = r; });
        EXPECT_TRUE(PumpUntil([&] { return result.has_value(); }));
        return result.value_or(CloudDatabase::ReadResult{});
    }
    test::FaultServer faults;
};

TEST_F(CloudFaultsTest, EachBrokenAnswerEndsInItsOwnErrorState) {
    const std::string record = R"({"name":"Ana","score":{"Total":12}})";
    std::string huge = "{\"gameData\":\"" + std::string(300 * 1024, 'x') + "\"}";
    faults.Serve("/db/Users/malformed", Route::File(R"({"name":"Ana","score":{"Total":)", "application/json"));
    faults.Serve("/db/Users/deep", Route::File(std::string(1000, '[') + std::string(1000, ']'), "application/json"));
    faults.Serve("/db/Users/huge", Route::File(huge, "application/json"));
    faults.Serve("/db/Users/stall", Route::StallAfter(record, 10, std::chrono::milliseconds(3000)));
    faults.Serve("/db/Users/reset", Route::ResetAfter(huge, 2000));
    faults.Serve("/db/Users/cut", Route::CloseAfter(huge, 2000));
    faults.Serve("/db/Users/busy", Route::Status(503, R"({"error":"store failed"})"));

    CloudSettings small = Settings();
    small.maxAnswerBytes = 64 * 1024;
    struct Case {
        const char* path;
        CloudError expect;
        bool retryable;
    };
    const Case cases[] = {
        {"Users/malformed", CloudError::BadAnswer, false}, {"Users/deep", CloudError::BadAnswer, false},
        {"Users/huge", CloudError::TooLarge, false},       {"Users/stall", CloudError::Timeout, true},
        {"Users/reset", CloudError::Dropped, true},        {"Users/cut", CloudError::Dropped, true},
        {"Users/busy", CloudError::Unavailable, true},
    };
    for (const Case& c : cases) {
        const auto r = Read(small, c.path);
        EXPECT_EQ(r.status.code, c.expect) << c.path << ": " << r.status.message;
        EXPECT_EQ(r.status.Retryable(), c.retryable) << c.path;
        EXPECT_FALSE(r.snapshot.Exists()) << c.path;
        EXPECT_FALSE(r.status.message.empty()) << c.path;
    }
    // The same enormous record is fine under a cap that fits it.
    EXPECT_TRUE(Read(Settings(), "Users/huge").status.ok());
}

TEST_F(CloudFaultsTest, IntegerFieldsThatAreTextOrOutOfRangeReadAsAbsent) {
    faults.Serve("/db/Users/odd", Route::File(R"({"score":{"a":"12","b":"12abc","c":2147483648,"d":1.5,"e":-7,
        "f":true,"g":{"x":1},"h":"","i":1e3,"j":" 42 "}})",
                                              "application/json"));
    const auto r = Read(Settings(), "Users/odd");
    ASSERT_TRUE(r.status.ok()) << r.status.message;
    const DataSnapshot* score = r.snapshot.Child("score");
    ASSERT_NE(score, nullptr);
    struct Case {
        const char* key;
        std::optional<std::int32_t> expect;
    };
    const Case cases[] = {{"a", 12},           {"b", std::nullopt}, {"c", std::nullopt}, {"d", std::nullopt}, {"e", -7},
                          {"f", std::nullopt}, {"g", std::nullopt}, {"h", std::nullopt}, {"i", std::nullopt}, {"j", 42}};
    for (const Case& c : cases) {
        const DataSnapshot* v = score->Child(c.key);
        ASSERT_NE(v, nullptr) << c.key;
        EXPECT_EQ(v->Int32(), c.expect) << c.key << " = " << v->Text();
    }
}

TEST_F(CloudFaultsTest, AServerGoneMidAnswerIsDroppedAndOneNotRunningIsRefused) {
    faults.Serve("/db/Users/slow", Route::StallAfter(R"({"name":"Ana"})", 5, std::chrono::milliseconds(5000)));
    CloudSettings patient = Settings();
    patient.stallSeconds = 10;
    CloudDatabase db(patient);
    db.SetIdToken("an-id-token-for-the-test");
    std::optional<CloudDatabase::ReadResult> mid;
    db.Read("Users/slow", [&](const auto& r) { mid = r; });
    ASSERT_TRUE(PumpUntil([&] { return faults.Hits("/db/Users/slow") == 1; }));
    faults.Stop(); // the server goes away while the answer is half sent
    ASSERT_TRUE(PumpUntil([&] { return mid.has_value(); }));
    EXPECT_EQ(mid->status.code, CloudError::Dropped) << mid->status.message;
    EXPECT_TRUE(mid->status.Retryable());

    // Now nothing listens there: refused, which is not the same as offline.
    std::optional<CloudDatabase::ReadResult> after;
    db.Read("Users/slow", [&](const auto& r) { after = r; });
    ASSERT_TRUE(PumpUntil([&] { return after.has_value(); }));
    EXPECT_TRUE(after->status.IsRefused()) << after->status.message;
    EXPECT_FALSE(after->status.IsOffline());
    EXPECT_TRUE(after->status.Retryable());
}

TEST_F(CloudFaultsTest, ANameThatDoesNotResolveIsOffline) {
    CloudSettings s = Settings();
    s.baseUrl = "http://pondjump-no-such-host.invalid";
    const auto r = Read(s, "Users/x");
    EXPECT_TRUE(r.status.IsOffline()) << r.status.message;
}

TEST_F(CloudFaultsTest, ARetryWithBackoffSucceedsOnceTheServerIsBack) {
    const int port = faults.port();
    faults.Stop();
    CloudSettings s = Settings();
    s.baseUrl = test::LoopbackUrl(port, "");
    Backoff backoff(0.01, 0.05);
    CloudStatus last;
    for (int attempt = 0; attempt < 3; ++attempt) {
        last = Read(s, "Users/back").status;
        if (last.ok() || !last.Retryable()) break;
        std::this_thread::sleep_for(std::chrono::duration<double>(backoff.NextDelay()));
    }
    EXPECT_TRUE(last.IsRefused());
    EXPECT_EQ(backoff.attempts(), 3);
    // The caller's retry reaches a server that came back.
    ASSERT_TRUE(faults.Start());
    faults.Serve("/db/Users/back", Route::File(R"({"name":"Ana"})", "application/json"));
    s.baseUrl = faults.Url("");
    const auto r = Read(s, "Users/back");
    ASSERT_TRUE(r.status.ok()) << r.status.message;
    EXPECT_EQ(r.snapshot.Child("name")->Text(), "Ana");
}

TEST_F(CloudFaultsTest, FiveThousandFriendsArriveInOrderAndBadListsAreErrors) {
    nlohmann::json list = {{"data", nlohmann::json::array()}};
    for (int i = 0; i < 5000; ++i)
        list["data"].push_back({{"id", std::to_string(100000000000000LL + i)}, {"name", "Friend " + std::to_string(i)}});
    faults.Serve("/graph/me/friends", Route::File(list.dump(), "application/json"));
    IdentityClient identity(Settings());
    std::optional<IdentityClient::FriendsResult> friends;
    identity.Friends("a-social-token-for-the-test", [&](const auto& r) { friends = r; });
    ASSERT_TRUE(PumpUntil([&] { return friends.has_value(); }));
    ASSERT_TRUE(friends->status.ok()) << friends->status.message;
    ASSERT_EQ(friends->friends.size(), 5000u);
    EXPECT_EQ(friends->friends[4999].id, "100000000004999");
    EXPECT_EQ(friends->friends[4999].name, "Friend 4999");

    struct Case {
        const char* body;
        CloudError expect;
    };
    const Case bad[] = {
        {R"({"error":{"message":"token expired"}})", CloudError::BadAnswer},
        {R"({"friends":[]})", CloudError::BadAnswer},
        {R"({"data":{"id":"1"}})", CloudError::BadAnswer},
        {R"({"data":[{"id":"1"}],"paging":{"next":"http://elsewhere.example/steal"}})", CloudError::BadAnswer},
        {R"({"data":[{"id":"1")", CloudError::BadAnswer},
    };
    for (const Case& c : bad) {
        faults.Serve("/graph/me/friends", Route::File(c.body, "application/json"));
        std::optional<IdentityClient::FriendsResult> r;
        identity.Friends("a-social-token-for-the-test", [&](const auto& x) { r = x; });
        ASSERT_TRUE(PumpUntil([&] { return r.has_value(); }));
        EXPECT_EQ(r->status.code, c.expect) << c.body;
        EXPECT_TRUE(r->friends.empty()) << c.body;
    }
}

TEST_F(CloudFaultsTest, ABrokenTuningDocumentKeepsTheLastGoodOne) {
    faults.Serve("/config", Route::File(R"({"BallSpeed":"4.5"})", "application/json"));
    RemoteConfigClient config(Settings());
    int updates = 0;
    config.OnUpdate.AddListener([&](const auto&) { ++updates; });
    config.Fetch();
    ASSERT_TRUE(PumpUntil([&] { return !config.fetching(); }));
    ASSERT_EQ(updates, 1);
    for (const char* body : {R"({"BallSpeed":)", R"(["BallSpeed"])", R"({"BallSpeed":{"x":"1"}})", R"({"BallSpeed":null})"}) {
        faults.Serve("/config", Route::File(body, "application/json"));
        config.Fetch();
        ASSERT_TRUE(PumpUntil([&] { return !config.fetching(); }));
        EXPECT_EQ(config.lastStatus().code, CloudError::BadAnswer) << body;
        EXPECT_EQ(config.GetString("BallSpeed", ""), "4.5") << body;
    }
    faults.Stop();
    config.Fetch();
    ASSERT_TRUE(PumpUntil([&] { return !config.fetching(); }));
    EXPECT_TRUE(config.lastStatus().IsRefused());
    EXPECT_EQ(updates, 1);
    EXPECT_EQ(config.GetString("BallSpeed", ""), "4.5");
}

} // namespace
} // namespace pj
