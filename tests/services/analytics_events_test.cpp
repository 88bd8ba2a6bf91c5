// Every analytics operation against a table written from the reporting contract: event
// names, parameter keys and value texts as the back ends receive them, which back end gets
// them, the cloud queue's order, and the bucketed milestone counters.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "data/configuration.h"
#include "model/song_item_model.h"
#include "engine/file_system.h"
#include "engine/prefs.h"
#include "analytics/analytic_helper.h"
#include "mobile/mobile_services.h"
#include "tests/gameplay/game_fixture.h"

namespace pj::test {
namespace {

using Params = std::vector<std::pair<std::string, std::string>>;
// Table rows pair an analytics call with the events it must send, and one booted game runs them in
// order. Each test builds the Analytics fixture, which leaves the cloud queue flushed and the
// record empty, then makes its calls and reads what the back ends received. Preferences such as
// the COUNT_ keys live on between calls in a test, so a row can depend on the rows before it. The
// later tests hold back the cloud, seed the counters directly or read the event files.
constexpr const char* kAny = "*"; // a value that varies (dates, the device country)

struct Sent {
    std::string name;
    std::optional<Params> params; // nullopt: an engine event without a parameter map
    bool logged; // also queued for the cloud back end
};

// sent describes the engine record in full and in order, so an empty list demands silence. The
// cloud record is derived from the entries marked logged.
struct Row {
    const char* op;
    std::function<void()> call;
    std::vector<Sent> sent;
};

// A booted game with the analytics record cleared, the location set to the shop and the cloud
// ready, so every logged event reaches both back ends at once.
struct Analytics : Game {
    Analytics() : Game("short", 1.0 / 60, true, true, "OPEN", false) {
        EXPECT_TRUE(hb->StepUntil([] { return Configuration::instance != nullptr; }, 5));
        Configuration::instance->SetCurrentLocation(LOCATION_NAME::SHOP, false);
        // This has to be true before the FireString below, since that call carries the queue out.
        // The record is cleared last so that neither the boot events nor flush itself count in a
        // test.
        AnalyticHelper::cloudReady = true;
        AnalyticHelper::FireString("flush"); // whatever the boot queued goes out now
        AnalyticsBackends::instance().ClearRecord();
    }
};

// Compares by index, so the right keys in the wrong order fail. A nullopt checks only that the
// event has no map, while an empty Params checks for zero entries and does not look at hasParams.
void ExpectParams(const RecordedEvent& got, const std::optional<Params>& want, const std::string& where) {
    if (!want) {
        EXPECT_FALSE(got.hasParams) << where;
        return;
    }
    // A fatal check leaves this helper before got.params can be indexed past its end; the calling
    // test goes on.
    ASSERT_EQ(got.params.size(), want->size()) << where;
    for (size_t i = 0; i < want->size(); ++i) {
        EXPECT_EQ(got.params[i].first, (*want)[i].first) << where << " key " << i;
        if ((*want)[i].second != kAny) {
            EXPECT_EQ(got.params[i].second, (*want)[i].second) << where << " " << (*want)[i].first;
        }
    }
}

// This song goes by a file name and the local one by a full path. The Song rows expect the first
// unchanged as song_id and the second replaced by local_song.
SongItemModel CatalogueSong() { return SongItemModel("fur_elise.mp3", "Fur Elise", 120, 1, 0, "OPEN", 1); }
SongItemModel LocalSong() { return SongItemModel("/home/player/Music/mine.mp3", "mine", 120, 0, 0, "OPEN", 0); }

TEST(AnalyticsEvents, EveryOperationSendsItsNamesKeysAndValues) {
    const Params loc{{"location", "SHOP"}};
    // Puts the location first: with({{"reward", "CONTINUE"}}) gives location SHOP, then reward
    // CONTINUE. It extends a copy, so loc stays unchanged for the other rows.
    auto with = [&](Params extra) {
        Params p = loc;
        p.insert(p.end(), extra.begin(), extra.end());
        return p;
    };
    // A named variable because its address is passed when the lambda runs, long after the table is
    // built.
    const Params buttonData{{"Type", "Video"}};
    // The rows share stored counters, so their order matters. Rad click takes the video_ads_click
    // count to 1 and expects video_ads_click_1; Rad finish steps the same counter to 2, which
    // falls in bucket 5, hence video_ads_click_5. Moving or repeating such a row changes the
    // expected suffix.
    const Row rows[] = {
        {"FireEvent with data",
         [&] { AnalyticHelper::FireEvent(FIRE_EVENT::Continue, &buttonData); },
         {{"Continue", buttonData, false}}},
        {"FireEvent without", [] { AnalyticHelper::FireEvent(FIRE_EVENT::Start, nullptr); }, {{"Start", std::nullopt, false}}},
        {"ButtonClick", [] { AnalyticHelper::ButtonClick(FIRE_EVENT::Button_Shop); }, {{"Button_Shop", std::nullopt, false}}},
        {"PreviewSong_Click",
         [] { AnalyticHelper::PreviewSong_Click("fur_elise.mp3"); },
         {{"PreviewSong", Params{{"SongName", "fur_elise"}}, false}}},
        {"ChangeBall", [] { AnalyticHelper::ChangeBall(3); }, {{"Change_Ball", Params{{"BallID", "3"}}, false}}},
        {"ChangeTheme", [] { AnalyticHelper::ChangeTheme(4); }, {{"Change_Theme", Params{{"ThemeID", "4"}}, false}}},
        {"FireNotifications",
         [] { AnalyticHelper::FireNotifications("m7"); },
         {{"Notifications_Click", Params{{"ID", "m7"}}, false}}},
        {"FacebookLogin",
         [] { AnalyticHelper::FacebookLogin(LOGIN_TYPE::Existing_User); },
         {{"Facebook_Login", Params{{"Type", "Existing_User"}}, false}}},
        {"Rank_View",
         [] { AnalyticHelper::Rank_View(FIRE_EVENT::Friend_Rank_View, "jingle_bells.mp3"); },
         {{"Friend_Rank_View", Params{{"SongName", "jingle_bells"}}, false}}},
        {"LocalSongAdd 3", [] { AnalyticHelper::LocalSongAdd(3); }, {{"LocalSong_Add", Params{{"Type", "Diamond"}}, false}}},
        {"LocalSongAdd 2", [] { AnalyticHelper::LocalSongAdd(2); }, {{"LocalSong_Add", Params{{"Type", "Video"}}, false}}},
        {"LocalSongAdd 1", [] { AnalyticHelper::LocalSongAdd(1); }, {{"LocalSong_Add", Params{{"Type", "Free"}}, false}}},
        {"FireString", [] { AnalyticHelper::FireString("loading"); }, {{"loading", std::nullopt, true}}},
        {"Rad impression",
         [] { AnalyticHelper::Rad(Click_Impression::impression, VIDEOREWARD::CONTINUE); },
         {{"rad_impression", with({{"reward", "CONTINUE"}}), true},
          {"video_ads", std::nullopt, true},
          {"video_ads_1", std::nullopt, true}}},
        {"Rad click",
         [] { AnalyticHelper::Rad(Click_Impression::click, VIDEOREWARD::GETDIAMOND); },
         {{"rad_click", with({{"reward", "GETDIAMOND"}}), true},
          {"video_ads_click", std::nullopt, true},
          {"video_ads_click_1", std::nullopt, true}}},
        {"Rad finish",
         [] { AnalyticHelper::Rad(Click_Impression::finish, VIDEOREWARD::X2DIAMOND); },
         {{"rad_finish", with({{"reward", "X2DIAMOND"}}), true},
          {"video_ads_click", std::nullopt, true},
          {"video_ads_click_5", std::nullopt, true}}},
        {"Fad impression",
         [] { AnalyticHelper::Fad(Click_Impression::impression); },
         {{"fad_impression", loc, true}, {"interstitial_ads", std::nullopt, true}, {"interstitial_ads_1", std::nullopt, true}}},
        {"Fad click",
         [] { AnalyticHelper::Fad(Click_Impression::click); },
         {{"fad_click", loc, true},
          {"interstitial_ads_click", std::nullopt, true},
          {"interstitial_ads_click_1", std::nullopt, true}}},
        {"Bad click",
         [] { AnalyticHelper::Bad(Click_Impression::click); },
         {{"bad_click", loc, true}, {"banner_ad_click", std::nullopt, true}, {"banner_ad_click_1", std::nullopt, true}}},
        {"Bad impression", [] { AnalyticHelper::Bad(Click_Impression::impression); }, {{"bad_impression", loc, true}}},
        {"Song retry",
         [] { AnalyticHelper::Song(SONG_STATUS::song_retry, CatalogueSong(), 12.5f, 2, SONG_PLAY_COST::Diamonds); },
         {{"song_retry",
           Params{{"song_id", "fur_elise.mp3"},
                  {"item_name", "Fur Elise"},
                  {"song_unlock", "OPEN"},
                  {"song_time", "12.5"},
                  {"retry_times", "2"},
                  {"retry_cost", "Diamonds"}},
           true}}},
        {"Song revival of a local song",
         [] {
             // The song is in the local list before it is reported. The expected parameters then
             // carry neither its path nor its title.
             RemoteFilesData::instance->localSongList.Put(LocalSong());
             AnalyticHelper::Song(SONG_STATUS::song_revival, LocalSong(), 0, 1, SONG_PLAY_COST::RewardVideo);
         },
         {{"song_revival", Params{{"song_id", "local_song"}, {"revival_times", "1"}, {"revival_cost", "RewardVideo"}}, true}}},
        {"Song start",
         [] { AnalyticHelper::Song(SONG_STATUS::song_start, CatalogueSong(), 0, 0, SONG_PLAY_COST::None); },
         {{"song_start", Params{{"song_id", "fur_elise.mp3"}, {"item_name", "Fur Elise"}, {"song_unlock", "OPEN"}}, true}}},
        {"Currency_Income",
         [] { AnalyticHelper::Currency_Income(Income_Type::VIDEO_X2, 40); },
         {{"currency_income", Params{{"item_source", "VIDEO_X2"}, {"item_value", "40"}}, true}}},
        {"Item_Buy",
         [] { AnalyticHelper::Item_Buy(Buy_Type::BALL, "3", 50, "3"); },
         {{"item_buy", Params{{"item_type", "BALL"}, {"item_name", "3"}, {"item_value", "-50"}, {"item_id", "3"}}, true}}},
        {"Item_Buy without an id",
         [] { AnalyticHelper::Item_Buy(Buy_Type::LOCAL_SONG, "mine", 12.5f, ""); },
         {{"item_buy", Params{{"item_type", "LOCAL_SONG"}, {"item_name", "mine"}, {"item_value", "-12.5"}}, true}}},
        {"Item_Usage",
         [] { AnalyticHelper::Item_Usage(Buy_Type::SONG, "5"); },
         {{"item_usage", with({{"item_type", "SONG"}, {"item_name", "5"}}), true}}},
        {"Tutorial start",
         [] { AnalyticHelper::Tutorial("tutorial_start", 1, 2, 3, 4, 5); },
         {{"tutorial_start", std::nullopt, true}}},
        {"Tutorial finish",
         [] { AnalyticHelper::Tutorial("tutorial_finish", 30.5f, 40, 2, 1, 0); },
         {{"tutorial_finish",
           Params{{"total_time", "30.5"}, {"score", "40"}, {"stars", "2"}, {"revival_times", "1"}, {"retry_times", "0"}}, true}}},
        {"Screen",
         [] { AnalyticHelper::Screen(LOCATION_NAME::RESULT_GAME); },
         {{"screen", Params{{"item_name", "RESULT_GAME"}}, true}}},
        {"Share",
         [] { AnalyticHelper::Share(CatalogueSong()); },
         {{"share", with({{"song_id", "fur_elise.mp3"}, {"item_name", "Fur Elise"}, {"song_unlock", "OPEN"}}), true}}},
        {"Start_Session",
         [] { AnalyticHelper::Start_Session(); },
         {{"session", Params{{"country", kAny}, {"deviceModel", "Headless"}, {"start_time", kAny}}, true},
          {"session_1", std::nullopt, true}}},
        {"End_Session",
         [] {
             // Both values are stored as floats, yet the report must write 3 without decimals and
             // 12.5 with them. End_Session uses up Session_Duration, which is why the next row
             // expects no event.
             Prefs::Current().SetFloat("Session_Duration", 12.5f);
             Prefs::Current().SetFloat("Session_Play", 3);
             AnalyticHelper::End_Session();
         },
         {{"session", Params{{"country", kAny}, {"duration", "12.5"}, {"play", "3"}, {"end_time", kAny}}, true}}},
        {"End_Session without a stored duration", [] { AnalyticHelper::End_Session(); }, {}},
        {"ABTest",
         [] {
             // The event name is the test name with the case letter joined on. The single expected
             // event covers both calls, so anything sent by the second one would fail the row's
             // count.
             Configuration::instance->activeABTest = true;
             Configuration::instance->abTestName = "Reborn_Diamond";
             Configuration::instance->testCase = ABTestCase::B;
             AnalyticHelper::ABTest();
             Configuration::instance->activeABTest = false;
             AnalyticHelper::ABTest(); // inactive: nothing
         },
         {{"Reborn_DiamondB", std::nullopt, true}}},
    };
    // The game boots after the table is built, which works because the lambdas touch
    // Configuration, Prefs and the song lists only when called.
    Analytics a;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.op);
        // Without this, events of earlier rows would add to the sizes compared below. The stored
        // counters are not part of the record and carry on.
        AnalyticsBackends::instance().ClearRecord();
        row.call();
        const auto& engine = MobileServices::instance().EngineEvents();
        const auto& cloud = MobileServices::instance().CloudEvents();
        // Fatal because engine is indexed up to this size below. It also catches surplus events.
        ASSERT_EQ(engine.size(), row.sent.size());
        // Advances apart from i, because engine-only entries have no cloud twin. For Rad
        // impression it ends at 3; for ButtonClick it stays 0 and the cloud record must be empty.
        size_t c = 0;
        for (size_t i = 0; i < row.sent.size(); ++i) {
            const Sent& want = row.sent[i];
            EXPECT_EQ(engine[i].name, want.name);
            ExpectParams(engine[i], want.params, "engine " + want.name);
            if (!want.logged) continue;
            ASSERT_LT(c, cloud.size());
            EXPECT_EQ(cloud[c].name, want.name);
            // The cloud back end takes a parameter array: empty where the engine had no map.
            ExpectParams(cloud[c], want.params.value_or(Params{}), "cloud " + want.name);
            ++c;
        }
        EXPECT_EQ(cloud.size(), c) << "only logged events reach the cloud";
    }
    EXPECT_FALSE(Prefs::Current().HasKey("Session_Duration")) << "the ended session's duration is used once";
}

