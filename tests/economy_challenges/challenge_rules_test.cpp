// The challenges' rules on the stores alone (no screens): each kind's evaluation from the
// progress it counts, forced and unforced evaluation, stored statuses that make no sense, the
// new challenge, and the unlock checks CoreData runs.
#include <gtest/gtest.h>

#include <cctype>
#include <functional>

#include "analytics/analytic_helper.h"
#include "data/configuration.h"
#include "data/core_data.h"
#include "data/remote_files_data.h"
#include "economy/achievement_obj.h"
#include "engine/file_system.h"
#include "engine/game_object.h"
#include "engine/prefs.h"
#include "mobile/mobile_services.h"
#include "platform/headless/headless_backend.h"
#include "scenes/challenge_screens.h"
#include "tuning/remote_config.h"
#include "tuning/remote_variables.h"

namespace pj {
namespace {

using A = AchievementType;
using S = AchievementStatus;

// The stores with a catalogue of `songs` LOCK songs ("s0.mp3", ...) and `balls` balls.
struct Stores {
    std::unique_ptr<HeadlessBackend> hb;
    CoreData* core = nullptr;
    RemoteFilesData* files = nullptr;
    // Static state outlives a test, so it is reset before the new backend exists. Remote values
    // are set before the clock is stepped and before Configuration, RemoteFilesData and CoreData
    // are made, so a test's tuning is in place when they start.
    explicit Stores(int songs = 4, int balls = 8, std::map<std::string, std::string, std::less<>> remote = {}) {
        RemoteVariables::ResetForTests();
        RemoteConfig::instance().ResetForTests();
        MobileServices::instance().ResetForTests();
        AnalyticHelper::ResetForTests();
        Prefs::Close();
        hb = std::make_unique<HeadlessBackend>();
        GameObject::Create("RV")->AddComponent<RemoteVariables>();
        if (!remote.empty()) RemoteConfig::instance().SetValues(remote);
        hb->StepFor(1.1);
        GameObject::Create("Configuration")->AddComponent<Configuration>();
        files = GameObject::Create("Files")->AddComponent<RemoteFilesData>();
        core = GameObject::Create("CoreData")->AddComponent<CoreData>();
        hb->StepFrames(2);
        // The songs go straight into the catalogue with type LOCK. None counts as open until a
        // test stores "OPEN" under its path or unlocks it through CoreData.
        for (int i = 0; i < songs; ++i) {
            SongItemModel s;
            s.path = "s" + std::to_string(i) + ".mp3";
            s.name = "Song " + std::to_string(i);
            s.type = "LOCK";
            s.diamonds = 100;
            files->songList.Put(s);
        }
        // The size of this list is the number of balls, the bound for which owned balls count.
        core->ballGradient.resize(static_cast<size_t>(balls));
        AchievementObj::List().clear();
        AchievementObj::Install();
    }
    // The records are cleared first, then the backend goes, and the settings store is closed last,
    // so anything that touches the store while objects are destroyed still finds it open.
    ~Stores() {
        AchievementObj::List().clear();
        hb.reset();
        Prefs::Close();
    }
    // A one-challenge list; the record lives in the list.
    AchievementObj& Only(A type, int value, int diamonds = 10) {
        AchievementObj a;
        a.type = type;
        a.value = value;
        a.diamonds = diamonds;
        AchievementObj::List().assign(1, a);
        return AchievementObj::List().front();
    }
};

// Looked up at every use and not kept, because each Stores closes the settings store and a saved
// reference would outlast it.
Prefs& P() { return Prefs::Current(); }

TEST(ChallengeRules, EachKindCountsItsOwnProgress) {
    // One evaluation from a fresh store. `songs` is the catalogue's size, `setup` writes the
    // progress, and `valueAfter` differs from `value` only where a target of 0 stands for
    // everything and is replaced by the real total.
    struct Case {
        const char* what;
        A type;
        int value;
        int songs;
        std::function<void()> setup;
        S status;
        int current;
        int valueAfter;
    };
    // Some rows worked out: ",3,,4,,7," owns three balls, and ball 0 makes 4 of 5. With eight
    // balls, 12 and 37 are out of range and the count stays 4. Themes 1 to 4 and theme 0 make 5 of
    // 5, while theme 6 is ignored. A retry count of 70 is cut to the target of 50.
    const Case cases[] = {
        {"scores below the target show the highest", A::SCORE_250, 250, 3,
         [] {
             // The score kinds take the best single song and not a sum: the larger of 120 and 249
             // is 249, one short of 250, although both together would pass it.
             CoreData::SetBestScore(120, "s0.mp3");
             CoreData::SetBestScore(249, "s2.mp3");
         },
         S::LOCK, 249, 250},
        {"a score at the target reaches it", A::SCORE_250, 250, 3,
         [] {
             CoreData::SetBestScore(120, "s0.mp3");
             CoreData::SetBestScore(250, "s1.mp3");
         },
         S::UNLOCK, 250, 250},
        {"a best score of a song outside the catalogue counts nothing", A::SCORE_100, 100, 3,
         [] { CoreData::SetBestScore(400, "gone.mp3"); }, S::LOCK, 0, 100},
        {"a setting past the target stops at the target", A::RETRY_50, 50, 1, [] { P().SetInt("retry", 70); }, S::UNLOCK, 50, 50},
        {"a setting below the target shows itself", A::REVIVE_20, 20, 1, [] { P().SetInt("revive", 19); }, S::LOCK, 19, 20},
        {"the perfect streak", A::PERFECT_10, 10, 1, [] { P().SetInt("perfect_count", 10); }, S::UNLOCK, 10, 10},
        {"first on a leaderboard", A::HIGHEST_SCORE, 1, 1, [] { P().SetInt("istop1", 1); }, S::UNLOCK, 1, 1},
        {"all stars: the target becomes the catalogue's size", A::STARS_ALL, 0, 30,
         [] {
             // Only songs with the full three stars count. Three of them have that and the fourth
             // has two, so the count is 3 of 30.
             for (int i : {3, 7, 9}) CoreData::SetBestStars(3, "s" + std::to_string(i) + ".mp3");
             CoreData::SetBestStars(2, "s4.mp3");
         },
         S::LOCK, 3, 30},
        {"an empty catalogue keeps an all-target at 0", A::UNLOCK_SONG_ALL, 0, 0, [] {}, S::LOCK, 0, 0},
        {"open songs count by their state", A::UNLOCK_SONG_10, 10, 12,
         [] {
             // A song's open state is stored under its own path, so the test can write it directly
             // without running the unlock checks.
             for (int i = 0; i < 10; ++i) P().SetString("s" + std::to_string(i) + ".mp3", "OPEN");
         },
         S::UNLOCK, 10, 10},
        {"balls: ball 0 and the owned ones", A::UNLOCK_BALL_5, 5, 1, [] { P().SetString("balls", ",3,,4,,7,"); }, S::LOCK, 4, 5},
        {"balls beyond the number of balls do not count", A::UNLOCK_BALL_5, 5, 1,
         [] { P().SetString("balls", ",3,,4,,7,,12,,37,"); }, S::LOCK, 4, 5},
        {"all themes: 0 to 4", A::UNLOCK_THEME_ALL, 0, 1, [] { P().SetString("themes", ",1,,2,,3,,4,,6,"); }, S::UNLOCK, 5, 5},
        {"the login bonus paid is the first login", A::LOGIN_1ST, 1, 1, [] { P().SetInt("bonus_fb_login", 1); }, S::RECEIVED, 1,
         1},
        {"a share quest is never reached by evaluation", A::FB_SHARE, 0, 1, [] { P().SetInt("bonus_sharing", 1); }, S::LOCK, 0,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new set of stores for every case. Without it the scores of the first two cases would
        // leak into the third, which expects a count of 0.
        Stores s(c.songs);
        // Must follow Stores, whose constructor closes the settings store that was open before,
        // and must precede the evaluation that reads what it writes.
        c.setup();
        AchievementObj& a = s.Only(c.type, c.value);
        a.UpdateStatus(true);
        EXPECT_EQ(a.status, c.status);
        EXPECT_EQ(a.current, c.current);
        EXPECT_EQ(a.value, c.valueAfter);
        // The fallback -9 is no status, so a key that was not written fails the comparison and
        // cannot pass as LOCK.
        EXPECT_EQ(P().GetInt(a.StatusKey(), -9), static_cast<int>(c.status)) << "stored at every evaluation";
    }
}

TEST(ChallengeRules, ReceivedIsFinalAndOnlyAForcedEvaluationRecountsAReachedOne) {
    Stores s(3);
    CoreData::SetBestScore(300, "s1.mp3");
    AchievementObj& a = s.Only(A::SCORE_250, 250);
    a.UpdateStatus(true);
    ASSERT_EQ(a.status, S::UNLOCK);

    CoreData::SetBestScore(10, "s1.mp3"); // the count drops (a restore, a changed catalogue)
    a.UpdateStatus(false);
    EXPECT_EQ(a.status, S::UNLOCK) << "unforced: the stored status stands";
    a.UpdateStatus(true);
    EXPECT_EQ(a.status, S::LOCK) << "forced: recounted";

    // Reached again and then marked as claimed. The count drops below the target once more, so a
    // recount would give LOCK if RECEIVED were not final.
    CoreData::SetBestScore(300, "s1.mp3");
    a.UpdateStatus(true);
    a.SetStatus(S::RECEIVED);
    CoreData::SetBestScore(10, "s1.mp3");
    for (bool force : {false, true}) {
        a.UpdateStatus(force);
        EXPECT_EQ(a.status, S::RECEIVED) << "force " << force;
    }
}

TEST(ChallengeRules, AStoredStatusOutOfRangeIsEvaluatedAfresh) {
    // Values on both sides of the valid range, including 4, the lowest one that is too high.
    for (int stored : {-1, 4, 7, 99}) {
        SCOPED_TRACE(stored);
        Stores s(3);
        AchievementObj& a = s.Only(A::SCORE_100, 100, 25);
        P().SetInt(a.StatusKey(), stored);
        EXPECT_EQ(AchievementObj::StoredStatus(a.type), S::NONE);
        // Even an unforced evaluation counts here. The bad value reads as NONE, which is not a
        // status that stands, so the record falls to LOCK with no score stored.
        a.UpdateStatus(false);
        EXPECT_EQ(a.status, S::LOCK);
        // Exactly the target of 100. The record has to stop at UNLOCK, where the 25 diamonds can
        // still be claimed.
        CoreData::SetBestScore(100, "s0.mp3");
        a.UpdateStatus(true);
        EXPECT_EQ(a.status, S::UNLOCK) << "reached, still to be claimed: never marked paid by a bad value";
        EXPECT_EQ(P().GetInt(a.StatusKey(), -9), 1) << "the bad value is replaced";
    }
}

TEST(ChallengeRules, TheNewChallengeIsReceivedWhenReachedAndDecidesTheDecoyRows) {
    // A challenge is the new one when it counts open songs and its target equals the tuning value.
    // The last two cases each miss one half: a target of 5 against a tuning of 10, and a ball
    // challenge whose number does match.
    struct Case {
        const char* newChallenge; // the tuning value
        A type;
        int value;
        bool isNew;
    };
    const Case cases[] = {{"5", A::UNLOCK_SONG_5, 5, true},
                          {"10", A::UNLOCK_SONG_10, 10, true},
                          {"10", A::UNLOCK_SONG_5, 5, false},
                          {"5", A::UNLOCK_BALL_5, 5, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.newChallenge) + " " + std::string(AchievementTypeName(c.type)));
        // The tuning is given to the constructor, so each case needs its own Stores.
        Stores s(12, 8, {{"Unlock_NewChallenge", c.newChallenge}});
        AchievementObj& a = s.Only(c.type, c.value, 50);
        EXPECT_EQ(a.isNewChallenge(), c.isNew);
        a.UpdateStatus(true);
        EXPECT_FALSE(CoreData::CheckNewChallenge()) << "not reached yet";
        // Ten open songs meet both song targets, and five owned balls with ball 0 make 6 against a
        // target of 5. Every case is therefore reached, and only its being new or not can change
        // the outcome.
        for (int i = 0; i < 10; ++i) P().SetString("s" + std::to_string(i) + ".mp3", "OPEN");
        P().SetString("balls", ",1,,2,,3,,4,,5,");
        a.UpdateStatus(true);
        // The new challenge passes over UNLOCK because there is nothing to claim. The others wait
        // at UNLOCK for the player.
        EXPECT_EQ(a.status, c.isNew ? S::RECEIVED : S::UNLOCK);
        EXPECT_EQ(CoreData::CheckNewChallenge(), c.isNew);
    }
}

TEST(ChallengeRules, CheckNewChallengeStopsAtTheFirstNewChallengeOfTheList) {
    Stores s(12);
    AchievementObj a;
    a.type = A::UNLOCK_SONG_5;
    a.value = 5;
    AchievementObj b = a;
    b.type = A::UNLOCK_SONG_10;
    // The target of 5 makes this one new in spite of the 10 in its kind's name, so the list holds
    // two new challenges and their order matters.
    b.value = 5; // also new by its target, but second in the list
    AchievementObj::List() = {a, b};
    // The statuses are written under their store keys and the records in the list are left alone,
    // so the answer comes from the stored values.
    P().SetInt("achie_UNLOCK_SONG_5", static_cast<int>(S::LOCK));
    P().SetInt("achie_UNLOCK_SONG_10", static_cast<int>(S::RECEIVED));
    EXPECT_FALSE(CoreData::CheckNewChallenge());
    // UNLOCK on the first is enough for decoy rows; the check does not insist on RECEIVED.
    P().SetInt("achie_UNLOCK_SONG_5", static_cast<int>(S::UNLOCK));
    EXPECT_TRUE(CoreData::CheckNewChallenge());
}

TEST(ChallengeRules, UnlocksCheckTheirKindsOnlyWhenAsked) {
    Stores s(8);
    AchievementObj songs;
    // A small target keeps the setup short. The ball record is a copy and keeps the target of 2,
    // while the theme record gets 0, which stands for all themes.
    songs.type = A::UNLOCK_SONG_10;
    songs.value = 2;
    songs.diamonds = 40;
    AchievementObj balls = songs;
    balls.type = A::UNLOCK_BALL_5;
    AchievementObj themes = songs;
    themes.type = A::UNLOCK_THEME_ALL;
    themes.value = 0;
    AchievementObj::List() = {songs, balls, themes};
    // First evaluation: no song is open, only ball 0 of two balls, and only theme 0 of five
    // themes, so all three are locked and stored that way.
    CoreData::instance->UpdateAchievement();
    for (const AchievementObj& a : AchievementObj::List()) ASSERT_EQ(a.status, S::LOCK);

    // These unlocks already meet both targets, with two songs, and ball 3 beside ball 0. The
    // statuses stay at LOCK only because the last argument asks for no check.
    s.core->SetOpenSong("s0.mp3", false);
    s.core->SetOpenSong("s1.mp3", false);
    CoreData::SetOpenBall(3, false);
    EXPECT_EQ(AchievementObj::List()[0].status, S::LOCK) << "no check without the achievement flag";
    EXPECT_EQ(AchievementObj::List()[1].status, S::LOCK);

    // The same calls with the flag on. The check counts everything owned, so the earlier silent
    // unlocks are included: three songs and three balls.
    s.core->SetOpenSong("s2.mp3", true);
    CoreData::SetOpenBall(4, true);
    // The four themes and theme 0 make five. Only the last pass of the loop completes the set, and
    // the earlier checks leave it locked.
    for (int t = 1; t <= 4; ++t) CoreData::SetOpenTheme(t, true);
    EXPECT_EQ(AchievementObj::List()[0].status, S::UNLOCK);
    EXPECT_EQ(AchievementObj::List()[1].status, S::UNLOCK);
    EXPECT_EQ(AchievementObj::List()[2].status, S::UNLOCK);
    EXPECT_EQ(AchievementObj::List()[2].value, 5);
    // Every record carries 40 diamonds, so a single automatic payment would show up here on top of
    // the 15.
    EXPECT_EQ(s.core->GetDiamonds(), 15) << "reaching pays nothing: claiming does";
}

TEST(ChallengeRules, TheShippedListHasEveryKindOnceWithItsTarget) {
    Stores s;
    auto text = FileSystem::ReadAllText(std::string(PONDJUMP_SOURCE_DIR) + "/assets/scenes/challenges.json");
    ASSERT_TRUE(text);
    std::string error;
    ASSERT_TRUE(ParseChallengeList(*text, &error)) << error;
    // As many records as kinds, together with the loop below finding each kind, means that no kind
    // is listed twice.
    ASSERT_EQ(AchievementObj::List().size(), static_cast<size_t>(kAchievementTypeCount));
    // Kinds are numbered from 1, so the loop includes the count itself.
    for (int k = 1; k <= kAchievementTypeCount; ++k) {
        const auto type = static_cast<A>(k);
        const AchievementObj* a = AchievementObj::GetByType(type);
        ASSERT_TRUE(a) << AchievementTypeName(type);
        // The kind's name names its target ("SCORE_250" aims at 250, "_ALL" at everything).
        const std::string name(AchievementTypeName(type));
        // Takes what follows the last underscore: "SCORE_250" gives "250". LOGIN_1ST is excluded
        // below because its tail starts with a digit without being a target.
        const std::string tail = name.substr(name.rfind('_') + 1);
        if (tail == "ALL") {
            EXPECT_EQ(a->value, 0) << name;
        } else if (std::isdigit(static_cast<unsigned char>(tail[0])) && name != "LOGIN_1ST") {
            EXPECT_EQ(a->value, std::stoi(tail)) << name;
        }
        EXPECT_FALSE(a->icon.empty()) << name;
        // The new challenge pays nothing, so it alone may have no reward.
        if (!a->isNewChallenge()) {
            EXPECT_GT(a->diamonds, 0) << name;
        }
    }
    EXPECT_TRUE(AchievementObj::GetByType(A::UNLOCK_SONG_5)->isNewChallenge()) << "with the default tuning";
}

TEST(ChallengeRules, ABrokenListFileIsRefusedAndUnknownKindsAreSkipped) {
    Stores s;
    // Two placeholder records. A refused file has to leave exactly these, so parsing may not clear
    // the list before the whole file has been accepted.
    AchievementObj::List().assign(2, AchievementObj{});
    std::string error;
    // Broken at different depths: no text, an unclosed object, an array at the top, a list that is
    // no array, an entry without a type, and a type that is a number. A type that is missing or no
    // string refuses the whole file, whereas an unknown name only skips its entry.
    for (const char* bad : {"", "{", "[1,2]", "{\"challenges\": 3}", "{\"challenges\": [{\"icon\": \"x\"}]}",
                            "{\"challenges\": [{\"type\": 5}]}"}) {
        EXPECT_FALSE(ParseChallengeList(bad, &error)) << bad;
        EXPECT_EQ(AchievementObj::List().size(), 2u) << "a refused file leaves the list: " << bad;
    }
    // Entries that name no kind, or whose reward or target is no whole number from 0 to a
    // million (a reward below 0 would charge the player), are skipped.
    ASSERT_TRUE(ParseChallengeList(R"({"challenges": [{"type": "SCORE_9000"}, {"type": "RETRY_50", "value": 50},
        {"type": "SCORE_100", "diamonds": -3}, {"type": "SCORE_250", "diamonds": 2e57},
        {"type": "SCORE_500", "value": 1.5}, {"type": "SCORE_1000", "value": 2147483648}]})",
                                   &error));
    // The accepted file replaces the two placeholders, and one of its six entries survives.
    ASSERT_EQ(AchievementObj::List().size(), 1u);
    EXPECT_EQ(AchievementObj::List()[0].type, A::RETRY_50);
    EXPECT_EQ(AchievementObj::List()[0].value, 50);
}

} // namespace
} // namespace pj

