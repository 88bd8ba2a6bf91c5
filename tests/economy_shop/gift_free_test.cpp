// The free gifts: the hourly gift (its wait, its text, its shaking button and one payment per
// half hour, whatever the stored time says), a video ball and a VIDEO song unlocked through a
// rewarded video and played, and what happens when no video can be shown.
#include <gtest/gtest.h>

#include <cmath>

#include "economy/free_video.h"
#include "economy/gift_clock.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "data/localization_manager.h"
#include "data/remote_files_data.h"
#include "services/ads_manager.h"
#include "shell/util.h"
#include "tests/economy_shop/shop_fixture.h"

namespace pj {
namespace {

using test::ClockGuard;
using test::Local;
using test::TempDir;

// The hourly tests measure their waits from this moment, both forward and back.
const std::time_t kNoon = Local(2026, 3, 10, 12, 0, 0);

// Returns null when the tap fails or the dialog is not open after half a second. The instance
// pointer alone is not taken as proof, so IsOpen is asked too.
FreeVideo* OpenFreeGifts(test::Shop& s) {
    if (!s.Tap("TopBar/FreeVideo")) return nullptr;
    s.Settle(0.5);
    return FreeVideo::instance && FreeVideo::instance->IsOpen() ? FreeVideo::instance : nullptr;
}

// Gives the first entry of that type in list order. A negative id matches any entry, which suits
// the hourly gift and the first song; ball 10 needs its id. Null when there is no match.
FreeVideoItem* Entry(FreeVideo* f, FREEVIDEO_TYPE type, int id = -1) {
    for (FreeVideoItem* e : f->buttonList)
        if (e->type == type && (id < 0 || e->idInt == id)) return e;
    return nullptr;
}

// The badge, the shaking and the entry's text all have to follow one stored time: they invite
// before the payment and go quiet after it.
TEST(HourlyGift, PaysFiveOncePerHalfHourAndItsButtonShakesWhileItWaits) {
    TempDir data;
    ClockGuard clock(kNoon);
    test::Shop s(data.path);
    ASSERT_TRUE(s.Home());
    GameObject* button = s.At("TopBar/FreeVideo");
    auto* shake = button->GetComponent<ItweenShakeEffect>();
    ASSERT_TRUE(shake);
    const float rest = 170; // where the top bar puts it
    EXPECT_TRUE(ItweenShakeEffect::isShake()) << "a fresh install's hourly gift waits";
    EXPECT_TRUE(shake->badge->IsActiveSelf());
    // Keeps the largest sideways distance over ten frames, since a single frame may happen to sit
    // near the rest position.
    float moved = 0;
    for (int i = 0; i < 10; ++i) {
        s.g->hb->Step();
        moved = std::max(moved, std::fabs(button->GetComponent<RectTransform>()->anchoredPosition.x - rest));
    }
    EXPECT_GT(moved, 0.1f) << "it shakes";
    // The swing is bounded by 20 times the intensity; the extra 0.01 only absorbs float rounding.
    EXPECT_LE(moved, shake->shake_intensity * 20 + 0.01f);
    FreeVideo* f = OpenFreeGifts(s);
    ASSERT_TRUE(f);
    FreeVideoItem* hourly = Entry(f, FREEVIDEO_TYPE::HOURLY);
    ASSERT_TRUE(hourly);
    EXPECT_EQ(hourly->text->text, "FREE");
    EXPECT_EQ(hourly->title->text, "5 Diamonds");
    const int start = s.Diamonds();
    ASSERT_TRUE(s.Tap(hourly->gameObject()));
    s.Settle();
    EXPECT_EQ(s.Diamonds(), start + 5);
    EXPECT_EQ(hourly->text->text, "30 : 00");
    EXPECT_FALSE(shake->badge->IsActiveSelf());
    // Compared exactly: the button must return to its rest position, not stop wherever the last
    // shaken frame left it.
    EXPECT_EQ(button->GetComponent<RectTransform>()->anchoredPosition.x, rest) << "still once paid";
    ASSERT_TRUE(s.Tap(hourly->gameObject())) << "a second tap";
    s.Settle();
    EXPECT_EQ(s.Diamonds(), start + 5);
    // Offsets count from the payment at noon. After 61 seconds, 1800 - 61 = 1739 seconds remain,
    // shown as 28 : 59. At exactly 1800 the text already says FREE but a tap pays nothing; payment
    // needs 1801. The paying row comes last because it starts a new wait.
    const struct {
        double after; // seconds since the gift
        const char* text;
        bool pays;
    } later[] = {{61, "28 : 59", false}, {1800, "FREE", false}, {1801, "FREE", true}};
    for (const auto& c : later) {
        SCOPED_TRACE(c.after);
        test::fakeNow = kNoon + static_cast<std::time_t>(c.after);
        // One frame lets the entry refresh its text for the moved clock before it is read.
        s.g->hb->Step();
        EXPECT_EQ(hourly->text->text, c.text);
        const int before = s.Diamonds();
        ASSERT_TRUE(s.Tap(hourly->gameObject()));
        s.Settle();
        EXPECT_EQ(s.Diamonds(), before + (c.pays ? 5 : 0));
    }
}

// Each case launches with a different stored time. An unreadable or long past time counts as
// waiting and pays once; a time 24 hours ahead pays nothing and shows a wait of 30 : 00, not a
// full day.
TEST(HourlyGift, StoredTimesThatNoLongerReadOrLieAheadNeverPayTwice) {
    const struct {
        const char* what;
        std::string stored;
        bool waits;
        const char* text;
    } cases[] = {
        {"another format", "2026-03-10 11:00", true, "FREE"},
        {"clock set back a day", Configuration::DateTimeText(kNoon + 24 * 3600), false, "30 : 00"},
        {"clock forward a year", Configuration::DateTimeText(kNoon - 365 * 24 * 3600), true, "FREE"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir data;
        ClockGuard clock(kNoon);
        test::Shop s(data.path, {true, [&] { Configuration::SetGiftTime("hourlygift_time", c.stored); }});
        ASSERT_TRUE(s.Home());
        EXPECT_EQ(ItweenShakeEffect::isShake(), c.waits);
        FreeVideo* f = OpenFreeGifts(s);
        ASSERT_TRUE(f);
        FreeVideoItem* hourly = Entry(f, FREEVIDEO_TYPE::HOURLY);
        EXPECT_EQ(hourly->text->text, c.text);
        const int before = s.Diamonds();
        // The three taps come before the frames run, so they also cover quick repeats: the total
        // may rise by 5 at most.
        for (int tap = 0; tap < 3; ++tap) ASSERT_TRUE(s.Tap(hourly->gameObject()));
        s.Settle();
        EXPECT_EQ(s.Diamonds(), before + (c.waits ? 5 : 0));
        // Holds for each row: the gift was either just paid or not waiting in the first place.
        EXPECT_FALSE(ItweenShakeEffect::isShake());
    }
}

// Follows ball 10 from a failed video to a watched one and then into the run. Unlocking and
// choosing are separate steps: the first tap on the entry leads to a video, and once it is
// unlocked a tap selects the ball and starts the run.
TEST(FreeGifts, AVideoBallUnlocksThroughAWatchedVideoAndPlaysInTheRun) {
    TempDir data;
    test::Shop s(data.path);
    ASSERT_TRUE(s.Home());
    FreeVideo* f = OpenFreeGifts(s);
    ASSERT_TRUE(f);
    EXPECT_EQ(Configuration::instance->GetCurrentLocation(), "FREE_GIFT");
    // Entries in order: the hourly gift, the diamond video, the video balls, the VIDEO songs.
    std::vector<FREEVIDEO_TYPE> kinds;
    std::vector<int> ballIds;
    for (FreeVideoItem* e : f->buttonList) {
        kinds.push_back(e->type);
        if (e->type == FREEVIDEO_TYPE::BALL) ballIds.push_back(e->idInt);
    }
    // One hourly gift, one diamond video and five balls make seven; the number of songs after them
    // is left open. It also guards the two indexed reads below.
    ASSERT_GE(kinds.size(), 7u);
    EXPECT_EQ(kinds[0], FREEVIDEO_TYPE::HOURLY);
    EXPECT_EQ(kinds[1], FREEVIDEO_TYPE::DIAMOND);
    EXPECT_EQ(ballIds, (std::vector<int>{6, 7, 10, 15, 19}));
    // Position follows the list index: ball 10 is entry 4, so its y is -60 - 400 = -460.
    for (size_t i = 0; i < f->buttonList.size(); ++i) {
        EXPECT_EQ(f->buttonList[i]->index, static_cast<int>(i));
        EXPECT_FLOAT_EQ(f->buttonList[i]->GetComponent<RectTransform>()->anchoredPosition.y,
                        -60.0f - 100.0f * static_cast<float>(i));
    }
    FreeVideoItem* ball = Entry(f, FREEVIDEO_TYPE::BALL, 10);
    ASSERT_TRUE(ball);
    EXPECT_EQ(ball->ballPreview->sprite, "BallPictures/10");
    // No video to show: after the wait nothing is unlocked.
    s.ads->settings.outcome = LocalAdOutcome::Unavailable;
    ASSERT_TRUE(s.Tap(ball->gameObject()));
    // The refusal comes only after a wait, so the frames run for 3.5 seconds before the message is
    // checked.
    s.g->StepFor(3.5);
    EXPECT_FALSE(CoreData::IsOpenBall(10));
    EXPECT_FALSE(ball->IsUnlocked());
    EXPECT_EQ(Util::lastMessage, LocalizationManager::Text("REWARD_VIDEO_UNAVAILABLE"));
    // An open message is closed before the entry is tapped again.
    if (PopupUI* m = PopupUI::FindOpen("MessagePopup")) m->Close();
    s.Settle(0.5);
    s.ads->settings.outcome = LocalAdOutcome::Watch;
    ASSERT_TRUE(s.Tap(ball->gameObject()));
    s.WatchVideo();
    EXPECT_TRUE(CoreData::IsOpenBall(10));
    EXPECT_TRUE(ball->IsUnlocked()) << "its Play shows";
    EXPECT_NE(CoreData::GetSelectedBall(), 10) << "not chosen before it is played";
    // Remembers the count of shown videos, so the next tap can be proved to add none.
    const int shown = s.ads->shownRewarded;
    ASSERT_TRUE(s.Tap(ball->gameObject()));
    EXPECT_EQ(s.ads->shownRewarded, shown) << "an unlocked entry plays, no video";
    EXPECT_EQ(CoreData::GetSelectedBall(), 10);
    ASSERT_TRUE(s.InRun());
    EXPECT_EQ(test::Shop::RunCharacter(), "Prefabs/BallCharacter10");
}

TEST(FreeGifts, AVideoSongOpensAndARewardForAnotherPurposeChangesNothingHere) {
    TempDir data;
    test::Shop s(data.path);
    ASSERT_TRUE(s.Home());
    FreeVideo* f = OpenFreeGifts(s);
    ASSERT_TRUE(f);
    FreeVideoItem* song = Entry(f, FREEVIDEO_TYPE::SONG);
    ASSERT_TRUE(song);
    const std::string id = song->idString; // the entry goes with the home screen
    const SongItemModel* record = RemoteFilesData::instance->songList.Find(song->idString);
    ASSERT_TRUE(record);
    EXPECT_EQ(song->title->text, record->name);
    // The record's own type is passed in both before and after the video; the change from VIDEO to
    // OPEN comes from what the unlock stored, not from the record.
    EXPECT_EQ(CoreData::GetSongType(song->idString, record->type), SONGTYPE::VIDEO);
    ASSERT_TRUE(s.Tap(song->gameObject()));
    s.WatchVideo();
    EXPECT_EQ(CoreData::GetSongType(song->idString, record->type), SONGTYPE::OPEN);
    EXPECT_TRUE(song->IsUnlocked());
    // A continue reward arriving while the dialog is open is none of its business.
    const std::string balls = Prefs::Current().GetString("balls", "");
    // The reward event is fired by hand with another purpose set, so the open dialog has to look
    // at rewardType before it unlocks anything.
    AdsManager::instance->rewardType = VIDEOREWARD::CONTINUE;
    AdsManager::instance->RewardedVideoAdRewardedEvent();
    EXPECT_EQ(Prefs::Current().GetString("balls", ""), balls);
    ASSERT_TRUE(s.Tap(song->gameObject()));
    ASSERT_TRUE(s.InRun());
    // The scene name is built from the theme chosen for this song, so it shows that the run
    // started with the tapped entry's song.
    EXPECT_EQ(SceneManager::GetActiveSceneName(), "Theme" + std::to_string(CoreData::GetSelectedTheme(id)));
    EXPECT_EQ(CoreData::instance->GetCurrentSong().path, id);
}

} // namespace
} // namespace pj
