// The progress and settings stores on Prefs: fresh-install values, unlock lists, themes,
// the current song, A/B cases and sessions.
#include <gtest/gtest.h>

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

struct Stores {
    std::unique_ptr<HeadlessBackend> hb;
    Configuration* conf = nullptr;
    CoreData* core = nullptr;
    RemoteFilesData* files = nullptr;
    explicit Stores(std::map<std::string, std::string, std::less<>> remote = {}) {
        RemoteVariables::ResetForTests();
        RemoteConfig::instance().ResetForTests();
        MobileServices::instance().ResetForTests();
        AnalyticHelper::ResetForTests();
        Prefs::Close();
        hb = std::make_unique<HeadlessBackend>();
        GameObject::Create("RV")->AddComponent<RemoteVariables>();
        if (!remote.empty()) RemoteConfig::instance().SetValues(remote);
        hb->StepFor(1.1);
        conf = GameObject::Create("Configuration")->AddComponent<Configuration>();
        files = GameObject::Create("Files")->AddComponent<RemoteFilesData>();
        core = GameObject::Create("CoreData")->AddComponent<CoreData>();
        hb->StepFrames(2);
    }
};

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
    EXPECT_NEAR(std::difftime(std::time(nullptr), day), 24 * 3600, 5);
    EXPECT_EQ(Configuration::GetDataVersion(), "4.0");
    EXPECT_EQ(Configuration::GetLanguageVersion(), "2.0");
    EXPECT_EQ(Prefs::Current().GetInt("Session_ID", 0), 1) << "the first frame counts a session";
}

TEST(ProgressStore, BallListsMatchWholeNumbers) {
    Stores s;
    CoreData::SetOpenBall(3, false);
    CoreData::SetOpenBall(7, false);
    EXPECT_EQ(Prefs::Current().GetString("balls"), ",3,,7,");
    EXPECT_TRUE(CoreData::IsOpenBall(3));
    EXPECT_TRUE(CoreData::IsOpenBall(7));
    EXPECT_FALSE(CoreData::IsOpenBall(37));
    size_t events = AnalyticHelper::QueueData().size();
    CoreData::SetOpenBall(3, false);
    EXPECT_EQ(AnalyticHelper::QueueData().size(), events) << "an open ball reports nothing";
    EXPECT_EQ(Prefs::Current().GetString("balls"), ",3,,7,");
}

TEST(ProgressStore, UnlockAllSongsTwoOpensSongsOnlyOneOpensEverything) {
    {
        Stores s(std::map<std::string, std::string, std::less<>>{{"UnlockAllSongs", "2"}});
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
    struct Case { int unlocked, index; } cases[] = {{1, 0}, {2, 0}, {3, 1}, {4, 1}, {16, 7}, {17, 0}};
    for (const Case& c : cases) {
        Prefs::Current().SetInt("SongUnlockCount", c.unlocked);
        s.core->SetSelectedThemeBySong("song.mp3", false);
        EXPECT_EQ(Prefs::Current().GetInt("song.mp3selected_theme", -1), order[c.index]) << c.unlocked;
    }
    s.core->themeArray.clear();
    Prefs::Current().SetString("ThemeArray", "1,0");
    EXPECT_EQ(s.core->GetThemeArray(), (std::vector<int>{1, 0}));
    s.conf->forceTheme = 2;
    EXPECT_EQ(CoreData::GetSelectedTheme("song.mp3"), 2);
}

TEST(ProgressStore, CurrentSongFallsBackToTheFirstOpenSong) {
    Stores s;
    s.files->LoadConfigDataFromText(R"([{"path":"a.mp3","name":"A","type":"LOCK"},{"path":"b.mp3","name":"B","type":"OPEN"}])");
    CoreData::SetCurrentSong("gone.mp3");
    EXPECT_EQ(s.core->GetCurrentSong().path, "b.mp3");
    CoreData::SetCurrentSong("a.mp3");
    EXPECT_EQ(s.core->GetCurrentSong().path, "a.mp3");
    EXPECT_FALSE(s.files->LoadConfigDataFromText("{not json")) << "a broken catalogue leaves the old one";
    EXPECT_EQ(s.files->songList.size(), 2u);
}

TEST(ProgressStore, DiamondsRaiseTheEventAndPersist) {
    Stores s;
    int raised = 0;
    CoreData::OnChangeDiamond().AddListener([&] { ++raised; });
    s.core->IncreaseDiamonds(-20);
    EXPECT_EQ(s.core->GetDiamonds(), -5) << "no lower bound: payers check first";
    EXPECT_EQ(Prefs::Current().GetInt("diamonds", 0), -5);
    EXPECT_EQ(raised, 1);
    CoreData::OnChangeDiamond().RemoveAllListeners();
    CoreData::OnChangeDiamond().AddListener([] {});
}

TEST(SettingsStore, ABTestCaseIsDrawnOnceAndKept) {
    Stores s;
    int first = Configuration::GetABTestID(3, "Reborn_Diamond");
    EXPECT_GE(first, 1);
    EXPECT_LE(first, 3);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(Configuration::GetABTestID(3, "Reborn_Diamond"), first);
    EXPECT_TRUE(Prefs::Current().HasKey("ABTest_opReborn_Diamond"));
}

TEST(SettingsStore, SessionRestartsAfterMoreThanThirtyMinutesAway) {
    Stores s;
    static std::time_t now = 1'700'000'000;
    Configuration::Now = [] { return now; };
    s.conf->OnApplicationPause(true);
    int id = s.conf->sessionID;
    now += 30 * 60 + 59;
    s.conf->OnApplicationPause(false);
    EXPECT_EQ(s.conf->sessionID, id);
    s.conf->OnApplicationPause(true);
    now += 31 * 60;
    s.conf->OnApplicationPause(false);
    EXPECT_EQ(s.conf->sessionID, id + 1);
    EXPECT_FALSE(Prefs::Current().HasKey("Session_Duration")) << "the ended session was reported";
    Configuration::Now = [] { return std::time(nullptr); };
}

} // namespace
} // namespace pj
