// The progress and settings stores on Prefs: fresh-install values, unlock lists, themes,
// the current song, A/B cases and sessions; unlocking a catalogue song (its report, count and
// theme), themes of songs, choices that report only when they change, when ads may be shown,
// the analytics location and what a trip to the background stores.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "data/configuration.h"
#include "data/core_data.h"
#include "data/remote_files_data.h"
#include "engine/prefs.h"
#include "tuning/remote_variables.h"
#include "platform/headless/headless_backend.h"
#include "analytics/analytic_helper.h"
#include "mobile/mobile_services.h"
#include "tuning/remote_config.h"

namespace pj {
namespace {

// Builds a fresh headless engine for each test and checks the stores through what they leave
// behind. The Stores fixture resets the process-wide singletons, starts a backend, runs the remote
// variables for a while and then adds the three components. A test calls a store method and reads
// the outcome from the Prefs key it wrote, from the analytics queue searched by Last and Param, or
// from a getter. Because static getters and components share one Prefs, a test may also plant a
// key and expect the getter to honour it. Statics such as Configuration::Now outlive the fixture,
// so a test that replaces one puts it back.
struct Stores {
    std::unique_ptr<HeadlessBackend> hb;
    Configuration* conf = nullptr;
    CoreData* core = nullptr;
    RemoteFilesData* files = nullptr;
    explicit Stores(std::map<std::string, std::string, std::less<>> remote = {}) {
        // These resets reach state that earlier tests in the same process leave behind, so they
        // run before the new backend exists.
        RemoteVariables::ResetForTests();
        RemoteConfig::instance().ResetForTests();
        MobileServices::instance().ResetForTests();
        AnalyticHelper::ResetForTests();
        Prefs::Close();
        hb = std::make_unique<HeadlessBackend>();
        GameObject::Create("RV")->AddComponent<RemoteVariables>();
        // The values go in before any frame is stepped, so the remote variables have the next 1.1
        // seconds to pick them up before the stores are created. An empty map sets nothing and
        // leaves the defaults in force.
        if (!remote.empty()) RemoteConfig::instance().SetValues(remote);
        hb->StepFor(1.1);
        conf = GameObject::Create("Configuration")->AddComponent<Configuration>();
        files = GameObject::Create("Files")->AddComponent<RemoteFilesData>();
        core = GameObject::Create("CoreData")->AddComponent<CoreData>();
        // These frames start the components, and the first one counts a session, so a test begins
        // with Session_ID at 1 and not at 0.
        hb->StepFrames(2);
    }
    ~Stores() {
        // The explicit reset ends the backend while Prefs is still open; left to the member's own
        // destructor, it would go only after Prefs::Close.
        hb.reset();
        Prefs::Close();
    }
};

// Parameters of the last queued analytics event with this name (empty when none).
EventParams Last(const std::string& name, size_t* count = nullptr) {
    EventParams out;
    size_t n = 0;
    // Each match overwrites the previous one, so the newest event wins. The count covers the whole
    // queue since the fixture reset it, which is why tests compare totals and not increments.
    for (const auto& [ev, params] : AnalyticHelper::QueueData())
        if (ev == name) {
            out = params;
            ++n;
        }
    if (count) *count = n;
    return out;
}

// Returns the first value stored under the key. The marker text keeps a missing parameter distinct
// from one that is present but empty.
std::string Param(const EventParams& p, const std::string& key) {
    for (const auto& [k, v] : p)
        if (k == key) return v;
    return "<absent>";
}

TEST(ProgressStore, FreshInstall) {
    Stores s;
    EXPECT_EQ(s.core->GetDiamonds(), 15);
    EXPECT_TRUE(CoreData::IsOpenBall(0));
    EXPECT_FALSE(CoreData::IsOpenBall(1));
    EXPECT_TRUE(CoreData::IsOpenTheme(0));
    EXPECT_TRUE(CoreData::IsOpenTheme(RemoteVariables::DefaultTheme()));
    EXPECT_TRUE(s.conf->MusicIsOn());
    EXPECT_TRUE(s.conf->SoundIsOn());
    EXPECT_TRUE(Configuration::IntroIsOn());
    EXPECT_EQ(Configuration::GetDailyGiftNumber(), -1);
    std::time_t day = Configuration::ParseDateTime(Configuration::GetDailyGiftDate());
    // With no gift taken yet, the date reads as one day ago: 24 * 3600 = 86400 seconds, give or
    // take 5 for the time the test itself needs.
    EXPECT_NEAR(std::difftime(std::time(nullptr), day), 24 * 3600, 5);
    EXPECT_EQ(Configuration::GetDataVersion(), "4.0");
    EXPECT_EQ(Configuration::GetLanguageVersion(), "2.0");
    EXPECT_EQ(Prefs::Current().GetInt("Session_ID", 0), 1) << "the first frame counts a session";
}

TEST(ProgressStore, BallListsMatchWholeNumbers) {
    Stores s;
    CoreData::SetOpenBall(3, false);
    CoreData::SetOpenBall(7, false);
    // Each id sits between its own pair of commas, so the digits of 3 and 7 cannot be mistaken for
    // ball 37 below.
    EXPECT_EQ(Prefs::Current().GetString("balls"), ",3,,7,");
    EXPECT_TRUE(CoreData::IsOpenBall(3));
    EXPECT_TRUE(CoreData::IsOpenBall(7));
    EXPECT_FALSE(CoreData::IsOpenBall(37));
    // The queue already holds events from the two unlocks above, so the repeat is measured against
    // its present size.
    size_t events = AnalyticHelper::QueueData().size();
    CoreData::SetOpenBall(3, false);
    EXPECT_EQ(AnalyticHelper::QueueData().size(), events) << "an open ball reports nothing";
    EXPECT_EQ(Prefs::Current().GetString("balls"), ",3,,7,");
}

TEST(ProgressStore, UnlockAllSongsTwoOpensSongsOnlyOneOpensEverything) {
    {
        // The inner scope ends this fixture before the next one is built, since both work on the
        // same process-wide state.
        Stores s(std::map<std::string, std::string, std::less<>>{{"UnlockAllSongs", "2"}});
        // The song has no stored state, so the LOCK passed in would decide if the remote value did
        // not override it.
        EXPECT_EQ(CoreData::GetSongType("x.mp3", "LOCK"), SONGTYPE::OPEN);
        EXPECT_FALSE(CoreData::IsOpenBall(4));
        EXPECT_FALSE(CoreData::IsOpenTheme(3));
    }
    Stores s(std::map<std::string, std::string, std::less<>>{{"UnlockAllSongs", "1"}});
    EXPECT_TRUE(CoreData::IsOpenBall(4));
    EXPECT_TRUE(CoreData::IsOpenTheme(3));
}

TEST(ProgressStore, SongStateTextsAndUnreadableOnes) {
    Stores s;
    EXPECT_EQ(CoreData::GetSongType("a.mp3", "VIDEO"), SONGTYPE::VIDEO);
    // A song's state is stored under its bare path. Once there, it wins over the catalogue type
    // passed as the second argument, which only serves while nothing is stored.
    Prefs::Current().SetString("a.mp3", "OPEN");
    EXPECT_EQ(CoreData::GetSongType("a.mp3", "VIDEO"), SONGTYPE::OPEN);
    EXPECT_EQ(CoreData::GetSongType("b.mp3", "SOMETHING"), SONGTYPE::LOCK) << "unreadable reads as locked";
}

TEST(ProgressStore, ThemeOrderIsAPermutationAndServesTwoUnlocksEach) {
    Stores s;
    const std::vector<int>& order = s.core->GetThemeArray();
    ASSERT_EQ(order.size(), 8u);
    EXPECT_EQ(std::set<int>(order.begin(), order.end()).size(), 8u);
    std::string stored = Prefs::Current().GetString("ThemeArray");
    EXPECT_EQ(std::count(stored.begin(), stored.end(), ','), 7);
    // The index is (unlocked - 1) % 16 / 2, so two unlocks in a row share a theme: 3 and 4 give 2
    // / 2 and 3 / 2, both 1. Unlock 16 gives 15 / 2 = 7, the last entry, and 17 wraps round to 0.
    struct Case {
        int unlocked, index;
    } cases[] = {{1, 0}, {2, 0}, {3, 1}, {4, 1}, {16, 7}, {17, 0}};
    for (const Case& c : cases) {
        Prefs::Current().SetInt("SongUnlockCount", c.unlocked);
        s.core->SetSelectedThemeBySong("song.mp3", false);
        // A song's theme has its own key, the path followed directly by selected_theme.
        EXPECT_EQ(Prefs::Current().GetInt("song.mp3selected_theme", -1), order[c.index]) << c.unlocked;
    }
    // The order is kept in memory, so it is emptied to have the planted text read. The two-entry
    // result shows that stored text is taken as it is and not filled up to eight.
    s.core->themeArray.clear();
    Prefs::Current().SetString("ThemeArray", "1,0");
    EXPECT_EQ(s.core->GetThemeArray(), (std::vector<int>{1, 0}));
    // The forced theme wins over the one stored for the song in the loop above, and it need not be
    // in the order, which is now just 1 and 0.
    s.conf->forceTheme = 2;
    EXPECT_EQ(CoreData::GetSelectedTheme("song.mp3"), 2);
}

TEST(ProgressStore, CurrentSongFallsBackToTheFirstOpenSong) {
    Stores s;
    s.files->LoadConfigDataFromText(R"([{"path":"a.mp3","name":"A","type":"LOCK"},{"path":"b.mp3","name":"B","type":"OPEN"}])");
    CoreData::SetCurrentSong("gone.mp3");
    EXPECT_EQ(s.core->GetCurrentSong().path, "b.mp3");
    // The fallback is for paths the catalogue does not hold. A locked song that is in it stays the
    // current song.
    CoreData::SetCurrentSong("a.mp3");
    EXPECT_EQ(s.core->GetCurrentSong().path, "a.mp3");
    EXPECT_FALSE(s.files->LoadConfigDataFromText("{not json")) << "a broken catalogue leaves the old one";
    EXPECT_EQ(s.files->songList.size(), 2u);
}

TEST(ProgressStore, DiamondsRaiseTheEventAndPersist) {
    Stores s;
    int raised = 0;
    CoreData::OnChangeDiamond().AddListener([&] { ++raised; });
    // A fresh install has 15 diamonds, so the balance becomes 15 - 20 = -5.
    s.core->IncreaseDiamonds(-20);
    EXPECT_EQ(s.core->GetDiamonds(), -5) << "no lower bound: payers check first";
    EXPECT_EQ(Prefs::Current().GetInt("diamonds", 0), -5);
    EXPECT_EQ(raised, 1);
    // The event is static and the listener refers to a local counter, so it has to go before the
    // test returns.
    CoreData::OnChangeDiamond().RemoveAllListeners();
    CoreData::OnChangeDiamond().AddListener([] {});
}

TEST(SettingsStore, ABTestCaseIsDrawnOnceAndKept) {
    Stores s;
    int first = Configuration::GetABTestID(3, "Reborn_Diamond");
    EXPECT_GE(first, 1);
    EXPECT_LE(first, 3);
    // If the case were drawn anew with even odds on each call, five equal answers would still turn
    // up by luck about once in 243 runs.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(Configuration::GetABTestID(3, "Reborn_Diamond"), first);
    EXPECT_TRUE(Prefs::Current().HasKey("ABTest_opReborn_Diamond"));
}

TEST(SettingsStore, SessionRestartsAfterMoreThanThirtyMinutesAway) {
    Stores s;
    // Static storage lets the lambda read the variable without a capture, while the test moves the
    // clock by changing it.
    static std::time_t now = 1'700'000'000;
    Configuration::Now = [] { return now; };
    s.conf->OnApplicationPause(true);
    int id = s.conf->sessionID;
    // 1859 seconds are 30 whole minutes, which is not yet more than thirty. The second absence,
    // 1860 seconds, makes 31 and starts a new session.
    now += 30 * 60 + 59;
    s.conf->OnApplicationPause(false);
    EXPECT_EQ(s.conf->sessionID, id);
    // Pausing again makes the next absence count from here and not from the first pause.
    s.conf->OnApplicationPause(true);
    now += 31 * 60;
    s.conf->OnApplicationPause(false);
    EXPECT_EQ(s.conf->sessionID, id + 1);
    EXPECT_FALSE(Prefs::Current().HasKey("Session_Duration")) << "the ended session was reported";
    Configuration::Now = [] { return std::time(nullptr); };
}

TEST(ProgressStoreUnlock, OpeningASongReportsCountsAndGivesItATheme) {
    Stores s;
    s.files->LoadConfigDataFromText(R"([{"path":"a.mp3","name":"A","type":"OPEN","diamonds":0},)"
                                    R"({"path":"b.mp3","name":"B","type":"LOCK","diamonds":30},)"
                                    R"({"path":"c.mp3","name":"C","type":"VIDEO","diamonds":30}])");
    EXPECT_EQ(CoreData::SongUnlockCount(), 1) << "counted from the catalogue once";
    const std::vector<int> order = s.core->GetThemeArray();

    s.core->SetOpenSong("b.mp3", false);
    // The catalogue still says LOCK; the unlock lives in Prefs alone.
    EXPECT_EQ(Prefs::Current().GetString("b.mp3"), "OPEN");
    EXPECT_EQ(CoreData::GetSongType("b.mp3", "LOCK"), SONGTYPE::OPEN);
    EXPECT_EQ(Prefs::Current().GetInt("SongUnlockCount"), 2);
    size_t buys = 0;
    EventParams buy = Last("item_buy", &buys);
    EXPECT_EQ(buys, 1u);
    EXPECT_EQ(Param(buy, "item_type"), "SONG");
    EXPECT_EQ(Param(buy, "item_name"), "B");
    EXPECT_EQ(Param(buy, "item_id"), "b.mp3");
    EXPECT_NE(Param(buy, "item_value").find("30"), std::string::npos) << "a LOCK song is worth its price";
    // Second unlock: (2 - 1) % 16 / 2 = 0.
    EXPECT_EQ(Prefs::Current().GetInt("b.mp3selected_theme", -1), order[0]);

    s.core->SetOpenSong("b.mp3", false);
    Last("item_buy", &buys);
    EXPECT_EQ(buys, 1u) << "an open song reports nothing";
    EXPECT_EQ(Prefs::Current().GetInt("SongUnlockCount"), 2);

    s.core->SetOpenSong("c.mp3", false);
    EXPECT_EQ(Param(Last("item_buy"), "item_value").find("30"), std::string::npos) << "a video song is worth 0";
    EXPECT_EQ(Prefs::Current().GetInt("SongUnlockCount"), 3);
    // Third unlock: (3 - 1) % 16 / 2 = 1, so the theme moves on to the next entry.
    EXPECT_EQ(Prefs::Current().GetInt("c.mp3selected_theme", -1), order[1]);
}

TEST(ProgressStoreThemes, ASongsThemeIsDrawnOnceAndMustBeInTheOrder) {
    Stores s;
    s.core->themeArray.clear();
    Prefs::Current().SetString("ThemeArray", "5,3");
    int drawn = CoreData::GetSelectedTheme("x.mp3");
    EXPECT_TRUE(drawn == 5 || drawn == 3);
    // The draw is stored on first use, and that is what makes the repeated reads below agree.
    EXPECT_EQ(Prefs::Current().GetInt("x.mp3selected_theme", -1), drawn);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(CoreData::GetSelectedTheme("x.mp3"), drawn);
    Prefs::Current().SetInt("y.mp3selected_theme", 7);
    EXPECT_EQ(CoreData::GetSelectedTheme("y.mp3"), 5) << "a theme outside the order reads as its first";
}

TEST(ProgressStoreChoices, BallAndThemeChoicesReportOnlyWhenTheyChange) {
    Stores s;
    size_t n = 0;
    // Ball 0 is already selected on a fresh install, so choosing it is no change.
    CoreData::SetSelectedBall(0);
    Last("item_usage", &n);
    EXPECT_EQ(n, 0u);
    CoreData::SetSelectedBall(4);
    EventParams use = Last("item_usage", &n);
    EXPECT_EQ(n, 1u);
    EXPECT_EQ(Param(use, "item_type"), "SONG");
    EXPECT_EQ(Param(use, "item_name"), "4");
    EXPECT_EQ(CoreData::GetSelectedBall(), 4);

    int now = CoreData::GetSelectedTheme("");
    auto themeEvents = [] {
        return std::count_if(MobileServices::instance().EngineEvents().begin(), MobileServices::instance().EngineEvents().end(),
                             [](const auto& e) { return e.name == "Change_Theme"; });
    };
    // Only growth from this point counts, as earlier steps may have logged theme events of their
    // own.
    auto before = themeEvents();
    s.core->SetSelectedTheme(now);
    EXPECT_EQ(themeEvents(), before);
    // The entries of the order are distinct, so when the first equals the current theme the second
    // is sure to differ.
    int other = s.core->GetThemeArray()[0] == now ? s.core->GetThemeArray()[1] : s.core->GetThemeArray()[0];
    s.core->SetSelectedTheme(other);
    EXPECT_EQ(themeEvents(), before + 1);
    EXPECT_EQ(Prefs::Current().GetInt("selected_theme", -1), other);
}

TEST(SettingsStoreAds, AdsNeedThreeUnlockedSongsOrTheTutorialMark) {
    struct Case {
        int unlocked;
        bool tutorialAd;
        bool available;
    } cases[] = {{2, false, false}, {3, false, true}, {1, true, true}};
    for (const Case& c : cases) {
        // A new fixture for each case keeps the tutorial mark and the count of one row out of the
        // next.
        Stores s;
        Prefs::Current().SetInt("SongUnlockCount", c.unlocked);
        if (c.tutorialAd) Configuration::SetTutorialAdOn();
        EXPECT_EQ(Configuration::isAdAvailable(), c.available) << c.unlocked << " " << c.tutorialAd;
    }
}

TEST(SettingsStoreLocation, ADialogHidesTheScreenUntilItCloses) {
    Stores s;
    s.conf->SetCurrentLocation(LOCATION_NAME::HOME, false);
    EXPECT_EQ(Param(Last("screen"), "item_name"), "HOME");
    s.conf->SetCurrentLocation(LOCATION_NAME::SHOP, true);
    EXPECT_EQ(s.conf->GetCurrentLocation(), "SHOP");
    s.conf->SetCurrentLocation(LOCATION_NAME::POPUP_CLOSE, true);
    EXPECT_EQ(Param(Last("screen"), "item_name"), "POPUP_CLOSE");
    // Closing is reported as a location of its own, yet the current location goes back to the
    // screen that was set before the dialog.
    EXPECT_EQ(s.conf->GetCurrentLocation(), "HOME");
}

TEST(SettingsStoreSession, GoingToTheBackgroundStoresTheSessionTimes) {
    Stores s;
    std::time_t now = 1'700'000'000;
    Configuration::Now = [] { return std::time_t{1'700'000'000}; };
    s.conf->OnApplicationPause(false); // resume: the active span starts now
    s.conf->playDuration = 12.5f;
    // The time is spelled out again because a lambda without captures cannot read the local now.
    Configuration::Now = [] { return std::time_t{1'700'000'000 + 90}; };
    s.conf->OnApplicationPause(true);
    // The default of -1 tells a missing key from a stored zero. The span is 90 seconds, from the
    // resume to this pause.
    EXPECT_FLOAT_EQ(Prefs::Current().GetFloat("Session_Duration", -1), 90.0f);
    EXPECT_FLOAT_EQ(Prefs::Current().GetFloat("Session_Play", -1), 12.5f);
    EXPECT_EQ(s.conf->lastActiveTime, now + 90);
    Configuration::Now = [] { return std::time(nullptr); };

    // Still 0 here, so the pause above did not set the mark; only scheduling does.
    EXPECT_EQ(Prefs::Current().GetInt("SetupNotification", 0), 0);
    Configuration::ScheduleNotification();
    EXPECT_EQ(Prefs::Current().GetInt("SetupNotification", 0), 1);
}

TEST(SettingsStoreABTest, NewVariantFollowsTheTestCase) {
    Stores s;
    EXPECT_FALSE(Configuration::IsABTestNew()) << "no test running";
    s.conf->activeABTest = true;
    s.conf->abTestName = "Probe";
    // A case set on the component decides by itself, and B is the one that counts as new.
    s.conf->testCase = ABTestCase::B;
    EXPECT_TRUE(Configuration::IsABTestNew());
    s.conf->testCase = ABTestCase::C;
    EXPECT_FALSE(Configuration::IsABTestNew());
    s.conf->testCase = ABTestCase::Auto;
    // With Auto the case comes from the stored draw. Planting the key avoids a random one: 2 reads
    // as new and 1 does not.
    Prefs::Current().SetInt("ABTest_opProbe", 2);
    EXPECT_TRUE(Configuration::IsABTestNew());
    Prefs::Current().SetInt("ABTest_opProbe", 1);
    EXPECT_FALSE(Configuration::IsABTestNew());
}

} // namespace
} // namespace pj