TEST(AnalyticsEvents, TheCloudQueueWaitsForTheCloudAndThenGoesOutInOrder) {
    Analytics a;
    // Switched off only after the fixture has emptied the queue, so exactly the three events below
    // are held.
    AnalyticHelper::cloudReady = false;
    AnalyticHelper::FireString("first");
    AnalyticHelper::Screen(LOCATION_NAME::HOME);
    AnalyticHelper::FireString("third");
    EXPECT_TRUE(MobileServices::instance().CloudEvents().empty());
    EXPECT_EQ(MobileServices::instance().EngineEvents().size(), 3u) << "the engine back end does not wait";
    EXPECT_EQ(AnalyticHelper::QueueData().size(), 3u);
    AnalyticHelper::cloudReady = true;
    // This event is fired with the cloud ready, and the three held ones must go out ahead of it.
    AnalyticHelper::FireString("fourth");
    std::vector<std::string> names;
    for (const auto& e : MobileServices::instance().CloudEvents()) names.push_back(e.name);
    EXPECT_EQ(names, (std::vector<std::string>{"first", "screen", "third", "fourth"}));
    EXPECT_TRUE(AnalyticHelper::QueueData().empty());
}

// The bucket is the next multiple of 5 above the count: 4 gives 5, but 5 already gives 10 and 15
// gives 20. A first count stays 1, and a count past max gives N. The session key is not rounded,
// so 3 gives 3.
TEST(AnalyticsEvents, MilestoneCountersRoundUpToBucketsAndStopAtTheirMaximum) {
    Analytics a;
    struct Case {
        const char* key;
        int max;
        int count; // the count reached by this call
        const char* text;
    } cases[] = {
        {"video_ads", 15, 1, "1"},      {"video_ads", 15, 2, "5"},   {"video_ads", 15, 4, "5"},  {"video_ads", 15, 5, "10"},
        {"video_ads", 15, 14, "15"},    {"video_ads", 15, 15, "20"}, {"video_ads", 15, 16, "N"}, {"session", 15, 1, "1"},
        {"session", 15, 3, "3"},        {"session", 15, 15, "15"},   {"session", 15, 16, "N"},   {"banner_ad_click", 5, 5, "10"},
        {"banner_ad_click", 5, 6, "N"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + std::to_string(c.count));
        // GetCountNumber adds one before it picks the text, so count 14 is seeded as 13. Seeding
        // every time keeps these cases independent of one another.
        Prefs::Current().SetInt(std::string("COUNT_") + c.key, c.count - 1);
        EXPECT_EQ(AppsFlyerInit::GetCountNumber(c.key, 5, c.max), c.text);
        EXPECT_EQ(Prefs::Current().GetInt(std::string("COUNT_") + c.key, 0), c.count) << "the count persists";
    }
    // Through the ad report: the fifth impression sends "video_ads" then "video_ads_10".
    Prefs::Current().SetInt("COUNT_video_ads", 4);
    AnalyticsBackends::instance().ClearRecord();
    AppsFlyerInit::TrackAd(AppsFlyerInit::KEY::video_ads);
    const auto& sent = MobileServices::instance().CloudEvents();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].name, "video_ads");
    EXPECT_EQ(sent[1].name, "video_ads_10");
}

