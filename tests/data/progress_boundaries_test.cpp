// The progress and settings stores at their boundaries: the unlock count read after the new
// state is stored, stored states over catalogue types, the theme of a song one step either side
// of each rule, whole-number unlock lists, the full range of an A/B draw, when a run's stars
// allow ads, and the current song's fallbacks.
#include <gtest/gtest.h>

#include <set>

#include "data/configuration.h"
#include "data/core_data.h"
#include "data/remote_files_data.h"
#include "engine/prefs.h"
#include "gameplay/game_controller.h"
#include "tuning/remote_variables.h"
#include "platform/headless/headless_backend.h"
#include "analytics/analytic_helper.h"
#include "mobile/mobile_services.h"
#include "tuning/remote_config.h"

namespace pj {
namespace {

using Remote = std::map<std::string, std::string, std::less<>>;

// This builds the stores in the order they need each other: static state is cleared, the engine
// starts, remote values are set, and then the settings, the song files and the progress store are
// created on top. A test gets the finished set and changes the prefs or the catalogue from there.
struct Stores {
    std::unique_ptr<HeadlessBackend> hb;
    Configuration* conf = nullptr;
    CoreData* core = nullptr;
    RemoteFilesData* files = nullptr;
    explicit Stores(Remote remote = {}, uint64_t seed = 12345) {
        RemoteVariables::ResetForTests();
        RemoteConfig::instance().ResetForTests();
        MobileServices::instance().ResetForTests();
        AnalyticHelper::ResetForTests();
        Prefs::Close();
        HeadlessOptions options;
        // The seed fixes the engine's random draws, so the tests on themes and A/B cases repeat
        // exactly from run to run.
        options.seed = seed;
        hb = std::make_unique<HeadlessBackend>(options);
        GameObject::Create("RV")->AddComponent<RemoteVariables>();
        if (!remote.empty()) RemoteConfig::instance().SetValues(remote);
        // Remote values are set and given time before the other components exist, so those already
        // find the values when they start.
        hb->StepFor(1.1);
        conf = GameObject::Create("Configuration")->AddComponent<Configuration>();
        files = GameObject::Create("Files")->AddComponent<RemoteFilesData>();
        core = GameObject::Create("CoreData")->AddComponent<CoreData>();
        hb->StepFrames(2);
    }
    ~Stores() {
        // The engine is taken down before the prefs are closed, so components that go with it are
        // not left using a closed store.
        hb.reset();
        Prefs::Close();
        RemoteVariables::ResetForTests();
    }
    // ASSERT in a helper returns from the helper alone. The test is marked as failed but carries
    // on after the call.
    void Catalogue(const std::string& json) { ASSERT_TRUE(files->LoadConfigDataFromText(json)); }
};

const char* kThreeSongs = R"([{"path":"a.mp3","name":"A","type":"OPEN"},)"
                          R"({"path":"b.mp3","name":"B","type":"LOCK","diamonds":30},)"
                          R"({"path":"c.mp3","name":"C","type":"LOCK","diamonds":30}])";

TEST(ProgressUnlockCount, TheNewStateIsStoredBeforeTheSongsAreCounted) {
    struct Case {
        const char* name;
        int cached; // stored "SongUnlockCount" before the unlock (0 = not counted yet)
        int after;
        int themeIndex; // ((after - 1) % 16) / 2
    } cases[] = {
        // Counting finds a.mp3 and the song just stored as OPEN, then adds the unlock: 2 + 1.
        {"not counted yet", 0, 3, 1},
        {"counted before", 1, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Stores s;
        s.Catalogue(kThreeSongs);
        // A cached count of 0 writes nothing, so the key stays absent and the unlock has to count
        // the songs itself.
        if (c.cached) Prefs::Current().SetInt("SongUnlockCount", c.cached);
        const std::vector<int> order = s.core->GetThemeArray();
        s.core->SetOpenSong("b.mp3", false);
        EXPECT_EQ(Prefs::Current().GetInt("SongUnlockCount", -1), c.after);
        EXPECT_EQ(CoreData::SongUnlockCount(), c.after);
        // With 3 unlocks the place is ((3 - 1) % 16) / 2 = 1, the second theme of the order, and
        // with 2 it is (1 % 16) / 2 = 0, the first. Each theme thus serves two unlocks in a row.
        EXPECT_EQ(Prefs::Current().GetInt("b.mp3selected_theme", -1), order[c.themeIndex]);
        s.core->SetOpenSong("c.mp3", false);
        EXPECT_EQ(CoreData::SongUnlockCount(), c.after + 1) << "from then on each unlock adds one";
    }
}

TEST(ProgressUnlockCount, StoredStatesWinOverCatalogueTypesAndTheCountIsKept) {
    Stores s;
    // The prefs written below go against these types on purpose: a is locked here but stored as
    // open, and d is open here but stored as hidden.
    s.Catalogue(R"([{"path":"a.mp3","type":"LOCK"},{"path":"b.mp3","type":"OPEN"},)"
                R"({"path":"c.mp3","type":"VIDEO"},{"path":"d.mp3","type":"OPEN"}])");
    Prefs::Current().SetString("a.mp3", "OPEN");
    Prefs::Current().SetString("d.mp3", "HIDE");
    EXPECT_EQ(CoreData::SongUnlockCount(), 2) << "a (stored OPEN) and b (catalogue OPEN); d is stored HIDE";
    // Writing the prefs directly goes round SetOpenSong, so the kept count does not learn of the
    // third open song.
    Prefs::Current().SetString("c.mp3", "OPEN");
    EXPECT_EQ(CoreData::SongUnlockCount(), 2) << "counted once, then kept";
    EXPECT_EQ(Prefs::Current().GetInt("SongUnlockCount", -1), 2);
}

TEST(ProgressThemes, EachRuleOneStepEitherSide) {
    Stores s;
    const std::vector<int> order = s.core->GetThemeArray();
    ASSERT_EQ(order.size(), 8u);
    // Several songs are needed to tell a draw from the fixed order: the order gives all twelve the
    // same theme at a given count, while a draw spreads them.
    const std::vector<std::string> ids = {"s1.mp3", "s2.mp3", "s3.mp3", "s4.mp3",  "s5.mp3",  "s6.mp3",
                                          "s7.mp3", "s8.mp3", "s9.mp3", "s10.mp3", "s11.mp3", "s12.mp3"};
    auto themesOf = [&](int unlocked, bool local) {
        // Storing the count directly puts the player at an exact number of unlocks without opening
        // songs.
        Prefs::Current().SetInt("SongUnlockCount", unlocked);
        std::set<int> seen;
        for (const auto& id : ids) {
            s.core->SetSelectedThemeBySong(id, local);
            seen.insert(Prefs::Current().GetInt(id + "selected_theme", -1));
        }
        return seen;
    };
    // A local song gets a random theme only past two unlocks per theme (16 with 8 themes).
    EXPECT_EQ(themesOf(16, true), std::set<int>{order[7]}) << "16 unlocks: still the order's turn";
    std::set<int> random = themesOf(17, true);
    EXPECT_GT(random.size(), 1u) << "17 unlocks: drawn";
    for (int t : random) EXPECT_NE(std::find(order.begin(), order.end(), t), order.end());
    // Here 17 unlocks give (16 % 16) / 2 = 0, so the order starts again from the front.
    EXPECT_EQ(themesOf(17, false), std::set<int>{order[0]}) << "a catalogue song keeps the order";
    EXPECT_EQ(themesOf(0, false), std::set<int>{order[0]}) << "nothing unlocked yet";

    // A forced theme of 0 is a forced theme too.
    Prefs::Current().SetInt("x.mp3selected_theme", order[3]);
    s.conf->forceTheme = 0;
    EXPECT_EQ(CoreData::GetSelectedTheme("x.mp3"), 0);
    // The value -1 means that no theme is forced. The song's stored theme comes back, so forcing
    // one did not overwrite it.
    s.conf->forceTheme = -1;
    EXPECT_EQ(CoreData::GetSelectedTheme("x.mp3"), order[3]);
}

TEST(ProgressThemes, AFreshOrderCanStartWithAnyTheme) {
    std::set<int> firsts;
    for (uint64_t seed = 1; seed <= 16; ++seed) {
        // Each round has its own engine and cleared prefs, so a new order is drawn from that
        // round's seed. The reference taken below is valid until s goes at the end of the round.
        Stores s({}, seed);
        const std::vector<int>& order = s.core->GetThemeArray();
        // Eight different values rule out an order that repeats one theme and leaves another out.
        ASSERT_EQ(std::set<int>(order.begin(), order.end()).size(), 8u);
        firsts.insert(order[0]);
    }
    // A shuffle that left the first place alone would give one value for all sixteen seeds.
    EXPECT_GT(firsts.size(), 3u) << "the shuffle moves the first place too";
}

TEST(ProgressUnlockLists, BallsAndThemesMatchWholeNumbersOnly) {
    struct Case {
        // This is the name the list is stored under. The two function pointers let the same checks
        // run on balls and on themes.
        const char* key;
        void (*open)(int, bool);
        bool (*isOpen)(int);
    } cases[] = {
        {"balls", CoreData::SetOpenBall, CoreData::IsOpenBall},
        {"themes", CoreData::SetOpenTheme, CoreData::IsOpenTheme},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        Stores s;
        c.open(13, false);
        c.open(70, false);
        c.open(13, false); // already open: the list stays as it is
        // Each entry brings its own comma on both sides, which explains the double comma in the
        // middle. Looking for ",1," then does not match ",13,", whereas looking for a bare 1
        // would.
        EXPECT_EQ(Prefs::Current().GetString(c.key), ",13,,70,");
        for (int id : {13, 70}) EXPECT_TRUE(c.isOpen(id)) << id;
        // Heads and tails of the entries: 1 and 7 begin them, 3 ends one.
        for (int id : {1, 3, 7, 31, 130, 700}) EXPECT_FALSE(c.isOpen(id)) << id;
        EXPECT_TRUE(c.isOpen(0)) << "the first is always open";
    }
    // The stores of the loop are gone by now, so this player starts with empty lists.
    Stores s;
    EXPECT_TRUE(CoreData::IsOpenTheme(RemoteVariables::DefaultTheme()));
    CoreData::SetOpenTheme(RemoteVariables::DefaultTheme(), false);
    EXPECT_EQ(Prefs::Current().GetString("themes"), "") << "the default theme is open without an entry";
}

TEST(SettingsABTest, ADrawCoversEveryCaseAndNothingElse) {
    Stores s;
    for (int cases : {1, 2, 3}) {
        std::set<int> seen;
        // A draw is kept under its name, so each try needs a new name; asking again for the same
        // one would return the first result 40 times.
        for (int i = 0; i < 40; ++i)
            seen.insert(Configuration::GetABTestID(cases, "Probe" + std::to_string(cases) + "_" + std::to_string(i)));
        // Cases are numbered from 1, so three cases must give exactly 1, 2 and 3. Comparing whole
        // sets catches a missing number as well as one outside the range.
        std::set<int> all;
        for (int v = 1; v <= cases; ++v) all.insert(v);
        EXPECT_EQ(seen, all) << cases << " cases";
    }
    // The stored 5 lies outside the two cases asked for. It shows that a kept result is not drawn
    // again or cut to the range when the number of cases changes.
    Prefs::Current().SetInt("ABTest_opKept", 5);
    EXPECT_EQ(Configuration::GetABTestID(2, "Kept"), 5) << "a stored case is returned as stored";
}

TEST(SettingsAds, ARunsStarsAllowAdsFromTheThresholdUp) {
    struct Case {
        const char* adsStar; // remote "Tutorial_AdsStar"
        bool run; // a run controller exists (its run has 0 stars)
        // A run with 0 stars meets a threshold of 0 but not one of 1. Without a run the answer is
        // no, even where the threshold is 0.
        bool available;
    } cases[] = {{"0", true, true}, {"1", true, false}, {"0", false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.adsStar) + (c.run ? " with a run" : " without a run"));
        Stores s(Remote{{"Tutorial_AdsStar", c.adsStar}});
        Prefs::Current().SetInt("SongUnlockCount", 1);
        if (c.run) GameObject::Create("GameController")->AddComponent<GameController>();
        EXPECT_EQ(Configuration::isAdAvailable(), c.available);
    }
}

TEST(ProgressCurrentSong, ImportedThenCatalogueThenFirstOpenThenFirstImported) {
    Stores s;
    SongItemModel local;
    local.path = "/music/mine.mp3";
    local.name = "Mine";
    s.files->localSongList.Put(local);
    // The catalogue holds a record with the same path as the imported song but another name, so
    // the name shows which list the song came from.
    s.Catalogue(R"([{"path":"a.mp3","type":"LOCK"},{"path":"/music/mine.mp3","type":"LOCK","name":"Remote"}])");
    CoreData::SetCurrentSong("/music/mine.mp3");
    EXPECT_EQ(s.core->GetCurrentSong().name, "Mine") << "an imported song wins over a catalogue record";
    CoreData::SetCurrentSong("a.mp3");
    EXPECT_EQ(s.core->GetCurrentSong().path, "a.mp3");
    // This path is in neither list, which starts the fallbacks. The only catalogue song types at
    // this point are LOCK, so the search goes on to the imported songs.
    CoreData::SetCurrentSong("gone.mp3");
    EXPECT_EQ(s.core->GetCurrentSong().name, "Mine") << "no OPEN catalogue song: the first imported one";
    // The current song is still "gone.mp3". Only the catalogue changes, and its open song now
    // comes before the imported one.
    s.Catalogue(R"([{"path":"a.mp3","type":"LOCK"},{"path":"b.mp3","type":"OPEN"}])");
    EXPECT_EQ(s.core->GetCurrentSong().path, "b.mp3");
}

} // namespace
} // namespace pj
