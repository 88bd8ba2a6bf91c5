// Journeys of the social layer, headless, against a real backend on loopback: a first login
// that creates the record and pays the gift, a second device that restores it (cloud wins) and
// later uploads, friends ranked per song and on "Total" on the panel and the leaderboard
// screen, an imported song whose score stays home, a backend that goes away mid-request, the
// analytics backlog, and no token in any log.
#include "tests/social/social_fixture.h"

#include "analytics/analytic_helper.h"
#include "engine/ui/graphic.h"
#include "data/localization_manager.h"
#include "engine/file_system.h"
#include "mobile/mobile_services.h"
#include "shell/scene_fader.h"
#include "services/cloud/cloud_database.h"
#include "shell/popup_ui.h"
#include "shell/util.h"
#include "social/cloud_social.h"
#include "social/leader_board_screen.h"
#include "social/leader_board_ui.h"

#include <nlohmann/json.hpp>

#include <regex>

namespace pj::test {
namespace {

// The record as the server holds it, read with the operator token.
DataSnapshot ServerRead(Device& d, TestBackend& backend, const std::string& path) {
    // The read runs on a CloudDatabase of its own that carries the operator token, so it leaves
    // the device's signed-in database alone. The device is there just to be stepped while the
    // answer is on its way.
    CloudDatabase db(backend.Settings());
    db.SetIdToken(backend.server->operatorToken());
    DataSnapshot out;
    bool done = false;
    // The callback fills locals by reference, so the function has to stay in the stepping loop
    // below until done is set. Returning earlier would hand back an empty snapshot.
    db.Read(path, [&](const CloudDatabase::ReadResult& r) {
        EXPECT_TRUE(r.status.ok()) << r.status.message;
        out = r.snapshot;
        done = true;
    });
    d.StepUntilServed([&] { return done; });
    return out;
}

// A missing child, or one that does not read as a 32-bit integer, gives -1, so an absent score
// cannot pass for a real 0.
int Int(const DataSnapshot& s, const std::string& child) {
    const DataSnapshot* c = s.Child(child);
    return c && c->Int32() ? *c->Int32() : -1;
}

// A missing child gives the empty string, the same as a child with empty text. Callers that care
// about presence compare with a known non-empty value.
std::string Str(const DataSnapshot& s, const std::string& child) {
    const DataSnapshot* c = s.Child(child);
    return c ? c->Text() : std::string();
}

// GoogleTest builds a new fixture for each test, so every journey starts with its own backend and
// two separate device folders. Devices are locals of the test body and are destroyed before the
// backend they talk to.
struct SocialJourney : ::testing::Test {
    TestBackend backend;
    TempDir deviceA, deviceB;
    std::string url() { return backend.server->BaseUrl(); }
    // Starts the app on a folder and waits for the home screen, without tapping the login. Opening
    // a folder a second time stands for a later start of the same device. The wait uses EXPECT
    // because a fatal GoogleTest assertion cannot be used in a function that returns a value.
    std::unique_ptr<Device> Open(const std::string& folder, const std::string& account) {
        auto d = std::make_unique<Device>(folder, url(), account, TestBackend::PasswordOf(account));
        EXPECT_TRUE(d->WaitForHome());
        return d;
    }
};

// Follows one new account from the login tap to the stored record, then through a later backup.
// One song scores 41, so its board and "Total" must both read 41.
TEST_F(SocialJourney, AFirstLoginWithNoRecordCreatesItFromTheDeviceAndGivesTwentyDiamonds) {
    auto d = Open(deviceA.path, "ana");
    const auto songs = Device::SongIds();
    ASSERT_GE(songs.size(), 2u);
    CoreData::instance->SetOpenSong(songs[0], false);
    CoreData::SetBestScore(41, songs[0]);
    // The balance is taken before the login, so the gift is checked as a difference of 20 and does
    // not depend on what a new device starts with.
    const int before = CoreData::instance->GetDiamonds();
    // The profile strip offers the login and its gift (the table says 10; the gift is 20).
    ASSERT_TRUE(LeaderBoardUI::instance);
    EXPECT_EQ(LeaderBoardUI::instance->titleText->text, LocalizationManager::Text("LOGIN_DESC"));
    EXPECT_EQ(LeaderBoardUI::instance->diamondText->text, "Get 20 free diamonds");
    EXPECT_FALSE(HomeManager::playerLoggedIn());
    EXPECT_FALSE(HomeManager::socialShareAvailable()) << "a share is rewarded to a logged-in player only";
    ASSERT_TRUE(d->Tap(LeaderBoardUI::instance->loginButton)) << "the player taps Log in";
    // The wait also ends on Failed, so a refused login stops here at once and the assertion below
    // prints loginError instead of running into a timeout. On success it waits for the friends
    // too.
    ASSERT_TRUE(d->StepUntilServed([] {
        const CoreUser& u = Device::User();
        return u.loginState == CoreUser::LoginState::Failed || (u.user && u.loadedFriend);
    }));
    d->Settle();
    ASSERT_TRUE(Device::User().user) << Device::User().loginError;
    d->Serve(1.5); // the top bar counts the gift in
    EXPECT_EQ(CoreData::instance->GetDiamonds(), before + 20);
    EXPECT_EQ(Prefs::Current().GetInt("bonus_fb_login", 0), 1);
    EXPECT_TRUE(HomeManager::playerLoggedIn());
    EXPECT_TRUE(HomeManager::socialShareAvailable()) << "no rewarded share made in the last day";

    const UserEntry& me = *Device::User().user;
    const DataSnapshot record = ServerRead(*d, backend, "Users/" + me.auId);
    ASSERT_TRUE(record.Exists());
    EXPECT_EQ(Str(record, "name"), "Ana");
    EXPECT_EQ(Str(record, "fbId"), backend.anaId);
    const std::string board = Util::SongToBoardId(songs[0]);
    EXPECT_EQ(Int(record, "score/" + board), 41);
    EXPECT_EQ(Int(record, "score/Total"), 41);
    // The hour must lie between 01 and 12: "2020-05-01 12:30:00" matches, while "2020-05-01
    // 13:30:00" and "2020-05-01 00:30:00" do not. Minutes and seconds are checked for two digits,
    // not for range.
    EXPECT_TRUE(std::regex_match(Str(record, "createdDate"), std::regex(R"(\d{4}-\d\d-\d\d (0[1-9]|1[0-2]):\d\d:\d\d)")))
        << Str(record, "createdDate");
    EXPECT_NE(Str(record, "gameData").find("\"diamonds\":" + std::to_string(before + 20)), std::string::npos)
        << "the gift is in the record before the app is ever paused: a second device gets it";
    // gameData is JSON kept as text inside the record, so it needs a parse of its own. Malformed
    // text makes parse throw, which fails the test.
    const nlohmann::json backup = nlohmann::json::parse(Str(record, "gameData"));
    EXPECT_TRUE(backup.contains("beststars" + songs[0]));
    EXPECT_FALSE(backup.contains(songs[0])) << "a scored song's state travels as its board";
    // Besides the user record, the login leaves a link from the account's fbId to the auId, and a
    // copy of the score under the song's board keyed by auId. All three places have to agree.
    EXPECT_EQ(ServerRead(*d, backend, "Links/" + backend.anaId).Text(), me.auId);
    EXPECT_EQ(*ServerRead(*d, backend, "LeaderBoards/" + board + "/" + me.auId).Int32(), 41);

    // A later backup (the app paused) keeps the record's creation date and writes no new one.
    std::vector<std::string> written;
    // The listener is added after the login has settled, so the list holds the paths of the later
    // backup and not those of the record's creation.
    Device::User().database()->OnWriteDone.AddListener([&](const CloudDatabase::WriteResult& w) {
        for (const auto& p : w.paths) written.push_back(p);
    });
    const std::string created = Str(record, "createdDate");
    d->hb->SendToBackground();
    d->hb->ReturnToForeground();
    d->Settle();
    // Without this check the loop below would pass on an empty list and prove nothing about the
    // creation date.
    EXPECT_FALSE(written.empty());
    for (const auto& p : written) EXPECT_EQ(p.find("createdDate"), std::string::npos) << p;
    const DataSnapshot after = ServerRead(*d, backend, "Users/" + me.auId);
    EXPECT_EQ(Str(after, "createdDate"), created);
    EXPECT_NE(Str(after, "gameData").find("\"diamonds\":" + std::to_string(before + 20)), std::string::npos);
}

// Three app runs against one account: device A creates the record, device B restores it over its
// own progress, and a second start of B uploads. Each run sits in its own block, so one device is
// gone before the next one sets up the shared CoreData and CoreUser instances.
TEST_F(SocialJourney, ASecondDeviceRestoresTheRecordAndALaterLoginThereUploadsItsOwnProgress) {
    std::vector<std::string> songs;
    std::string auId;
    {
        auto a = Open(deviceA.path, "ana");
        songs = Device::SongIds();
        ASSERT_GE(songs.size(), 3u);
        CoreData::instance->SetOpenSong(songs[1], false);
        CoreData::SetBestScore(120, songs[1]);
        CoreData::SetBestStars(2, songs[1]);
        CoreData::instance->SetDiamonds(77);
        CoreData::SetOpenBall(5, false);
        ASSERT_TRUE(a->LogIn());
        // Time for the gift to be counted in, so that the backup taken at the pause holds 77 + 20
        // = 97 diamonds.
        a->Serve(1.5);
        a->hb->SendToBackground(); // the backup after the gift
        a->hb->ReturnToForeground();
        a->Settle();
        // Copied out as a string, because the user entry belongs to a device that is destroyed at
        // the end of this block.
        auId = Device::User().user->auId;
    }
    {
        // Device B has played on its own: its scores and balance give way to the record's.
        auto b = Open(deviceB.path, "ana");
        // Device A never scored on this song, so the record has nothing for it. A merge would keep
        // the 9; a restore that replaces local progress brings it down to 0.
        CoreData::instance->SetOpenSong(songs[2], false);
        CoreData::SetBestScore(9, songs[2]);
        CoreData::instance->SetDiamonds(3);
        ASSERT_TRUE(b->LogIn());
        EXPECT_EQ(Device::User().user->auId, auId) << "the same account is the same record";
        EXPECT_EQ(CoreData::GetBestScore(songs[1]), 120);
        EXPECT_EQ(CoreData::GetBestStars(songs[1]), 2);
        EXPECT_EQ(CoreData::GetBestScore(songs[2]), 0) << "the device's own best gave way";
        // Device B never opened this song itself, so OPEN must have come with the record. The same
        // goes for ball 5 below.
        EXPECT_EQ(CoreData::GetSongType(songs[1], "LOCK"), SONGTYPE::OPEN);
        // Keeping the local balance would show 3, and a second gift on top of the record would
        // show 117.
        EXPECT_EQ(CoreData::instance->GetDiamonds(), 97) << "77 + the gift, and no second gift";
        EXPECT_TRUE(CoreData::IsOpenBall(5));
        // Playing on this device reports the new best to the record at once.
        CoreUser::instance->ReportScore(300, songs[1]);
        b->Settle();
        EXPECT_EQ(Int(ServerRead(*b, backend, "Users/" + auId), "score/" + Util::SongToBoardId(songs[1])), 300);
        // Set through CoreData and not through ReportScore, unlike the 300 above; the next block
        // looks for this score in the record after the stored login.
        CoreData::SetBestScore(55, songs[0]);
        CoreData::instance->SetOpenSong(songs[0], false);
    }
    {
        // A later start on device B: no restore, the local progress is uploaded.
        Device b(deviceB.path, url(), "ana", TestBackend::PasswordOf("ana"));
        ASSERT_TRUE(b.WaitForHome());
        // There is no LogIn call in this block: the sign-in has to come from what the previous run
        // left in the folder.
        ASSERT_TRUE(b.StepUntilServed([] { return CoreUser::instance->user && CoreUser::instance->loadedFriend; }))
            << "the stored login signs in by itself";
        b.Settle();
        EXPECT_EQ(CoreData::GetBestScore(songs[0]), 55);
        const DataSnapshot record = ServerRead(b, backend, "Users/" + auId);
        EXPECT_EQ(Int(record, "score/" + Util::SongToBoardId(songs[0])), 55);
        // 300 on songs[1] plus 55 on songs[0] makes 355. The 9 once scored on songs[2] was dropped
        // by the restore; had it survived, the sum would be 364.
        EXPECT_EQ(Int(record, "score/Total"), 355);
    }
}

TEST_F(SocialJourney, ARecordWithABrokenBackupRestoresNothingAndTheLoginStillWorks) {
    std::vector<std::string> songs;
    {
        auto a = Open(deviceA.path, "ana");
        songs = Device::SongIds();
        ASSERT_TRUE(a->LogIn());
        // Another device (or an older version) left a backup that is no JSON object.
        const std::string key = Device::User().user->profileKey;
        // Set from the write's own status, so a refused write leaves it false and the assertion
        // below fails, instead of the test going on with an intact backup.
        bool written = false;
        // The text names 9999 diamonds before it breaks off, so a reader that salvaged part of it
        // would show up as a wrong balance on device B.
        Device::User().database()->Update({{key + "/gameData", "{\"diamonds\": 9999, oops"}},
                                          [&](const CloudDatabase::WriteResult& w) { written = w.status.ok(); });
        ASSERT_TRUE(a->StepUntilServed([&] { return written; }));
    }
    auto b = Open(deviceB.path, "ana");
    CoreData::instance->SetOpenSong(songs[1], false);
    CoreData::SetBestScore(12, songs[1]);
    CoreData::instance->SetDiamonds(40);
    ASSERT_TRUE(b->LogIn());
    // 40 rather than 60 also shows that the account's second login brings no second gift.
    EXPECT_EQ(CoreData::instance->GetDiamonds(), 40) << "nothing to restore: the device keeps its own";
    EXPECT_EQ(CoreData::GetBestScore(songs[1]), 12);
    EXPECT_EQ(Device::User().loginState, CoreUser::LoginState::LoggedIn);
}

// The scores are picked so that the order changes with the board: Bob leads songs[0] by 500 to
// 200, Ana leads songs[1] by 700 to 10, and Ana leads "Total" by 900 to 510. Eve's 900 on songs[0]
// beats both but may appear on the global list alone.
TEST_F(SocialJourney, FriendsAreRankedPerSongAndOnTotalOnThePanelAndTheLeaderboardScreen) {
    std::vector<std::string> songs;
    {
        auto bob = Open(deviceB.path, "bob");
        songs = Device::SongIds();
        CoreData::instance->SetOpenSong(songs[0], false);
        CoreData::instance->SetOpenSong(songs[1], false);
        CoreData::SetBestScore(500, songs[0]);
        CoreData::SetBestScore(10, songs[1]);
        ASSERT_TRUE(bob->LogIn());
    }
    {
        // The suffix gives eve a folder of her own; on bob's she would start with his saved
        // progress and login.
        auto eve = Open(deviceB.path + "-eve", "eve"); // a stranger with the best score of all
        CoreData::instance->SetOpenSong(songs[0], false);
        CoreData::SetBestScore(900, songs[0]);
        ASSERT_TRUE(eve->LogIn());
    }
    auto ana = Open(deviceA.path, "ana");
    CoreData::instance->SetOpenSong(songs[0], false);
    CoreData::instance->SetOpenSong(songs[1], false);
    CoreData::SetBestScore(200, songs[0]);
    CoreData::SetBestScore(700, songs[1]);
    ASSERT_TRUE(ana->LogIn());
    CoreUser& u = Device::User();
    ASSERT_EQ(u.friendList.size(), 1u) << "bob only: eve is no friend";
    EXPECT_EQ(u.friendList[0]->name, "Bob");
    EXPECT_EQ(u.friendList[0]->fbId, backend.bobId);
    EXPECT_TRUE(u.friendList[0]->gameData.empty()) << "a friend's backup is not ours to read";

    // Joins "name:rank " in the order GetFriendList returns, so one comparison covers who is
    // listed, in what order, and the rank stored for that board. The player is part of the list,
    // and the trailing space is part of the expected text.
    auto names = [&](const std::string& board) {
        std::string out;
        for (UserEntry* e : u.GetFriendList(board)) out += e->name + ":" + std::to_string(e->ranks[board]) + " ";
        return out;
    };
    EXPECT_EQ(names(Util::SongToBoardId(songs[0])), "Bob:1 Ana:2 ");
    EXPECT_EQ(names(Util::SongToBoardId(songs[1])), "Ana:1 Bob:2 ");
    EXPECT_EQ(names("Total"), "Ana:1 Bob:2 ");
    // An unknown board is not an error: the list is empty and the rank is 0.
    EXPECT_EQ(names("NoSuchBoard"), "");
    EXPECT_EQ(u.user->GetMyRank("NoSuchBoard"), 0);
    ASSERT_TRUE(LeaderBoardUI::instance);
    EXPECT_EQ(LeaderBoardUI::instance->profileText->text, "1");
    // The title follows the login the next time the panel shows.
    EXPECT_EQ(LeaderBoardUI::instance->titleText->text, LocalizationManager::Text("LOGIN_DESC"));
    // Hiding and showing the panel stands for the player coming back to it, since the title is
    // still the one from before the login.
    LeaderBoardUI::instance->gameObject()->SetActive(false);
    LeaderBoardUI::instance->gameObject()->SetActive(true);
    EXPECT_EQ(LeaderBoardUI::instance->titleText->text, LocalizationManager::Text("SHARE_YOUR_FRIENDS"));
    EXPECT_FALSE(LeaderBoardUI::instance->loginButton->IsActiveSelf());

    // The song's board from its row: friends, then everyone (eve's score without her name).
    LeaderBoardUI::ShowBoard(Util::SongToBoardId(songs[0]), 200);
    ana->Serve(0.5);
    // The cast gives null both when no such popup is open and when it is of another type; the
    // assertion stops the test before the screen is used.
    auto* screen = dynamic_cast<LeaderBoardScreen*>(PopupUI::FindOpen("LeaderBoard"));
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->boardId, Util::SongToBoardId(songs[0]));
    ASSERT_EQ(screen->entries.size(), 2u);
    EXPECT_EQ(screen->rows[0].name->text, "Bob");
    EXPECT_EQ(screen->rows[0].score->text, "500");
    EXPECT_EQ(screen->rows[1].name->text, "Ana");
    // There are more row objects than entries, and a row with no entry must be hidden. This one
    // comes into use once the global list has three entries.
    EXPECT_FALSE(screen->rows[2].root->IsActiveSelf());
    ASSERT_TRUE(ana->Tap(screen->gameObject()->Find("Window/Global")));
    // The result of the wait is left unchecked because the assertion below then reports the actual
    // number of entries.
    ana->StepUntilServed([&] { return screen->entries.size() == 3; });
    ASSERT_EQ(screen->entries.size(), 3u);
    EXPECT_EQ(screen->rows[0].score->text, "900");
    // Eve is no friend of Ana's, so her row carries the general player text, while Bob and Ana
    // keep their names.
    EXPECT_EQ(screen->rows[0].name->text, LocalizationManager::Text("LB_PLAYER"));
    EXPECT_EQ(screen->rows[1].name->text, "Bob");
    EXPECT_EQ(screen->rows[2].name->text, "Ana");
}

TEST_F(SocialJourney, AFriendListOfFiveThousandLoadsWithoutFloodingTheServer) {
    {
        auto bob = Open(deviceB.path, "bob");
        CoreData::instance->SetOpenSong(Device::SongIds()[0], false);
        CoreData::SetBestScore(5, Device::SongIds()[0]);
        ASSERT_TRUE(bob->LogIn());
    }
    // The accounts and friendships go straight into the server's store, without a login, so none
    // of these 5000 gets a user record. The login still has to look each of them up.
    for (int i = 0; i < 5000; ++i) {
        const std::string name = "f" + std::to_string(i);
        ASSERT_EQ(server::CreateAccount(backend.server->store(), {name, name, name + "-password", ""}, 1).status, 0);
        std::string error;
        ASSERT_TRUE(server::MakeFriends(backend.server->store(), "ana", name, error)) << error;
    }
    auto d = Open(deviceA.path, "ana");
    std::size_t most = 0;
    // Samples the number of requests in flight once a frame and keeps the peak. The hook comes off
    // right after the login, so the figure covers that alone.
    const uint32_t watch = d->hb->engine().AddFrameHook([&] { most = std::max(most, WebRequest::ActiveCount()); });
    ASSERT_TRUE(d->LogIn());
    d->hb->engine().RemoveFrameHook(watch);
    ASSERT_EQ(Device::User().friendList.size(), 1u) << "of 5,001 friends only bob has a record";
    EXPECT_EQ(Device::User().friendList[0]->name, "Bob");
    EXPECT_LE(most, 20u) << "reads go out a few at a time";
}

TEST_F(SocialJourney, TheStatsExportNeedsTheOperatorAndWritesOneLinePerRecord) {
    auto d = Open(deviceA.path, "ana");
    const auto songs = Device::SongIds();
    CoreData::instance->SetOpenSong(songs[0], false);
    CoreData::SetBestScore(64, songs[0]);
    ASSERT_TRUE(d->LogIn());
    const std::string file = FileSystem::PersistentDataPath() + "/stats.csv";
    CoreUser::instance->GetStats(CoreUser::instance->database() ? "not-the-operator-token" : "");
    d->Settle();
    // This also shows that no file was there beforehand, so the wait below can be ended by nothing
    // but the operator's export.
    EXPECT_FALSE(FileSystem::Exists(file)) << "a player's token reads no one else's record";
    CoreUser::instance->GetStats(backend.server->operatorToken());
    ASSERT_TRUE(d->StepUntilServed([&] { return FileSystem::Exists(file); }));
    const std::string text = *FileSystem::ReadAllText(file);
    std::vector<std::string> lines;
    // Cuts at each newline and drops whatever follows the last one: "a\nb\n" gives two lines,
    // "a\nb" gives one. The count below therefore also requires the last record to end with a
    // newline.
    for (size_t at = 0, nl; (nl = text.find('\n', at)) != std::string::npos; at = nl + 1)
        lines.push_back(text.substr(at, nl - at));
    // The header and one record, since ana is the one account that has logged in.
    ASSERT_EQ(lines.size(), 2u) << text;
    EXPECT_EQ(lines[0].rfind("Total,", 0), 0u);
    EXPECT_NE(lines[0].find(",createdDate,lastDate,lang,version,Diamonds,Retry,Revive,PerfectCount,SelectedTheme"),
              std::string::npos);
    // The total comes first, as in the header. With a single scored song its own 64 equals the
    // total, hence the same number twice.
    EXPECT_EQ(lines[1].rfind("64,64,", 0), 0u) << lines[1];
    EXPECT_NE(lines[1].find(",English,"), std::string::npos) << lines[1];
}

TEST_F(SocialJourney, AnImportedSongsScoreNeverLeavesTheDevice) {
    auto d = Open(deviceA.path, "ana");
    ASSERT_TRUE(d->LogIn());
    SongItemModel local;
    local.path = "/home/player/Music/my tune.mp3";
    local.name = "my tune";
    local.type = "OPEN";
    // Being on the local list is what sets this song apart from the catalogue, so it has to be
    // there before the score is reported.
    RemoteFilesData::instance->localSongList.Put(local);
    std::vector<std::string> written;
    // Added after the login, so the writes of the record's creation are not counted against the
    // imported song.
    Device::User().database()->OnWriteDone.AddListener([&](const CloudDatabase::WriteResult& w) {
        for (const auto& p : w.paths) written.push_back(p);
    });
    const int total = CoreData::GetBestScore("Total");
    CoreUser::instance->ReportScore(640, local.path);
    d->Settle();
    EXPECT_EQ(CoreData::GetBestScore(local.path), 640);
    EXPECT_EQ(CoreData::GetBestScore("Total"), total) << "the total sums the catalogue only";
    ASSERT_TRUE(MobileServices::instance().GamesAs<CloudGames>());
    // The games service must still hold the catalogue total; the 640 may not reach it, either as a
    // score or added to the sum.
    EXPECT_EQ(MobileServices::instance().GamesAs<CloudGames>()->best[Util::leaderboardId], total);
    // GoogleTest evaluates the streamed message on failure only, so front() is not called while
    // the list is empty.
    EXPECT_TRUE(written.empty()) << written.front();
    EXPECT_FALSE(Device::User().user->scores.count(Util::SongToBoardId(local.path)));
    const DataSnapshot record = ServerRead(*d, backend, "Users/" + Device::User().user->auId);
    // Searches the text of the whole record, backup included. "my tune" occurs in both the song's
    // name and its path, so either one would be found.
    EXPECT_EQ(record.Text().find("my tune"), std::string::npos) << record.Text();
}

TEST_F(SocialJourney, QueuedAnalyticsFlushInOrderOnceTheCloudIsReadyAfterLogin) {
    auto d = Open(deviceA.path, "ana");
    const size_t sent = MobileServices::instance().CloudEvents().size();
    for (const char* e : {"first", "second", "third"}) AnalyticHelper::FireString(e);
    EXPECT_EQ(MobileServices::instance().CloudEvents().size(), sent) << "nothing goes out before the login";
    ASSERT_TRUE(d->LogIn());
    EXPECT_TRUE(AnalyticHelper::cloudReady);
    // Fired once the cloud is ready, so it must come behind the three that waited. If the queue
    // were flushed late, "fourth" would overtake them in the check below.
    AnalyticHelper::FireString("fourth");
    const auto& events = MobileServices::instance().CloudEvents();
    std::vector<std::string> tail;
    // The app sends events of its own around the login; the filter leaves those out so that the
    // order of the four can be compared exactly.
    for (const auto& e : events)
        if (e.name == "first" || e.name == "second" || e.name == "third" || e.name == "fourth") tail.push_back(e.name);
    EXPECT_EQ(tail, (std::vector<std::string>{"first", "second", "third", "fourth"}));
    EXPECT_TRUE(AnalyticHelper::QueueData().empty());
}

TEST_F(SocialJourney, AFirstLoginWithTheServerDownLeavesAClearStateAndLooksForTheRecordNextTime) {
    auto d = Open(deviceA.path, "ana");
    const auto songs = Device::SongIds();
    CoreData::instance->SetOpenSong(songs[0], false);
    CoreData::SetBestScore(33, songs[0]);
    const int diamonds = CoreData::instance->GetDiamonds();
    // Stopped before the login is tried, so this is the case where not even the sign-in gets
    // through. The next test stops the server one step later.
    backend.server->Stop();
    EXPECT_FALSE(d->LogIn());
    EXPECT_EQ(CoreUser::instance->loginState, CoreUser::LoginState::Failed);
    EXPECT_FALSE(CoreUser::instance->loginError.empty());
    EXPECT_FALSE(CoreUser::instance->user);
    EXPECT_EQ(CoreData::GetBestScore(songs[0]), 33);
    EXPECT_EQ(CoreData::instance->GetDiamonds(), diamonds);
    EXPECT_EQ(Prefs::Current().GetInt("bonus_fb_login", 0), 0) << "the next login still looks for a record";
    EXPECT_FALSE(SceneFader::instance->overlayShown) << "the overlay never stays over a failure";
}

TEST_F(SocialJourney, ARecordReadThatFailsAtTheFirstLoginTellsThePlayerAndLooksAgainNextTime) {
    auto d = Open(deviceA.path, "ana");
    // Signed in; the server goes away while the record is being looked for.
    CoreUser::instance->onLogged.AddListener([this] { backend.server->Stop(); });
    EXPECT_FALSE(d->LogIn());
    EXPECT_EQ(CoreUser::instance->loginState, CoreUser::LoginState::Failed);
    EXPECT_FALSE(CoreUser::instance->user);
    EXPECT_EQ(Util::lastMessage, "Can't load the user. Please restart the game!");
    EXPECT_EQ(Prefs::Current().GetInt("bonus_fb_login", 0), 0)
        << "else the next login would upload this device's progress over the record";
    EXPECT_FALSE(SceneFader::instance->overlayShown);
}

TEST_F(SocialJourney, TheServerGoingAwayLosesNoLocalProgressAndTheLoginIsRetriedUntilItIsBack) {
    std::vector<std::string> songs;
    std::string auId;
    // Saved while the server still runs, because the replacement further down must listen on the
    // same port for the device to find it at the address it was given.
    const int port = backend.server->port();
    {
        auto d = Open(deviceA.path, "ana");
        songs = Device::SongIds();
        CoreData::instance->SetOpenSong(songs[0], false);
        CoreData::SetBestScore(20, songs[0]);
        ASSERT_TRUE(d->LogIn());
        auId = Device::User().user->auId;
        backend.server->Stop();
        // A new best while the server is gone: the write fails, the device keeps the score.
        CoreUser::instance->ReportScore(250, songs[0]);
        d->Settle();
        // The record still says 20 at this point; the last line of the test checks that the 250
        // gets there without being reported again.
        EXPECT_EQ(CoreData::GetBestScore(songs[0]), 250);
    }
    // The next start finds no server: a clear state and a retry with back-off.
    Device d(deviceA.path, url(), "ana", TestBackend::PasswordOf("ana"));
    ASSERT_TRUE(d.WaitForHome());
    ASSERT_TRUE(d.StepUntilServed([] { return CoreUser::instance->loginState == CoreUser::LoginState::Failed; }));
    EXPECT_FALSE(CoreUser::instance->user);
    // A positive wait means that another attempt is scheduled, which is what signs the player in
    // further down without a tap.
    EXPECT_GT(CoreUser::instance->RetryIn(), 0);
    // The server is back (same address, same store): the retry signs in and uploads.
    server::ServerOptions o = backend.server->options();
    // The port is set explicitly on the copied options, so the new server does not depend on them
    // naming the port the first one listened on.
    o.port = port;
    backend.server = std::make_unique<server::BackendServer>(o);
    backend.server->Start();
    // The longer limit of 30 leaves room for the back-off to run out before the next attempt is
    // made.
    ASSERT_TRUE(d.StepUntilServed([] { return CoreUser::instance->user && CoreUser::instance->loadedFriend; }, 30));
    d.Settle();
    EXPECT_EQ(Int(ServerRead(d, backend, "Users/" + auId), "score/" + Util::SongToBoardId(songs[0])), 250);
}

TEST_F(SocialJourney, NoTokenOrPasswordReachesAnyLog) {
    // Capturing starts before the device exists, and the inner block ends before the log is read,
    // so lines from start-up and shutdown are searched too.
    LogCapture log;
    {
        auto d = Open(deviceA.path, "ana");
        ASSERT_TRUE(d->LogIn());
        CoreUser::instance->ReportScore(10, Device::SongIds()[0]);
        d->Settle();
    }
    std::string all = log.Joined();
    // The server's lines are added to the client's, so one search covers both ends of the
    // connection.
    for (const std::string& l : TestBackend::ServerLines()) all += l + "\n";
    EXPECT_EQ(all.find("eyJ"), std::string::npos) << "a signed token's header";
    EXPECT_EQ(all.find(TestBackend::PasswordOf("ana")), std::string::npos);
    // An empty log would pass both searches above, so this makes sure that something was captured.
    EXPECT_FALSE(all.empty());
}

} // namespace
} // namespace pj::test
