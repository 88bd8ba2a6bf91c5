// The song list: layout and rows by state, the import button's choice, the new-song push, unlocks
// with diamonds and with a video (the row recycled meanwhile), previews, pooling of long lists,
// the up button, imported songs whose file is gone, and removing one.
#include <gtest/gtest.h>

#include <algorithm>

#include "data/configuration.h"
#include "engine/prefs.h"
#include "engine/scene_manager.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "mobile/mobile_services.h"
#include "engine/ui/button.h"
#include "services/ads_manager.h"
#include "shell/popup_ui.h"
#include "shell/scene_fader.h"
#include "shell/song_details.h"
#include "tests/songlist/songlist_fixture.h"
#include "tuning/remote_config.h"
#include "tuning/remote_variables.h"

namespace pj {
namespace {

using test::HomeGame;
using test::Shown;
using test::TextOf;

constexpr std::time_t kNow = 1800000000; // a fixed "now" for the push timer

// True if one event of that name holds the pair; its other parameters are ignored, so an event may
// carry more than the test names.
bool EngineEventWith(const std::string& name, const std::string& key, const std::string& value) {
    for (const RecordedEvent& e : MobileServices::instance().EngineEvents())
        if (e.name == name)
            for (const auto& [k, v] : e.params)
                if (k == key && v == value) return true;
    return false;
}

TEST(SongList, CatalogueRowsFollowTheImportButtonInCatalogueOrderDrawnByState) {
    // The scores are stored by the game's setup step, as the rows are read below without another
    // build of the list. The stored 0 for frere_jacques does not open it: it is still expected as
    // locked.
    HomeGame h([] {
        Prefs::Current().SetInt("bestscorefrere_jacques.mp3", 0);
        Prefs::Current().SetInt("bestscoreode_to_joy.mp3", 42);
        Prefs::Current().SetInt("beststarsode_to_joy.mp3", 2);
    });
    SongList* list = h.list();
    ASSERT_TRUE(list);
    const auto& e = list->Entries();
    const std::vector<std::pair<std::string, SONGTYPE>> expected = {
        {"minuet_in_g.mp3", SONGTYPE::OPEN},   {"ode_to_joy.mp3", SONGTYPE::OPEN},
        {"fur_elise.mp3", SONGTYPE::LOCK},     {"twinkle_variations.mp3", SONGTYPE::VIDEO},
        {"frere_jacques.mp3", SONGTYPE::LOCK}, {"brahms_lullaby.mp3", SONGTYPE::LOCK},
        {"amazing_grace.mp3", SONGTYPE::VIDEO}}; // the hidden song is left out
    ASSERT_EQ(e.size(), expected.size());
    for (size_t i = 0; i < e.size(); ++i) {
        SCOPED_TRACE(e[i].songID);
        EXPECT_EQ(e[i].songID, expected[i].first);
        EXPECT_EQ(e[i].type, expected[i].second);
        // Rows start below the import button: with heights of 110 and 105 the third one is at 110
        // + 2 * 105 = 320.
        EXPECT_FLOAT_EQ(e[i].y, SongList::kUploadHeight + SongList::kRowHeight * static_cast<float>(i));
    }
    EXPECT_FALSE(list->lineObj->IsActiveSelf()) << "no imported songs, no separator";
    // The button, seven rows and 50 at the end give 895. The hidden song adds no height.
    EXPECT_FLOAT_EQ(list->container->sizeDelta.y, 110 + 7 * 105 + 50);

    // Each row as the player sees it.
    GameObject* ode = h.Row("ode_to_joy.mp3")->gameObject();
    EXPECT_EQ(TextOf(ode->Find("Name")), "Ode to Joy");
    EXPECT_EQ(TextOf(ode->Find("Best")), "Best: 42");
    EXPECT_TRUE(Shown(ode, "Stars/Star1") && Shown(ode, "Stars/Star2"));
    EXPECT_FALSE(Shown(ode, "Stars/Star3"));
    EXPECT_EQ(TextOf(ode->Find("Rank/Text")), "--") << "no friends yet";
    GameObject* minuet = h.Row("minuet_in_g.mp3")->gameObject();
    // Minuet is open but has no stored score, so dashes stand in place of a number.
    EXPECT_EQ(TextOf(minuet->Find("Best")), "Best: --");
    EXPECT_TRUE(Shown(minuet, "Record/Pause")) << "the current song's record turns with the home music";
    EXPECT_TRUE(Shown(ode, "Record/Play"));
    GameObject* elise = h.Row("fur_elise.mp3")->gameObject();
    EXPECT_EQ(TextOf(elise->Find("Price/Text")), "150");
    EXPECT_FALSE(Shown(elise, "Best"));
    EXPECT_TRUE(Shown(h.Row("twinkle_variations.mp3")->gameObject(), "Video"));
    // The only button shown: the video import (no imports yet, fewer than Video_LocalSong).
    EXPECT_TRUE(list->uploadButtons[1]->IsActiveSelf());
    EXPECT_FALSE(list->uploadButtons[0]->IsActiveSelf() || list->uploadButtons[2]->IsActiveSelf());
}

TEST(SongList, FriendRankComesFromTheSocialHookOnlyForPlayedOpenSongs) {
    HomeGame h([] { Prefs::Current().SetInt("bestscoreode_to_joy.mp3", 10); });
    // The hook gives both songs rank 3, so the missing score is what keeps minuet's rank at
    // dashes. The list was built before the hook was set and has to be built again.
    SongItemController::friendRank = [](const std::string& id) {
        return id == "minuet_in_g.mp3" || id == "ode_to_joy.mp3" ? 3 : 0;
    };
    h.list()->BuidListNew();
    EXPECT_EQ(TextOf(h.Row("ode_to_joy.mp3")->gameObject()->Find("Rank/Text")), "3");
    EXPECT_EQ(TextOf(h.Row("minuet_in_g.mp3")->gameObject()->Find("Rank/Text")), "--") << "no score: no rank";
}

TEST(SongList, ImportedSongsComeFirstThenTheSeparatorAndTheButtonFollowsBalanceAndCount) {
    // Video is shown while there are fewer imports than videoImports or fewer than 50 diamonds.
    // With 2 imports of 2, 49 diamonds give video and 50 give diamonds; with 1 of 2 even 500
    // diamonds give video; a limit of 0 allows diamonds from the first import.
    const struct {
        int imported;
        int videoImports;
        int diamonds;
        int shown; // 0 free, 1 video, 2 diamonds
    } cases[] = {{2, 2, 49, 1}, {2, 2, 50, 2}, {1, 2, 500, 1}, {0, 0, 50, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.imported) + " imported, " + std::to_string(c.diamonds) + " diamonds");
        HomeGame h;
        RemoteConfig::instance().SetValues({{"Video_LocalSong", std::to_string(c.videoImports)}});
        h.g->StepFor(0.1);
        // Makes sure the remote value has arrived after the step, as the cases mean nothing with
        // another limit.
        ASSERT_EQ(RemoteVariables::Video_LocalSong(), c.videoImports);
        h.SetDiamonds(c.diamonds);
        // No files are made for these paths: a row depends on the stored song and not on the file
        // being there.
        for (int i = 0; i < c.imported; ++i)
            RemoteFilesData::instance->AddSongLocal(
                SongItemModel("/music/song" + std::to_string(i) + ".mp3", "Song " + std::to_string(i), 100, 0, 0, "OPEN", 0));
        h.list()->BuidListNew();
        const auto& e = h.list()->Entries();
        for (int i = 0; i < c.imported; ++i) {
            EXPECT_TRUE(e[static_cast<size_t>(i)].local);
            EXPECT_FLOAT_EQ(e[static_cast<size_t>(i)].y, 110 + 105.0f * static_cast<float>(i));
        }
        EXPECT_EQ(h.list()->lineObj->IsActiveSelf(), c.imported > 0);
        // The separator takes 25, but only when something is imported. Two imports put the first
        // catalogue row at 110 + 210 + 25 = 345; none leaves it at 110.
        const float firstCatalogue = 110 + 105.0f * static_cast<float>(c.imported) + (c.imported > 0 ? 25 : 0);
        EXPECT_FLOAT_EQ(e[static_cast<size_t>(c.imported)].y, firstCatalogue);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(h.list()->uploadButtons[static_cast<size_t>(i)]->IsActiveSelf(), i == c.shown) << i;
    }
}

TEST(SongList, TheFirstHiddenSongIsPushedOnceThePushDaysHavePassed) {
    constexpr std::time_t now = kNow;
    // 86400 is a day in seconds. Two days and an hour is old enough and one day is not; the exact
    // limit between them is not pinned down here. A missing or unreadable date pushes nothing.
    const struct {
        const char* name;
        std::string firstOpen; // "" = never stored
        bool pushed;
    } cases[] = {{"first build", "", false},
                 {"two days and an hour", Configuration::DateTimeText(now - 2 * 86400 - 3600), true},
                 {"one day", Configuration::DateTimeText(now - 86400), false},
                 {"unreadable date", "not a date", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The clock is replaced before the game is made, because the boot already builds the list
        // and compares the stored date with it.
        Configuration::Now = [] { return kNow; };
        HomeGame h([&] {
            if (!c.firstOpen.empty()) Prefs::Current().SetString("first_open_time", c.firstOpen);
        });
        // A second hidden song: only the first one is pushed.
        RemoteFilesData::instance->songList.Put(SongItemModel("hidden_two.mp3", "Hidden Two", 120, 1, 0, "HIDE", 0));
        h.list()->BuidListNew(); // the boot's build already ran; this one sees the same stored time
        // A song left out of the list has no entry, so a null here means it is still hidden.
        const SongList::Entry* jingle = h.list()->EntryFor("jingle_bells.mp3");
        EXPECT_EQ(jingle != nullptr, c.pushed);
        EXPECT_EQ(h.list()->EntryFor("hidden_two.mp3"), nullptr) << "further hidden songs stay hidden";
        EXPECT_EQ(Prefs::Current().GetString("jingle_bells.mp3", ""), c.pushed ? "PUSH" : "");
        // The timer (re)starts now unless a date that is still too young was stored.
        const bool restarted = c.firstOpen.empty() || c.pushed || c.firstOpen == "not a date";
        EXPECT_EQ(Prefs::Current().GetString("first_open_time", ""), restarted ? Configuration::DateTimeText(now) : c.firstOpen);
        if (c.pushed) {
            // A row exists just for entries near the visible part, so finding one shows that the
            // list has moved to the song.
            SongItemController* row = h.Row("jingle_bells.mp3");
            ASSERT_TRUE(row) << "the list scrolls to the pushed song";
            EXPECT_EQ(row->type, SONGTYPE::PUSH);
            EXPECT_TRUE(Shown(row->gameObject(), "TryButton"));
            EXPECT_FALSE(Shown(row->gameObject(), "VideoButton"));
        }
    }
    // The clock is shared by the whole program, so the real one is put back for the tests that
    // follow.
    Configuration::Now = [] { return std::time(nullptr); };
}

TEST(SongList, ALockedSongOpensForItsPriceOrSendsToTheShopWithWhatIsMissing) {
    // Below, equal to and above the price of 150. 120 buys nothing, 150 is enough and leaves 0,
    // and 400 leaves 250.
    for (int balance : {120, 150, 400}) {
        SCOPED_TRACE(balance);
        HomeGame h;
        MobileServices::instance().SetInternetAvailable(true); // the shop opens only online
        h.SetDiamonds(balance);
        ASSERT_TRUE(h.TapRow("fur_elise.mp3"));
        h.g->StepFor(0.5);
        const bool buys = balance >= 150;
        EXPECT_EQ(CoreData::instance->Diamond(), buys ? balance - 150 : balance);
        EXPECT_EQ(h.list()->EntryFor("fur_elise.mp3")->type, buys ? SONGTYPE::OPEN : SONGTYPE::LOCK);
        // The second argument is the type to fall back on when nothing is stored. The entry above
        // is the list's own copy, so the two checks together show that the purchase reached both
        // the list and the stored state.
        EXPECT_EQ(CoreData::GetSongType("fur_elise.mp3", "LOCK"), buys ? SONGTYPE::OPEN : SONGTYPE::LOCK);
        PopupUI* shop = PopupUI::FindOpen("Shop");
        EXPECT_EQ(shop != nullptr, !buys);
        if (shop) {
            // The shop names the difference, 150 - 120 = 30, and not the price.
            EXPECT_NE(TextOf(shop->gameObject()->Find("Window/NeedMore")).find("30"), std::string::npos);
        }
        if (buys) {
            // The row is looked up again after the purchase instead of keeping a pointer from
            // before, since rows are pooled and may be given to another song.
            SongItemController* row = h.Row("fur_elise.mp3");
            ASSERT_TRUE(row);
            EXPECT_EQ(row->type, SONGTYPE::OPEN);
            EXPECT_TRUE(Shown(row->gameObject(), "Best")) << "redrawn as a playable row in the same place";
            EXPECT_FALSE(Shown(row->gameObject(), "Price"));
        }
    }
}

TEST(SongList, AnUnlockVideoOpensTheSongItWasAskedForEvenWhenItsRowNowShowsAnother) {
    HomeGame h;
    h.AddCatalogueSongs(60, "VIDEO"); // rows of the same kind, so the asking row is reused
    h.list()->BuidListNew();
    LocalAdService* ads = h.LocalAds(-1); // the player takes their time to close the video
    SongItemController* asked = h.Row("twinkle_variations.mp3");
    ASSERT_TRUE(asked);
    ASSERT_TRUE(h.TapRow("twinkle_variations.mp3"));
    EXPECT_EQ(h.list()->PendingUnlock(), "twinkle_variations.mp3");
    // Scroll far down: the pooled row that asked is now showing another song.
    h.list()->scrollView->DragBy({0, 3000});
    h.g->StepFor(0.2);
    // These checks set the scene: the song has lost its row and the asking row shows another one.
    // Without that, an unlock that followed the row instead of the song would pass as well.
    ASSERT_EQ(h.Row("twinkle_variations.mp3"), nullptr);
    ASSERT_FALSE(asked->songID.empty()) << "the asking row is on screen again, showing another song";
    ASSERT_NE(asked->songID, "twinkle_variations.mp3");
    const std::string shownNow = asked->songID;
    // The video has to be finished before the close button is clicked; the unlock is checked after
    // the click.
    ASSERT_TRUE(h.g->StepUntil([&] { return ads->Panel() && ads->Panel()->phase == AdPanel::Phase::Done; }, 5));
    ads->Panel()->closeButton->Click();
    h.g->StepFor(0.2);
    EXPECT_EQ(CoreData::GetSongType("twinkle_variations.mp3", "VIDEO"), SONGTYPE::OPEN);
    EXPECT_EQ(h.list()->EntryFor("twinkle_variations.mp3")->type, SONGTYPE::OPEN);
    // The fallback is "LOCK", so OPEN could come only from something stored for this song, which
    // would mean the unlock went to the row.
    EXPECT_NE(CoreData::GetSongType(shownNow, "LOCK"), SONGTYPE::OPEN) << "the song the row shows now stays as it was";
    // The remembered song is cleared once it is opened, so a later reward cannot be taken for it.
    EXPECT_TRUE(h.list()->PendingUnlock().empty());
    // A later unlock video this list did not ask for (no source) opens nothing here.
    AdsManager::instance->ShowRewardAds(VIDEOREWARD::UNLOCKSONG, nullptr, false);
    ASSERT_TRUE(h.g->StepUntil([&] { return ads->Panel() && ads->Panel()->phase == AdPanel::Phase::Done; }, 5));
    ads->Panel()->closeButton->Click();
    h.g->StepFor(0.2);
    // Another video song in the catalogue stands as the example of one that a reward without a
    // request must leave alone.
    EXPECT_NE(CoreData::GetSongType("amazing_grace.mp3", "VIDEO"), SONGTYPE::OPEN);
}

TEST(SongList, ThePushedSongIsTriedOnceForFreeThenOfferedForAVideo) {
    constexpr std::time_t now = kNow;
    Configuration::Now = [] { return kNow; };
    // Three days is past the waiting time, so the boot's own build pushes the song and no second
    // build is needed.
    HomeGame h([&] { Prefs::Current().SetString("first_open_time", Configuration::DateTimeText(now - 3 * 86400)); });
    ASSERT_TRUE(h.Row("jingle_bells.mp3"));
    // The row has to come to rest before it can be tapped.
    h.g->StepFor(1.2); // the scroll to the pushed row
    ASSERT_TRUE(h.TapRow("jingle_bells.mp3"));
    // The song's id is kept in a static, so it outlives the change of scene and the list can make
    // its offer when the player comes home.
    EXPECT_EQ(UnlockPushSong::songid, "jingle_bells.mp3");
    h.g->StepFor(0.3);
    EXPECT_EQ(Prefs::Current().GetString("current_song", ""), "jingle_bells.mp3") << "the free try starts the song";
    EXPECT_TRUE(std::any_of(MobileServices::instance().EngineEvents().begin(), MobileServices::instance().EngineEvents().end(),
                            [](const RecordedEvent& e) { return e.name == "PushNewSong_Try"; }));
    ASSERT_TRUE(h.g->StepUntil([] { return SceneManager::GetActiveSceneName().rfind("Theme", 0) == 0; }, 15));
    // Back home after the try with a score: the offer opens, the row asks for a video.
    CoreData::SetBestScore(25, "jingle_bells.mp3");
    // The score is stored before the way home, because the list decides on the offer when the home
    // scene builds it.
    SceneFader::instance->FadeTo("Home", "");
    ASSERT_TRUE(h.g->WaitForHome(15));
    h.g->StepFor(0.5);
    PopupUI* offer = PopupUI::FindOpen("UnlockPushSong");
    ASSERT_TRUE(offer);
    EXPECT_NE(TextOf(offer->gameObject()->Find("Window/Title")).find("Jingle Bells"), std::string::npos);
    // The free try is used up, so the same row now asks for a video. The offer's own button,
    // tapped below, is another way to the same unlock.
    EXPECT_TRUE(Shown(h.Row("jingle_bells.mp3")->gameObject(), "VideoButton"));
    EXPECT_FALSE(Shown(h.Row("jingle_bells.mp3")->gameObject(), "TryButton"));
    h.LocalAds();
    ASSERT_TRUE(h.g->Tap(offer->gameObject(), "Window/Unlock"));
    h.g->StepFor(1.5);
    // With the fallback "HIDE", OPEN can come only from the stored unlock.
    EXPECT_EQ(CoreData::GetSongType("jingle_bells.mp3", "HIDE"), SONGTYPE::OPEN);
    EXPECT_EQ(h.list()->EntryFor("jingle_bells.mp3")->type, SONGTYPE::OPEN);
    h.list()->BuidListNew();
    h.g->StepFor(0.5);
    EXPECT_FALSE(PopupUI::FindOpen("UnlockPushSong")) << "an unlocked song is offered no more";
    Configuration::Now = [] { return std::time(nullptr); };
}

TEST(SongList, CancellingThePushOfferForgetsIt) {
    HomeGame h;
    // The id is set by hand, which is enough for the next build to make the offer; no push or free
    // try is needed first.
    UnlockPushSong::songid = "amazing_grace.mp3";
    h.list()->BuidListNew();
    h.g->StepFor(0.5);
    PopupUI* offer = PopupUI::FindOpen("UnlockPushSong");
    ASSERT_TRUE(offer);
    ASSERT_TRUE(h.g->Tap(offer->gameObject(), "Window/Cancel"));
    h.g->StepFor(0.5);
    // Cancelling empties the id, and that is why the build below makes no offer again.
    EXPECT_TRUE(UnlockPushSong::songid.empty());
    h.list()->BuidListNew();
    h.g->StepFor(0.5);
    EXPECT_FALSE(PopupUI::FindOpen("UnlockPushSong"));
}

TEST(SongList, APreviewShowsItsLoadingThenTurnsItsRecordAndStopsTheOneBefore) {
    HomeGame h;
    SongItemController* minuet = h.Row("minuet_in_g.mp3");
    SongItemController* ode = h.Row("ode_to_joy.mp3");
    ASSERT_TRUE(minuet && ode);
    ASSERT_TRUE(Shown(minuet->gameObject(), "Record/Pause"));
    ASSERT_TRUE(h.TapRow("ode_to_joy.mp3", "Record/Play"));
    // Loading may be over before this line runs, so either the sign is shown or no song is loading
    // any more.
    EXPECT_TRUE(Shown(ode->gameObject(), "Record/Disk/Loading") || SongItemController::loadingSong.empty());
    EXPECT_TRUE(Shown(ode->gameObject(), "Record/Pause"));
    EXPECT_TRUE(Shown(minuet->gameObject(), "Record/Play")) << "the record that turned before stops";
    // The event carries the name without the ".mp3" of the song's id.
    EXPECT_TRUE(EngineEventWith("PreviewSong", "SongName", "ode_to_joy"));
    ASSERT_TRUE(h.g->StepUntil([&] { return SongItemController::loadingSong.empty(); }, 5));
    EXPECT_FALSE(Shown(ode->gameObject(), "Record/Disk/Loading"));
    ASSERT_TRUE(h.TapRow("ode_to_joy.mp3", "Record/Pause"));
    EXPECT_TRUE(Shown(ode->gameObject(), "Record/Play"));
    // Pausing empties the spinning song and does not hand the turn back to minuet, which played
    // before.
    EXPECT_TRUE(SongItemController::spinningSong.empty());
}

TEST(SongList, AThousandSongsNeedOnlyAScreenfulOfRowsWhereverTheListIsScrolled) {
    HomeGame h;
    h.AddCatalogueSongs(1000);
    h.list()->BuidListNew();
    h.g->StepFor(0.1);
    // Counts the rows now tied to an entry. It serves as the measure for the limit below, so that
    // limit follows the height of the view.
    const int bound = h.list()->BoundRowCount();
    EXPECT_GT(bound, 5);
    EXPECT_LT(bound, 16);
    const float end = h.list()->container->sizeDelta.y;
    // The 1000 added songs join the seven of the catalogue: 110 + 1007 * 105 + 50 = 105895.
    EXPECT_FLOAT_EQ(end, 110 + 1007 * 105 + 50);
    // Wheel down through the whole list; every row on screen shows the entry under it.
    const Rect view = h.list()->scrollView->GetComponent<RectTransform>()->ScreenRect();
    // The wheel acts on what is under the pointer, so it is first moved to the middle of the list.
    h.g->hb->input().DragTo(view.center().x, view.center().y);
    // 400 turns of 300 make 120000, more than the 105895 of the content, so the list should reach
    // its end. A frame after each turn lets the rows be bound again on the way.
    for (int i = 0; i < 400; ++i) {
        h.g->hb->input().ScrollWheel(300);
        h.g->hb->Step();
    }
    EXPECT_GT(h.list()->container->anchoredPosition.y, 100000) << "the wheel scrolls the list";
    // RowCount takes in the pooled rows as well as the bound ones, so some spare is allowed, but
    // far from one row per song.
    EXPECT_LE(h.list()->RowCount(), 2 * bound + 8) << "rows are reused, not made per song";
    for (const SongList::Entry& e : h.list()->Entries())
        if (e.row) {
            EXPECT_EQ(e.row->songID, e.songID);
        }
    // The added songs count from 0, so the last of the 1000 is 999.
    SongItemController* last = h.Row("extra_999.mp3");
    ASSERT_TRUE(last) << "the end of the list is reachable";
    EXPECT_EQ(TextOf(last->gameObject()->Find("Price/Text")), "1009");
}

TEST(SongList, TheUpButtonShowsOnlyPastThreeHundredFifty) {
    HomeGame h;
    h.AddCatalogueSongs(30);
    h.list()->BuidListNew();
    // The order makes the button change at each value: shown at 351, hidden at 350, shown at 900,
    // hidden at 0. The limit itself still counts as hidden.
    for (float y : {351.0f, 350.0f, 900.0f, 0.0f}) {
        SCOPED_TRACE(y);
        h.list()->container->anchoredPosition.y = y;
        // The position is written directly, so the scroll handler is called by hand to react to
        // it.
        h.list()->ScrollChange();
        EXPECT_EQ(h.list()->upButton->IsActiveSelf(), y > 350);
    }
    h.list()->container->anchoredPosition.y = 900;
    h.list()->ScrollChange();
    h.g->StepFor(0.4);
    ASSERT_TRUE(h.g->Tap(h.list()->upButton));
    h.g->StepFor(0.5);
    // The jump to the top must be complete within half a second, and the button hides itself
    // without ScrollChange being called here.
    EXPECT_FLOAT_EQ(h.list()->container->anchoredPosition.y, 0);
    EXPECT_FALSE(h.list()->upButton->IsActiveSelf());
}

TEST(SongList, AnImportedSongWhoseFileIsGoneNamesThePathAndDoesNotStart) {
    HomeGame h;
    // The path is inside the test's own data folder and no file is ever written there. The song
    // still gets a row; the missing file is noticed when the row is tapped.
    const std::string gone = (h.data.path / "gone.mp3").string();
    RemoteFilesData::instance->AddSongLocal(SongItemModel(gone, "Gone", 100, 0, 0, "OPEN", 0));
    h.list()->BuidListNew();
    const int before = Util::messagesShown;
    ASSERT_TRUE(h.TapRow(gone));
    EXPECT_EQ(Util::messagesShown, before + 1);
    EXPECT_NE(Util::lastMessage.find("The song file is missing:"), std::string::npos);
    EXPECT_NE(Util::lastMessage.find(gone), std::string::npos);
    h.g->StepFor(0.5);
    EXPECT_TRUE(h.g->AtHome());
}

TEST(SongList, TheBackKeyClosesTheListsDialogsBeforeAnyExitPrompt) {
    HomeGame h;
    for (const char* name : {"SongDetails", "FileSelector", "UnlockPushSong"}) {
        SCOPED_TRACE(name);
        // Set again in each round because the offer needs a song. The last round is the offer
        // itself, whose back key clears the id, and the check after the loop relies on that order.
        UnlockPushSong::songid = "jingle_bells.mp3";
        ASSERT_TRUE(Util::ShowPopUp(name));
        h.g->StepFor(0.4);
        ASSERT_TRUE(PopupUI::FindOpen(name));
        // One press must close the open dialog and stop there: the exit prompt may not appear from
        // the same press.
        h.g->hb->input().PressBack();
        h.g->StepFor(0.5);
        EXPECT_FALSE(PopupUI::FindOpen(name));
        EXPECT_FALSE(PopupUI::FindOpen("ExitPopUp"));
    }
    EXPECT_TRUE(UnlockPushSong::songid.empty()) << "back on the offer declines it";
}

TEST(SongList, RemovingAnImportedSongForgetsItsScoresButLeavesTheFile) {
    HomeGame h;
    test::Mp3Files files;
    // A real file is made so that the check at the end can tell removing the song from deleting
    // its file.
    const std::string path = files.Silence("keep.mp3", 2);
    RemoteFilesData::instance->AddSongLocal(SongItemModel(path, "Keep", 100, 0, 0, "OPEN", 0));
    // Scores and stars are stored under a prefix joined with the song's id, which for an imported
    // song is its full path. The keys checked below are built the same way.
    CoreData::SetBestScore(77, path);
    CoreData::SetBestStars(2, path);
    h.list()->BuidListNew();
    ASSERT_TRUE(h.TapRow(path, "Details"));
    h.g->StepFor(0.4);
    PopupUI* details = PopupUI::FindOpen("SongDetails");
    ASSERT_TRUE(details);
    EXPECT_EQ(TextOf(details->gameObject()->Find("Window/Name")), "Keep");
    ASSERT_TRUE(h.g->Tap(details->gameObject(), "Window/Remove"));
    h.g->StepFor(0.5);
    EXPECT_FALSE(RemoteFilesData::instance->IsLocalSong(path));
    EXPECT_EQ(h.list()->EntryFor(path), nullptr);
    EXPECT_FALSE(Prefs::Current().HasKey("bestscore" + path));
    EXPECT_FALSE(Prefs::Current().HasKey("beststars" + path));
    EXPECT_TRUE(std::filesystem::exists(path)) << "the player's file is never deleted";
    EXPECT_FALSE(PopupUI::FindOpen("SongDetails"));
}

} // namespace
} // namespace pj
