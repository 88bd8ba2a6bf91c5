// The cloud record's pieces without a server: the record's date form, binding a record read
// from the tree (bad integers included), the backup map and its restore on the settings store,
// friend ranks, and the stored login's file.
#include "services/cloud/data_snapshot.h"
#include "social/core_user.h"
#include "social/social_session.h"
#include "social/user_entry.h"

#include "engine/file_system.h"
#include "engine/prefs.h"
#include "tests/cloud/cloud_fixture.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <nlohmann/json.hpp>

namespace pj::test {
namespace {

// Exercises the cloud record piece by piece, with no server and no booted game. Snapshot turns a
// JSON text into the form a record read from the tree has, which Bind then copies into a
// UserEntry. The backup tests write and read the settings store that PrefsTest opens, the rank
// test works on a CoreUser held on the stack, and the last one reads the stored login's file back
// from disk. Static hooks and pointers such as UserEntry::achievements and CoreUser::instance are
// set by hand and have to be cleared again before a test ends.
DataSnapshot Snapshot(const std::string& key, const std::string& json) {
    DataSnapshot s;
    std::string error;
    EXPECT_TRUE(ParseSnapshot(key, json, s, error)) << error;
    return s;
}

// Hour 15 is written as 03, and both 0 and 12 as 12. Without a marker the half of the day is lost,
// so a time cannot be recovered from the text without doubt.
TEST(RecordDate, IsWrittenOnTheTwelveHourClockWithoutAMarker) {
    struct Case {
        int hour, minute, second;
        const char* expected;
    } cases[] = {
        {15, 4, 5, "2026-03-07 03:04:05"},
        {0, 30, 0, "2026-03-07 12:30:00"},
        {12, 0, 1, "2026-03-07 12:00:01"},
        {9, 59, 59, "2026-03-07 09:59:59"},
    };
    for (const Case& c : cases) {
        std::tm t{};
        // std::tm counts years from 1900 and months from 0, so 126 and 2 mean March 2026.
        t.tm_year = 126;
        t.tm_mon = 2;
        t.tm_mday = 7;
        t.tm_hour = c.hour;
        t.tm_min = c.minute;
        t.tm_sec = c.second;
        EXPECT_EQ(RecordDate(t), c.expected) << c.hour;
    }
}

TEST(UserEntryBind, TakesTheRecordsFieldsAndSkipsScoresThatAreNoIntegers) {
    UserEntry::graphBase = "http://idp/graph/";
    UserEntry e;
    // Bind merges scores into the map instead of replacing it: kept has no counterpart in the
    // record and survives, while song_b goes from 1 to 40.
    e.scores["kept"] = 7;
    e.scores["song_b"] = 1;
    e.name = "Old";
    // A string holding a whole integer counts as one, so "40" is taken but "12abc" is not.
    // 2147483647 is the largest 32-bit value and is kept; one more is skipped, as is the fraction
    // 1.5.
    e.Bind(Snapshot("uid1", R"({"fbId": "555", "score": {"song_a": 12, "song_b": "40", "Total": 2147483647,
        "text": "12abc", "float": 1.5, "big": 2147483648, "neg": -3}, "gameData": "{}", "lang": "French",
        "lastDate": "2026-01-02 03:04:05", "version": "1.2"})"));
    EXPECT_EQ(e.auId, "uid1");
    EXPECT_EQ(e.profileKey, "/Users/uid1");
    EXPECT_EQ(e.fbId, "555");
    EXPECT_EQ(e.photoUrl, "http://idp/graph/555/picture?type=normal");
    EXPECT_EQ(e.name, "Old") << "an absent child leaves the field";
    const std::map<std::string, std::int32_t> want = {
        {"kept", 7}, {"song_a", 12}, {"song_b", 40}, {"Total", 2147483647}, {"neg", -3}};
    // Comparing the whole map shows that the skipped scores are absent and not stored as 0.
    EXPECT_EQ(e.scores, want);
    EXPECT_EQ(e.gameData, "{}");
    EXPECT_EQ(e.lang, "French");
    EXPECT_EQ(e.version, "1.2");