// The end is measured against the list size: with 13 songs, 11 is the maximum minus 2 and 13 the
// maximum, while 12 sends nothing.
TEST(AnalyticsEvents, UnlockedSongsAreReportedUpToTenThenOnlyNearTheEnd) {
    Analytics a;
    // A reference, so the loop below fills the game's own list. It only adds songs, and the cases
    // hold only if the booted list has no more than 13. Each added name contains the current size,
    // which keeps the names distinct.
    SongMap& list = RemoteFilesData::instance->songList;
    while (list.size() < 13) list.Put(SongItemModel("extra" + std::to_string(list.size()) + ".mp3", "x", 120, 0, 0, "LOCK", 0));
    struct Case {
        int unlocked;
        const char* sent; // "" = nothing
    } cases[] = {{1, "lvup_1"}, {10, "lvup_10"}, {11, "lvup_maxminus2"}, {12, ""}, {13, "lvup_max"}};
    for (const Case& c : cases) {
        // Written straight to the preference while the added songs stay LOCK, so the cases test
        // how TrackLvl reads the count and not the unlocking itself.
        Prefs::Current().SetInt("SongUnlockCount", c.unlocked);
        AnalyticsBackends::instance().ClearRecord();
        AppsFlyerInit::TrackLvl();
        const auto& sent = MobileServices::instance().EngineEvents();
        // Calling back() on an empty record is undefined, so silence is turned into an empty text
        // first, as the case of 12 expects.
        EXPECT_EQ(sent.empty() ? std::string() : sent.back().name, c.sent) << c.unlocked << " of 13";
    }
}

} // namespace
} // namespace pj::test

