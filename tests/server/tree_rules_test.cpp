// The tree's rules over real HTTP: another player's token changes nothing of yours, scores must
// be integers in range, friends see name, social id and scores but never the backup, and the
// whole Users node is the operator's.
#include "tests/server/backend_fixture.h"

namespace pj::test {
namespace {

using nlohmann::json;

// Creates three players and checks over HTTP which parts of the tree each token may read or
// change. Ana and Bob are friends and Eve knows neither; their Total scores of 500, 300 and 100
// are the source of the expected bodies and rankings. Requests carry a player's idToken or the
// operator's token, and that decides the rights. In these tests 403 answers a path or shape the
// caller may not use, while 400 answers a bad value or query.
class TreeRulesTest : public BackendTest {
protected:
    void SetUp() override {
        BackendTest::SetUp();
        // A skip raised in the base SetUp leaves only that function, so without this check the
        // code below would go on with no server.
        if (IsSkipped()) return;
        ana_ = NewPlayer("ana");
        bob_ = NewPlayer("bob"); // Ana's friend
        eve_ = NewPlayer("eve"); // a stranger
        Befriend(ana_, bob_);
        // The number becomes Total; the record also gets ode_to_joy one lower, which is why a
        // later test expects 499 beside 500.
        WriteRecord(ana_, 500);
        WriteRecord(bob_, 300);
        WriteRecord(eve_, 100);
    }
    Player ana_, bob_, eve_;
};

TEST_P(TreeRulesTest, AnotherPlayersTokenCannotWriteOrDeleteYourData) {
    // Taken before the first attempt, so one comparison at the end covers them all.
    const json before = Tree();
    const std::string anaUser = "/Users/" + ana_.auId, anaLink = "/Links/" + ana_.socialId;
    // For PATCH the path stays empty and the targets are the keys of the body, without the /db
    // prefix; PUT and DELETE carry the full path.
    struct Attempt {
        const char* what;
        std::string method; // PATCH body, or PUT/DELETE at path
        std::string path;
        json body;
        int status;
    };
    // Two entries aim at Eve's own link and fbId. For Eve they are refused because the value
    // belongs to Ana, for Bob because the path is not his.
    const std::vector<Attempt> attempts = {
        {"rename the record", "PATCH", "", {{anaUser + "/name", "pwned"}}, 403},
        {"wipe the record", "PATCH", "", {{anaUser, nullptr}}, 403},
        {"replace the record", "PATCH", "", {{anaUser, {{"name", "pwned"}}}}, 403},
        {"delete the record", "DELETE", "/db" + anaUser, nullptr, 403},
        {"overwrite the backup", "PUT", "/db" + anaUser + "/gameData", "{}", 403},
        {"lower a score in the record", "PATCH", "", {{anaUser + "/score/Total", 1}}, 403},
        {"lower a board entry", "PATCH", "", {{"/LeaderBoards/Total/" + ana_.auId, 1}}, 403},
        {"delete a board entry", "DELETE", "/db/LeaderBoards/Total/" + ana_.auId, nullptr, 403},
        {"replace a whole board", "PATCH", "", {{"/LeaderBoards/Total", {{eve_.auId, 99999}}}}, 403},
        {"redirect the link", "PATCH", "", {{anaLink, eve_.auId}}, 403},
        {"delete the link", "DELETE", "/db" + anaLink, nullptr, 403},
        {"write Users whole", "PATCH", "", {{"/Users", {{eve_.auId, {{"name", "x"}}}}}}, 403},
        {"write the root", "PATCH", "", {{"/", {{"Users", nullptr}}}}, 403},
        {"own link naming another user", "PATCH", "", {{"/Links/" + eve_.socialId, ana_.auId}}, 403},
        {"claim another social id", "PATCH", "", {{"/Users/" + eve_.auId + "/fbId", ana_.socialId}}, 403},
        {"a new top-level node", "PATCH", "", {{"/Cheats/" + eve_.auId, 1}}, 403},
        // One foreign path spoils the whole update: Eve's own part must not land either.
        {"mixed update", "PATCH", "", {{"/Users/" + eve_.auId + "/name", "changed"}, {anaUser + "/name", "pwned"}}, 403},
    };
    // Bob runs the same list because a friend may read part of Ana's record, and that must not
    // turn into a right to write it.
    for (const Player* attacker : {&eve_, &bob_}) {
        for (const auto& a : attempts) {
            Reply r;
            if (a.method == "PATCH") r = Patch(a.body, attacker->idToken);
            else if (a.method == "PUT") r = Put(a.path, a.body, attacker->idToken);
            else r = Delete(a.path, attacker->idToken);
            EXPECT_EQ(r.status, a.status) << attacker->account << ": " << a.what << " -> " << r.text;
        }
    }
    // 17 attempts by two players make 34 refused requests, and none may leave a trace.
    EXPECT_EQ(Tree(), before);
    // Eve was allowed to change her own name, so finding the old one shows that the mixed update
    // was dropped whole.
    EXPECT_EQ(Get("/db/Users/" + eve_.auId + "/name", eve_.idToken).body, "Name of eve");
}

TEST_P(TreeRulesTest, OwnWritesAndDeletesLand) {
    EXPECT_EQ(Put("/db/Users/" + eve_.auId + "/lang", "fr", eve_.idToken).status, 200);
    EXPECT_EQ(Get("/db/Users/" + eve_.auId + "/lang", eve_.idToken).body, "fr");
    EXPECT_EQ(Delete("/db/LeaderBoards/Total/" + eve_.auId, eve_.idToken).status, 200);
    // A deleted node reads as null and is not refused, because the path still belongs to Eve.
    EXPECT_TRUE(Get("/db/LeaderBoards/Total/" + eve_.auId, eve_.idToken).body.is_null());
    EXPECT_EQ(Delete("/db/Users/" + eve_.auId, eve_.idToken).status, 200);
    // Her token keeps working after her record is gone, since this read of her own path is still
    // answered.
    EXPECT_TRUE(Get("/db/Users/" + eve_.auId, eve_.idToken).body.is_null());
}

TEST_P(TreeRulesTest, ScoresMustBeIntegersInRange) {
    const std::string me = ana_.auId;
    struct Case {
        json value;
        int status;
    };
    // The range ends at 2147483647, the largest signed 32-bit value; one more is refused. Null is
    // accepted because it deletes. 1.0 is refused although it is whole, because it is sent as a
    // number with a fraction part.
    const std::vector<Case> cases = {
        {0, 200},    {2147483647, 200}, {nullptr, 200},          {-1, 400},         {2147483648LL, 400}, {1.5, 400}, {1.0, 400},
        {"12", 400}, {true, 400},       {json::array({1}), 400}, {{{"x", 1}}, 400},
    };
    for (const auto& c : cases) {
        // A score lives in two places, on the board and in the player's record, and both must
        // apply the same rule.
        for (const std::string& path : {"/LeaderBoards/fur_elise/" + me, "/Users/" + me + "/score/fur_elise"}) {
            const Reply r = Patch({{path, c.value}}, ana_.idToken);
            EXPECT_EQ(r.status, c.status) << path << " = " << c.value.dump() << ": " << r.text;
        }
        // Inside a whole score map and a whole record the same rule holds.
        const Reply map = Patch({{"/Users/" + me + "/score", {{"Total", 5}, {"fur_elise", c.value}}}}, ana_.idToken);
        EXPECT_EQ(map.status, c.status) << "score map with " << c.value.dump();
        const Reply record = Patch({{"/Users/" + me, {{"name", "Ana"}, {"score", {{"fur_elise", c.value}}}}}}, ana_.idToken);
        EXPECT_EQ(record.status, c.status) << "record with " << c.value.dump();
    }
    // A score given as raw JSON text with a fraction or exponent is no integer either.
    EXPECT_EQ(PatchText("{\"/LeaderBoards/Total/" + me + "\": 1e3}", ana_.idToken).status, 400);
    // Refused values left the last good score in place.
    EXPECT_EQ(Get("/db/LeaderBoards/Total/" + me, ana_.idToken).body, 500);
}

TEST_P(TreeRulesTest, RecordFieldsAreChecked) {
    const std::string me = "/Users/" + ana_.auId;
    // 70,000 characters are far below the body size that gets 413, so this is a limit on the field
    // itself.
    EXPECT_EQ(Patch({{me + "/gameData", std::string(70000, 'x')}}, ana_.idToken).status, 400);
    EXPECT_EQ(Patch({{me + "/name", 5}}, ana_.idToken).status, 400);
    EXPECT_EQ(Patch({{me + "/unknownField", "x"}}, ana_.idToken).status, 403);
    // A name is a leaf, so nothing may be stored below it. The next line tries the same shape
    // through a write of the whole record and must meet the same refusal.
    EXPECT_EQ(Patch({{me + "/name/deeper", "x"}}, ana_.idToken).status, 403);
    EXPECT_EQ(Patch({{me, {{"name", {{"nested", "x"}}}}}}, ana_.idToken).status, 403);
    // The same field is refused when it holds another player's social id; with the player's own it
    // is accepted.
    EXPECT_EQ(Patch({{me + "/fbId", ana_.socialId}}, ana_.idToken).status, 200);
}

TEST_P(TreeRulesTest, FriendSeesNameSocialIdAndScoresButNeverGameData) {
    const std::string ana = "/db/Users/" + ana_.auId;
    const Reply whole = Get(ana, bob_.idToken);
    ASSERT_EQ(whole.status, 200);
    // Compared as a whole object, so any extra field that reached a friend would fail the test.
    // Reading the record filters hidden fields out, while asking for one by name gives 403.
    EXPECT_EQ(whole.body,
              (json{{"name", "Name of ana"}, {"fbId", ana_.socialId}, {"score", {{"ode_to_joy", 499}, {"Total", 500}}}}));
    EXPECT_EQ(Get(ana + "/score/Total", bob_.idToken).body, 500);
    EXPECT_EQ(Get(ana + "/name", bob_.idToken).status, 200);
    for (const char* hidden : {"/gameData", "/lang", "/lastDate", "/version"})
        EXPECT_EQ(Get(ana + hidden, bob_.idToken).status, 403) << hidden;
    // A friend may follow the link from Ana's social id to her auId, which Eve is refused below.
    EXPECT_EQ(Get("/db/Links/" + ana_.socialId, bob_.idToken).body, ana_.auId);
    // The owner sees everything of their own record.
    EXPECT_EQ(Get(ana, ana_.idToken).body["gameData"], R"({"diamonds":"120","selected_ball":"3"})");
}

TEST_P(TreeRulesTest, StrangerSeesNothingButBoardTops) {
    const std::string ana = "/db/Users/" + ana_.auId;
    // The list includes a top-level name that does not exist; it gets 403 like the real ones. The
    // whole Total board is refused too, although its top entries may be read below.
    const std::vector<std::string> paths = {ana,
                                            ana + "/name",
                                            ana + "/score",
                                            ana + "/gameData",
                                            "/db/Links/" + ana_.socialId,
                                            "/db/LeaderBoards/Total/" + ana_.auId,
                                            "/db/LeaderBoards/Total",
                                            "/db/Users",
                                            "/db/Links",
                                            "/db",
                                            "/db/Unknown/x"};
    for (const std::string& path : paths) {
        const Reply r = Get(path, eve_.idToken);
        EXPECT_EQ(r.status, 403) << path << ": " << r.text;
        // The text of a refusal must not give away the name it protects.
        EXPECT_EQ(r.text.find("Name of ana"), std::string::npos);
    }
    const Reply top = Get("/db/LeaderBoards/Total?top=2", eve_.idToken);
    ASSERT_EQ(top.status, 200);
    // Highest score first, and top=2 leaves out Eve's 100. Entries carry an auId and a score but
    // no name.
    EXPECT_EQ(top.body, (json{{{"auId", ana_.auId}, {"score", 500}}, {{"auId", bob_.auId}, {"score", 300}}}));
    EXPECT_EQ(Get("/db/LeaderBoards/Total?top=0", eve_.idToken).status, 400);
    // 0 and 101 fall just outside the accepted range of 1 to 100.
    EXPECT_EQ(Get("/db/LeaderBoards/Total?top=101", eve_.idToken).status, 400);
    // A top query on a node that is not a board is a bad request, so it gets 400 where the plain
    // read of Users gets 403.
    EXPECT_EQ(Get("/db/Users?top=5", eve_.idToken).status, 400);
}

TEST_P(TreeRulesTest, WholeUsersNeedsTheOperatorToken) {
    EXPECT_EQ(Get("/db/Users", ana_.idToken).status, 403);
    const Reply all = Get("/db/Users", server_->operatorToken());
    ASSERT_EQ(all.status, 200);
    // One entry for each player made in SetUp, keyed by auId.
    ASSERT_EQ(all.body.size(), 3u);
    // The operator's view is unfiltered: it includes the backup that friends cannot read.
    EXPECT_EQ(all.body[eve_.auId]["gameData"], R"({"diamonds":"120","selected_ball":"3"})");
    EXPECT_EQ(all.body[bob_.auId]["score"]["Total"], 300);
    // The operator reads; it does not write players' data.
    EXPECT_EQ(Patch({{"/Users/" + eve_.auId + "/name", "x"}}, server_->operatorToken()).status, 403);
}

INSTANTIATE_TEST_SUITE_P(Stores, TreeRulesTest, testing::Values(StoreKind::Sqlite, StoreKind::Postgres), StoreName);

} // namespace
} // namespace pj::test