    UserEntry none;
    none.Bind(Snapshot("uid2", "null"));
    EXPECT_TRUE(none.auId.empty()) << "no value: nothing bound";
}

// Gives each test a settings store of its own. TearDown runs before the members are destroyed, so
// the store is closed before its folder is removed.
struct PrefsTest : ::testing::Test {
    TempDir dir;
    void SetUp() override { Prefs::Open(dir.path + "/prefs.db"); }
    void TearDown() override { Prefs::Close(); }
};

TEST_F(PrefsTest, TheBackupCarriesTheProgressKeysInOrderAndRestoresCloudFirst) {
    Prefs& p = Prefs::Current();
    p.SetInt("diamonds", 42);
    p.SetString("balls", ",3,,7,");
    p.SetInt("retry", 5);
    // Both challenges have a stored key, but only UNLOCK_SONG_5, paired with true and stored as 2,
    // gets into the backup.
    UserEntry::achievements = [] {
        return std::vector<std::pair<std::string, bool>>{{"UNLOCK_SONG_5", true}, {"UNLOCK_BALL_5", false}};
    };
    p.SetInt("achie_UNLOCK_SONG_5", 2);
    p.SetInt("achie_UNLOCK_BALL_5", 1);
    UserEntry me;
    // ordered_json keeps the keys as they were written; the plain json type would sort them and
    // the order check below would mean nothing.
    const nlohmann::ordered_json map = nlohmann::ordered_json::parse(me.GetGameData());
    std::vector<std::string> keys;
    for (const auto& [k, v] : map.items()) keys.push_back(k);
    // Only diamonds, balls and retry were set among the plain settings, so the backup also carries
    // keys the store has no value for.
    const std::vector<std::string> want = {
        "bonus_fb_login", "bonus_sharing", "diamonds",  "themes",           "selected_theme",
        "balls",          "selected_ball", "RateLater", "dailygift_number", "dailygift_date",
        "retry",          "revive",        "istop1",    "perfect_count",    "achie_UNLOCK_SONG_5"};
    EXPECT_EQ(keys, want) << "received challenges only";
    EXPECT_EQ(map["diamonds"], 42);
    EXPECT_EQ(map["balls"], ",3,,7,");

    // Another device's record: its values win; a value that is no integer is skipped.
    p.SetInt("perfect_count", 9);
    UserEntry record;
    record.scores = {{"song_a", 300}, {"Total", 300}};
    record.gameData = R"({"diamonds": 97, "balls": ",5,", "retry": "12", "revive": "lots", "perfect_count": 1.5,
                          "beststarssong_a.mp3": 3, "selected_theme": 2147483648, "dailygift_date": "2026-01-01"})";
    record.RestoreGameData();
    EXPECT_EQ(p.GetInt("diamonds", 0), 97);
    EXPECT_EQ(p.GetString("balls", ""), ",5,");
    // The record holds the text "12", which is accepted as the integer 12, just as for scores.
    EXPECT_EQ(p.GetInt("retry", 0), 12);
    EXPECT_EQ(p.GetInt("perfect_count", 0), 9) << "1.5 is no integer: the device keeps its own";
    EXPECT_FALSE(p.HasKey("revive"));
    EXPECT_FALSE(p.HasKey("selected_theme")) << "out of range";
    EXPECT_EQ(p.GetInt("beststarssong_a.mp3", 0), 3);
    // Scores are restored along with the settings: song_a becomes the key bestscoresong_a.mp3, and
    // the song itself is marked OPEN.
    EXPECT_EQ(p.GetInt("bestscoresong_a.mp3", 0), 300);
    EXPECT_EQ(p.GetString("song_a.mp3", ""), "OPEN");
    EXPECT_EQ(p.GetInt("bestscoreTotal", 0), 300) << "Total maps back to itself";
    EXPECT_EQ(p.GetString("Total", ""), "OPEN");
    EXPECT_FALSE(p.HasKey("achie_UNLOCK_SONG_5")) << "the record's challenges replace the device's";
    // The default of -1 tells a stored 0 from a key that was not written.
    EXPECT_EQ(p.GetInt("opened_song_total", -1), 0);
    // The hook is static, so it would otherwise stay in place for the tests that follow.
    UserEntry::achievements = nullptr;
}

