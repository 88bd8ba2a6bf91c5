// The stores themselves, SQLite and PostgreSQL alike: a write replaces what was at its path and
// above it, reads rebuild objects, boards order by score, an update lands whole or not at all,
// and concurrent first sign-ins of one account agree on one auId.
#include <atomic>
#include <thread>

#include "tests/server/backend_fixture.h"

namespace pj::test {
namespace {

using nlohmann::json;

class StoreTest : public testing::TestWithParam<StoreKind> {
protected:
    void SetUp() override {
        std::string connection;
        if (GetParam() == StoreKind::Postgres) {
            PgCluster* cluster = PgCluster::Shared();
            if (!cluster) GTEST_SKIP() << "PostgreSQL binaries not installed";
            connection = cluster->NewDatabase();
        }
        store_ = server::OpenStore(connection, dir_.path, {});
    }
    void Write(const json& update) {
        auto parsed = server::ParseUpdateBody(update.dump(), limits_);
        ASSERT_TRUE(parsed.error.empty()) << parsed.error;
        std::string error;
        auto plan = server::PlanWrite(parsed.entries, limits_, error);
        ASSERT_TRUE(plan) << error;
        store_->Apply(*plan);
    }
    json Read(const std::string& path) { return server::BuildValue(path, store_->Read(path)); }

    TempDir dir_;
    server::TreeLimits limits_;
    std::unique_ptr<server::Store> store_;
};

TEST_P(StoreTest, WritesReplaceTheSubtreeAndWhatSitsAbove) {
    Write({{"A/b", 1}, {"A/c", {{"d", "x"}, {"e", true}}}, {"AB", 7}, {"A0", 8}});
    EXPECT_EQ(Read("A"), (json{{"b", 1}, {"c", {{"d", "x"}, {"e", true}}}}));
    Write({{"A/b/deeper", 2}}); // the leaf at A/b gives way to an object
    EXPECT_EQ(Read("A/b"), (json{{"deeper", 2}}));
    Write({{"A/c", "flat"}}); // an object gives way to a leaf
    EXPECT_EQ(Read("A/c"), "flat");
    EXPECT_TRUE(Read("A/c/d").is_null());
    Write({{"A", nullptr}});
    EXPECT_TRUE(Read("A").is_null());
    // Neighbours whose names start alike are untouched.
    EXPECT_EQ(Read("AB"), 7);
    EXPECT_EQ(Read("A0"), 8);
    Write({{"E", json::object()}}); // an empty object stores nothing
    EXPECT_TRUE(Read("E").is_null());
}

TEST_P(StoreTest, BoardTopOrdersByScoreThenKey) {
    Write({{"B/x/p1", 10}, {"B/x/p2", 30}, {"B/x/p3", 20}, {"B/x/p4", 30}, {"B/x/p5", "text"}, {"B/y/p9", 99}});
    const auto top = store_->Top("B/x", 3);
    ASSERT_EQ(top.size(), 3u);
    EXPECT_EQ(top[0], (std::pair<std::string, double>{"p2", 30}));
    EXPECT_EQ(top[1], (std::pair<std::string, double>{"p4", 30}));
    EXPECT_EQ(top[2], (std::pair<std::string, double>{"p3", 20}));
}

TEST_P(StoreTest, FirstSignInsRacingAgreeOnOneCloudUser) {
    ASSERT_TRUE(store_->CreateAccount({"111", "ana", "Ana", "hash"}));
    EXPECT_FALSE(store_->CreateAccount({"112", "ana", "Ana again", "hash"}));
    EXPECT_FALSE(store_->CreateAccount({"111", "other", "Same id", "hash"}));
    std::vector<std::string> got(8);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < got.size(); ++i)
        threads.emplace_back([&, i] { got[i] = store_->CloudUserFor("111", "candidate" + std::to_string(i)); });
    for (auto& t : threads) t.join();
    for (const auto& g : got) EXPECT_EQ(g, got[0]);
    EXPECT_EQ(store_->CloudUserFor("111", "later"), got[0]);
}

TEST_P(StoreTest, ConcurrentWritersOfOneRecordLeaveAConsistentTree) {
    // One writer swaps a leaf and an object at the same path while others write below it; a
    // reader watches for a leaf with leaves under it, which no single update could make.
    std::atomic<bool> done{false};
    std::atomic<int> broken{0};
    std::thread reader([&] {
        while (!done) {
            bool leaf = false, below = false;
            for (const auto& r : store_->Read("Users/u/score")) (r.path == "Users/u/score" ? leaf : below) = true;
            if (leaf && below) ++broken;
        }
    });
    std::vector<std::thread> threads;
    for (int t = 0; t < 6; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 300; ++i) {
                if (t == 0) Write({{"Users/u/score", i % 2 ? json(i) : json{{"a", i}}}});
                else Write({{"Users/u/score/k" + std::to_string(t), i}});
            }
        });
    }
    for (auto& th : threads) th.join();
    done = true;
    reader.join();
    EXPECT_EQ(broken.load(), 0);
}

INSTANTIATE_TEST_SUITE_P(Stores, StoreTest, testing::Values(StoreKind::Sqlite, StoreKind::Postgres), StoreName);

} // namespace
} // namespace pj::test