namespace pj::test {
namespace {

TEST(AnalyticsFiles, TheBootedGameWritesEachStreamToItsFileInTheDataFolder) {
    Analytics a;
    AnalyticHelper::Screen(LOCATION_NAME::HOME);
    AnalyticHelper::ButtonClick(FIRE_EVENT::Button_Shop);
    // A file that cannot be read gives an empty text, which fails the searches that must find
    // something.
    auto read = [&](const char* name) {
        auto bytes = FileSystem::ReadDataFile(name);
        return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
    };
    const std::string engine = read("analytics_engine.jsonl");
    const std::string cloud = read("analytics_cloud.jsonl");
    // Fragments are searched for because a line also carries its sequence number and time, and the
    // file can hold earlier events.
    EXPECT_NE(engine.find("\"name\":\"screen\",\"params\":{\"item_name\":\"HOME\"}"), std::string::npos) << engine;
    EXPECT_NE(engine.find("\"name\":\"Button_Shop\",\"params\":null"), std::string::npos);
    // This also shows that the cloud file has content; the absence check below would pass on an
    // empty text.
    EXPECT_NE(cloud.find("\"stream\":\"cloud\""), std::string::npos);
    EXPECT_EQ(cloud.find("Button_Shop"), std::string::npos) << "an engine-only event stays out of the cloud file";
}

} // namespace
} // namespace pj::test