// The restore is all or nothing at this level: text that does not parse, JSON of another kind and
// even an empty object leave the settings alone, and the record's valid score is not applied
// either.
TEST_F(PrefsTest, ABackupThatIsNoObjectRestoresNothing) {
    Prefs& p = Prefs::Current();
    p.SetInt("diamonds", 15);
    for (const char* bad : {"", "[1,2]", "{", "\"text\"", "{}"}) {
        UserEntry record;
        record.scores = {{"song_a", 1}};
        record.gameData = bad;
        record.RestoreGameData();
        EXPECT_EQ(p.GetInt("diamonds", 0), 15) << bad;
        EXPECT_FALSE(p.HasKey("bestscoresong_a.mp3")) << bad;
        EXPECT_FALSE(p.HasKey("opened_song_total")) << bad;
    }
}

TEST(FriendRanks, RankThePlayerAndTheFriendsWithAScoreOnTheBoard) {
    // A CoreUser without an engine object: only its lists are used.
    CoreUser cu;
    // The static pointer now refers to a local object, so it has to be cleared before cu goes out
    // of scope.
    CoreUser::instance = &cu;
    auto entry = [](const std::string& name, std::map<std::string, std::int32_t> scores) {
        auto e = std::make_unique<UserEntry>();
        e->name = name;
        e->scores = std::move(scores);
        return e;
    };
    cu.user = entry("me", {{"a", 50}, {"Total", 50}});
    cu.friendList.push_back(entry("f1", {{"a", 80}, {"Total", 30}}));
    cu.friendList.push_back(entry("f2", {{"b", 10}}));
    cu.friendList.push_back(entry("f3", {{"a", 20}, {"Total", 90}}));
    // GetFriendList runs before the loop body and fills in the ranks that the body reads, so the
    // two cannot be swapped.
    auto order = [&](const std::string& board) {
        std::string out;
        for (UserEntry* e : cu.GetFriendList(board)) out += e->name + "=" + std::to_string(e->ranks[board]) + " ";
        return out;
    };
    // Highest score first: 80, 50, 20. f2 has no score on board a and is left out, just as the
    // player is on board b.
    EXPECT_EQ(order("a"), "f1=1 me=2 f3=3 ");
    EXPECT_EQ(order("b"), "f2=1 ");
    EXPECT_EQ(order("none"), "");
    // The totals are 90 for f3, 50 for the player and 30 for f1, hence second place.
    EXPECT_EQ(cu.user->GetMyRank("Total"), 2);
    EXPECT_EQ(cu.user->GetMyRank("b"), 0) << "no score there";
    cu.friendList.clear();
    // Drops the ranks worked out with the friends present, so the 1 below cannot be an old value.
    cu.user->ranks.clear();
    EXPECT_EQ(cu.user->GetMyRank("Total"), 1) << "alone, the player leads";
    CoreUser::instance = nullptr;
}

TEST(SocialSessionFile, KeepsTheLoginPrivatelyAndDropsADamagedOne) {
    TempDir dir;
    FileSystem::SetPersistentDataPath(dir.path);
    {
        // This session is gone before the file is examined, and Load runs on a new object, so the
        // login can only come from disk.
        SocialSession s;
        s.Store("token-value-123456", "555");
    }
    struct stat st {};
    ASSERT_EQ(::stat((dir.path + "/social/session.json").c_str(), &st), 0);
    // The mask removes the file type bits that st_mode also carries; what is left must be read and
    // write for the owner alone.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat((dir.path + "/social").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0077, 0u) << "the folder is the owner's only";
    SocialSession again;
    ASSERT_TRUE(again.Load());
    EXPECT_EQ(again.accessToken(), "token-value-123456");
    EXPECT_EQ(again.userId(), "555");
    // Covers text that does not parse, an array instead of an object, a token of the wrong type
    // and an empty token. The file is written anew for each case because a failed Load deletes it.
    for (const char* bad : {"", "{", "[]", R"({"token": 5, "userId": "1"})", R"({"token": "", "userId": "1"})"}) {
        ASSERT_TRUE(FileSystem::WriteAllText(dir.path + "/social/session.json", bad));
        SocialSession s;
        EXPECT_FALSE(s.Load()) << bad;
        EXPECT_FALSE(FileSystem::Exists(dir.path + "/social/session.json")) << bad;
    }
}

} // namespace
} // namespace pj::test