namespace pj {
namespace {

// A refresh answers the song kinds from one walk of the catalogue: it must agree with each
// challenge's own walk whatever the stores hold.
TEST(ChallengeRules, ARefreshAgreesWithEachChallengesOwnWalk) {
    const AchievementType kinds[] = {AchievementType::SCORE_100,     AchievementType::SCORE_250,
                                     AchievementType::STARS_1,       AchievementType::STARS_ALL,
                                     AchievementType::UNLOCK_SONG_5, AchievementType::UNLOCK_SONG_ALL};
    // No songs, a single one and several, since an empty catalogue and the "all" targets are where
    // two ways of counting could part.
    for (int songs : {0, 1, 7}) {
        for (unsigned seed = 1; seed <= 6; ++seed) {
            SCOPED_TRACE("songs " + std::to_string(songs) + " seed " + std::to_string(seed));
            Stores s(songs);
            unsigned r = seed;
            // A small generator with a fixed seed, so a failing seed gives the same data again.
            // The multiplication wraps, which is defined for unsigned numbers, and the shift drops
            // the low bits, which vary least in such a generator.
            auto next = [&r] { return (r = r * 1103515245u + 12345u) >> 16; };
            for (int i = 0; i < songs; ++i) {
                const std::string id = "s" + std::to_string(i) + ".mp3";
                // Scores run from 0 to 299 and stars from 0 to 3, so the targets of 100 and 250
                // fall on both sides of what is stored. About half of the songs are opened.
                CoreData::SetBestScore(static_cast<int>(next() % 300), id);
                CoreData::SetBestStars(static_cast<int>(next() % 4), id);
                if (next() % 2) Prefs::Current().SetString(id, "OPEN");
            }
            // Six kinds with seven targets make 42 records, with -1 and 0 among the targets to
            // cover the "all" and nonsense ranges.
            std::deque<AchievementObj> list;
            for (AchievementType k : kinds)
                for (int value : {-1, 0, 1, 3, 7, 100, 250}) {
                    AchievementObj a;
                    a.type = k;
                    a.value = value;
                    list.push_back(a);
                }
            std::deque<AchievementObj> walked = list;
            for (size_t i = 0; i < walked.size(); ++i) {
                // Each challenge alone, with a fresh store key.
                Prefs::Current().DeleteKey(walked[i].StatusKey());
                walked[i].UpdateStatus(true);
                Prefs::Current().DeleteKey(walked[i].StatusKey());
                // The refresh starts from the untouched copy in `list`, because the walk may
                // already have replaced the target in `walked`.
                AchievementObj::List() = {list[i]};
                AchievementObj::UpdateAll();
                const AchievementObj& refreshed = AchievementObj::List()[0];
                EXPECT_EQ(refreshed.status, walked[i].status) << AchievementTypeName(list[i].type) << " " << list[i].value;
                EXPECT_EQ(refreshed.current, walked[i].current) << AchievementTypeName(list[i].type) << " " << list[i].value;
                // The target is compared too, since an "all" challenge has its target rewritten to
                // the catalogue's size by either route.
                EXPECT_EQ(refreshed.value, walked[i].value) << AchievementTypeName(list[i].type) << " " << list[i].value;
            }
        }
    }
}

} // namespace
} // namespace pj
