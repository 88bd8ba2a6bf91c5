// What the stores keep across a restart of their objects (the music and sound switches, the
// balance, file versions), what the settings store does at start, sessions and the back key
// outside a run, what unlocking a ball reports, counting unlocks with no catalogue store, song
// themes with no progress object, and the analytics name of every location.
#include <gtest/gtest.h>

#include "data/configuration.h"
#include "data/core_data.h"
#include "analytics/location_name.h"
#include "data/remote_files_data.h"
#include "engine/game_object.h"
#include "engine/prefs.h"
#include "engine/time.h"
#include "tuning/remote_variables.h"
#include "platform/headless/headless_backend.h"
#include "analytics/analytic_helper.h"
#include "mobile/mobile_services.h"
#include "tuning/remote_config.h"

namespace pj {
namespace {

// These tests run the settings and progress stores on a headless backend and compare what they
// return with what was written through Prefs. A Stores object builds a fresh world in a fixed
// order: shared state is reset, the backend is made, then remote variables, settings, files and
// progress. Restart() replaces the two store objects while Prefs stays open, so a value read
// afterwards has outlived the objects that wrote it. Several tests also touch process-wide state,
// such as the Configuration::Now clock and the Time fields, which Stores does not reset.
struct Stores {
    std::unique_ptr<HeadlessBackend> hb;
    Configuration* conf = nullptr;
    CoreData* core = nullptr;
    explicit Stores(bool withFiles = true) {
        RemoteVariables::ResetForTests();
        RemoteConfig::instance().ResetForTests();
        MobileServices::instance().ResetForTests();
        AnalyticHelper::ResetForTests();
        Prefs::Close();
        hb = std::make_unique<HeadlessBackend>();
        GameObject::Create("RV")->AddComponent<RemoteVariables>();
        hb->StepFor(1.1);
        conf = GameObject::Create("Configuration")->AddComponent<Configuration>();
        if (withFiles) GameObject::Create("Files")->AddComponent<RemoteFilesData>();
        core = GameObject::Create("CoreData")->AddComponent<CoreData>();
        hb->StepFrames(2);
    }
    // The backend is reset by hand because members are destroyed after the destructor body, which
    // would put its end behind Prefs::Close().
    ~Stores() {
        hb.reset();
        Prefs::Close();
    }
    // Destroys both stores and makes them again, as a new launch does, on the same settings.
    void Restart() {
        // The frame stepped after both Destroy calls lets the old objects go before their
        // successors are made. Both pointers are then replaced, so a copy of conf or core taken
        // before the restart must not be used after it.
        Destroy(conf->gameObject());
        Destroy(core->gameObject());
        hb->StepFrames(1);
        conf = GameObject::Create("Configuration")->AddComponent<Configuration>();
        core = GameObject::Create("CoreData")->AddComponent<CoreData>();
        hb->StepFrames(2);
    }
};

TEST(SettingsRestart, SwitchesAreReadBackAsSet) {
    struct Case {
        bool music, sound;
    } cases[] = {{false, true}, {true, false}, {false, false}, {true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "music " << c.music << ", sound " << c.sound);
        // Each case gets its own Stores, torn down at the end of the pass, so a switch is not
        // judged by what the previous case stored.
        Stores s;
        // Flip each switch away and back, so both stored values are written.
        s.conf->SetMusic(!c.music);
        s.conf->SetMusic(c.music);
        s.conf->SetSound(!c.sound);
        s.conf->SetSound(c.sound);
        s.Restart();
        EXPECT_EQ(s.conf->MusicIsOn(), c.music);
        EXPECT_EQ(s.conf->SoundIsOn(), c.sound);
    }
}

TEST(ProgressRestart, BalanceAndFileVersionsAreKept) {
    Stores s;
    EXPECT_EQ(CoreData::GetSongVersion("new.mp3"), 0) << "a song never downloaded has version 0";
    CoreData::SetSongVersion("new.mp3", 3);
    s.core->IncreaseDiamonds(7);
    s.Restart();
    // 22 is the 7 added above plus a starting balance of 15, so a change to the starting balance
    // breaks this line too.
    EXPECT_EQ(s.core->GetDiamonds(), 22);
    EXPECT_EQ(CoreData::GetSongVersion("new.mp3"), 3);
    EXPECT_EQ(CoreData::GetSongVersion("other.mp3"), 0);
}

TEST(ProgressUnlockReports, ABallReportsItsPriceAThemeReportsNothing) {
    Stores s;
    CoreData::SetOpenBall(4, false);
    CoreData::SetOpenTheme(3, false);
    // Other events may sit in the same queue, so the purchases are picked out by name. The size
    // check then covers both halves of the test: one entry for the ball and none for the theme.
    std::vector<EventParams> buys;
    for (const auto& [name, params] : AnalyticHelper::QueueData())
        if (name == "item_buy") buys.push_back(params);
    ASSERT_EQ(buys.size(), 1u);
    // The map allows lookup by key. A missing key reads as an empty string, which fails the text
    // comparisons and makes std::stof throw.
    std::map<std::string, std::string> p(buys[0].begin(), buys[0].end());
    EXPECT_EQ(p["item_type"], "BALL");
    EXPECT_EQ(p["item_name"], "4");
    EXPECT_EQ(p["item_id"], "4");
    EXPECT_EQ(std::stof(p["item_value"]), -float(RemoteVariables::BallPrice())) << "spent diamonds count negative";
}

// Passing false leaves out RemoteFilesData. The count must be 0, and asking for it must not write
// that 0 to the settings, where it would look like a real count.
TEST(ProgressUnlockCount, NoCatalogueStoreCountsNothingAndStoresNothing) {
    Stores s(false);
    EXPECT_EQ(CoreData::SongUnlockCount(), 0);
    EXPECT_FALSE(Prefs::Current().HasKey("SongUnlockCount"));
}

TEST(SettingsStart, AsksForSixtyFramesAndCountsTheFirstTripAwayFromLaunch) {
    // The variable is static so that the lambda can read it without a capture. The clock has to be
    // in place before Stores is built, because the first session is measured from the store's
    // start.
    static std::time_t now = 1'700'000'000;
    Configuration::Now = [] { return now; };
    Time::targetFrameRate = 30;
    Stores s; // its settings store starts now
    EXPECT_EQ(Time::targetFrameRate, 60);
    now += 100;
    s.conf->OnApplicationPause(true);
    // The clock moved 100 seconds between start and pause, which is the duration expected. The
    // default of -1 tells a key that was never written from a stored duration.
    EXPECT_FLOAT_EQ(Prefs::Current().GetFloat("Session_Duration", -1), 100.0f);
    // Now is shared by the whole test program, so the real clock is put back for the tests that
    // follow.
    Configuration::Now = [] { return std::time(nullptr); };
}

TEST(SettingsSession, ASecondResumeWithoutAPauseStartsNoSecondSession) {
    Stores s;
    static std::time_t now = 1'700'000'000;
    Configuration::Now = [] { return now; };
    s.conf->OnApplicationPause(true);
    const int id = s.conf->sessionID;
    // 40 minutes (2400 seconds) away is long enough for the resume to open a new session, taking
    // the id from id to id + 1. The second resume comes 5 seconds later with no pause between.
    // Measured from the old pause it would be 2405 seconds away and would count again, so the
    // first resume has to use the pause up.
    now += 40 * 60;
    s.conf->OnApplicationPause(false);
    EXPECT_EQ(s.conf->sessionID, id + 1);
    now += 5;
    s.conf->OnApplicationPause(false); // the platform told us twice
    EXPECT_EQ(s.conf->sessionID, id + 1);
    Configuration::Now = [] { return std::time(nullptr); };
}

TEST(SettingsBackKey, OutsideARunItOnlyResetsTheTimeScale) {
    Stores s;
    // Starting from 0 makes the reset visible, since a scale already at 1 would pass even if
    // BackKey() did nothing.
    Time::timeScale = 0;
    s.conf->BackKey();
    EXPECT_EQ(Time::timeScale, 1.0f);
}

TEST(ProgressThemes, WithoutAProgressObjectTheOrderIsTheEightThemes) {
    Stores s;
    // The static CoreData functions must work with no instance. The object is gone after one more
    // frame, which the assertion confirms before any theme is read.
    Destroy(s.core->gameObject());
    s.hb->StepFrames(1);
    ASSERT_EQ(CoreData::instance, nullptr);
    struct Case {
        // Themes run from 0 to 7: 7 is read back as stored, while 8 and -1, just outside either
        // end, read as theme 0.
        int stored, reads;
    } cases[] = {{0, 0}, {7, 7}, {8, 0}, {-1, 0}};
    for (const Case& c : cases) {
        Prefs::Current().SetInt("x.mp3selected_theme", c.stored);
        EXPECT_EQ(CoreData::GetSelectedTheme("x.mp3"), c.reads) << c.stored;
    }
}

TEST(SettingsLocation, EveryLocationHasItsNameAndOthersReadAsClosed) {
    const char* names[] = {"POPUP_CLOSE",
                           "HOME",
                           "SETTINGS",
                           "ACHIEVEMENT",
                           "SHOP",
                           "LEADERBOARD",
                           "FREE_GIFT",
                           "BALL_LIST",
                           "PREPARE_GAME",
                           "RESULT_GAME",
                           "CONTINUE_GAME",
                           "TIPS",
                           "DAILY_GIFT",
                           "LANGUAGE_SELECTION",
                           "SELECT_LOCALSONG",
                           "RATE_US",
                           "ACHIEVEMENT_POPUP",
                           "CREDIT",
                           "LOADING_GAME",
                           "DOWNLOAD_SONG",
                           "PLAY_GAME",
                           "UNLOCK_PUSH_SONG"};
    // The position in the table is the numeric value of the location, so adding or moving one
    // means changing the table and the limit of 22 together. The values tried next, -1, 22 and 23,
    // lie outside it and share the name of value 0.
    for (int i = 0; i < 22; ++i) EXPECT_STREQ(LocationName(static_cast<LOCATION_NAME>(i)), names[i]) << i;
    for (int i : {-1, 22, 23}) EXPECT_STREQ(LocationName(static_cast<LOCATION_NAME>(i)), "POPUP_CLOSE") << i;
}

} // namespace
} // namespace pj
