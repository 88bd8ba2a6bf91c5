// The daily gift: the claimable step over calendar days (the table), the whole streak claimed
// through the dialog over five simulated days, the random ball on step 5, a missed day, a
// clock set back or forward, and stored values that no longer make sense.
#include <gtest/gtest.h>

#include <climits>

#include "economy/daily_gift.h"
#include "economy/gift_clock.h"
#include "engine/ui/graphic.h"
#include "tests/economy_shop/shop_fixture.h"

namespace pj {
namespace {

using test::ClockGuard;
using test::DaysLater;
using test::Local;
using test::TempDir;

// Local noon leaves about half a day on either side, so the 3600 seconds added in a later test
// stay on the same calendar date, while DaysLater moves to another one.
const std::time_t kNoon = Local(2026, 3, 10, 12, 0, 0);

// Each row gets its own database, clock and stored pair, then asks GetActiveDay for the zero-based
// step that can be claimed, or -1 for none. Dates count, not elapsed hours: index 2 taken at 23:59
// on the 9th makes index 3 claimable two minutes later, while the same step taken at 00:01 still
// gives -1 at 23:59 that day.
TEST(DailyGiftDay, TheClaimableStepFollowsTheCalendar) {
    enum class Stored { Absent, Yes };
    const struct {
        const char* what;
        // False leaves both keys unwritten, which is a different case from a stored empty date.
        bool stored;
        // The last step taken, counted from 0, so 2 means step 3 is done and index 3 comes next.
        // The rows with a number outside 0 to 4 expect index 0.
        int number;
        std::string date; // "" with stored: an empty text
        std::time_t now;
        int expected;
        bool resets; // stores (-2, yesterday)
    } cases[] = {
        {"fresh install", false, 0, "", kNoon, 0, false},
        {"step 3 taken this morning", true, 2, Configuration::DateTimeText(Local(2026, 3, 10, 8)), kNoon, -1, false},
        {"taken at 23:59, open at 00:01", true, 2, Configuration::DateTimeText(Local(2026, 3, 9, 23, 59)),
         Local(2026, 3, 10, 0, 1), 3, false},
        {"taken at 00:01, open at 23:59 the same day", true, 2, Configuration::DateTimeText(Local(2026, 3, 10, 0, 1)),
         Local(2026, 3, 10, 23, 59), -1, false},
        {"two calendar days without a claim", true, 2, Configuration::DateTimeText(Local(2026, 3, 8, 22)), kNoon, 0, true},
        {"the day after step 5", true, 4, Configuration::DateTimeText(Local(2026, 3, 9, 12)), kNoon, 0, true},
        {"after a reset the same day", true, -2, Configuration::DateTimeText(Local(2026, 3, 9, 12)), kNoon, 0, false},
        {"clock set back a day", true, 1, Configuration::DateTimeText(Local(2026, 3, 11, 9)), kNoon, -1, false},
        {"clock forward a year", true, 1, Configuration::DateTimeText(Local(2025, 3, 10, 9)), kNoon, 0, true},
        {"a date in another format", true, 1, "2026-03-09T12:00:00", kNoon, 2, false},
        {"an empty date", true, 1, "", kNoon, 2, false},
        {"a step beyond the streak", true, 7, Configuration::DateTimeText(Local(2026, 3, 9, 12)), kNoon, 0, true},
        {"the largest step", true, INT_MAX, Configuration::DateTimeText(Local(2026, 3, 9, 12)), kNoon, 0, true},
        {"a step far below", true, -50, Configuration::DateTimeText(Local(2026, 3, 9, 12)), kNoon, 0, false},
    };
    TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ClockGuard clock(c.now);
        // The previous row's file has to go first, or the row with nothing stored would read that
        // row's number and date.
        std::filesystem::remove(dir.path / "p.sqlite");
        Prefs::Open((dir.path / "p.sqlite").string());
        if (c.stored) {
            Prefs::Current().SetInt("dailygift_number", c.number);
            Prefs::Current().SetString("dailygift_date", c.date);
        }
        EXPECT_EQ(DailyGift::GetActiveDay(), c.expected);
        // GetActiveDay writes as well as reads when a streak is broken: it stores -2 dated 24
        // hours before now. At noon on the 10th that is noon on the 9th, so the next call sees
        // yesterday's date and answers 0 again instead of -1.
        if (c.resets) {
            EXPECT_EQ(Configuration::GetDailyGiftNumber(), -2);
            EXPECT_EQ(Configuration::GetDailyGiftDate(), Configuration::DateTimeText(c.now - 24 * 3600));
            EXPECT_EQ(DailyGift::GetActiveDay(), 0) << "step 1 is claimable the same day";
        } else {
            // With no number stored the getter answers -1. The row with -50 keeps that value
            // although step 1 is offered.
            EXPECT_EQ(Configuration::GetDailyGiftNumber(), c.stored ? c.number : -1) << "nothing written";
        }
        // The checks above are EXPECTs, so a failing row still gets here and the next one can
        // delete and reopen the file.
        Prefs::Close();
    }
}

TEST(DailyGiftDay, CountDownRunsToLocalMidnight) {
    // The count ends at 23:59:59, one second short of the next date: 23:59:59 minus 21:14:05 is
    // 02:45:54, and the day's last second shows zeros.
    EXPECT_EQ(DailyGift::CountDown(Local(2026, 3, 10, 0, 0, 0)), "23 : 59 : 59");
    EXPECT_EQ(DailyGift::CountDown(Local(2026, 3, 10, 21, 14, 5)), "02 : 45 : 54");
    EXPECT_EQ(DailyGift::CountDown(Local(2026, 3, 10, 23, 59, 59)), "00 : 00 : 00");
}

// The dialog opened by the home screen on a launch at `now`.
struct GiftDay {
    // Members are built in this order and destroyed in reverse, so the clock is set before the
    // shop launches and outlasts it.
    ClockGuard clock;
    test::Shop shop;
    // The `before` hook lets a test write stored values that the home screen then reads when it
    // picks the step to offer.
    GiftDay(const std::filesystem::path& data, std::time_t now, std::function<void()> before = nullptr)
        : clock(now), shop(data, {false, std::move(before)}) {}
    // Looks the dialog up on each call and gives null when it is not open, so a caller must check
    // the result before using it.
    DailyGift* Dialog() {
        PopupUI* p = PopupUI::FindOpen("DailyGift");
        return p ? dynamic_cast<DailyGift*>(p) : nullptr;
    }
};

bool Received(DailyGift* d, int i) { return d->days[static_cast<size_t>(i)]->Find("Received")->IsActiveSelf(); }

// Each pass is a new launch on the same data directory, so the streak carries over only through
// stored values. Days count from 0: day 4 is step 5, which gives a ball instead of diamonds.
TEST(DailyGiftJourney, FiveDaysPayTheirTilesThenABallAndTheNextDayStartsAgain) {
    TempDir data;
    // Four entries only; the index is used behind the `day < 4` check.
    const int paid[] = {10, 20, 30, 50};
    for (int day = 0; day < 5; ++day) {
        SCOPED_TRACE(day);
        GiftDay g(data.path, DaysLater(kNoon, day));
        ASSERT_TRUE(g.shop.Home());
        DailyGift* d = g.Dialog();
        ASSERT_TRUE(d) << "home opens the day's gift";
        EXPECT_EQ(Configuration::instance->GetCurrentLocation(), "DAILY_GIFT");
        EXPECT_EQ(d->activedDay, day);
        EXPECT_EQ(d->diamonEffect->transform.Parent(), &d->days[static_cast<size_t>(day)]->transform)
            << "the highlight sits on today";
        // Checked before the claim, so today's own tile is still open: on day 2, tiles 0 and 1 are
        // received and 2 to 4 are not.
        for (int i = 0; i < 5; ++i) EXPECT_EQ(Received(d, i), i < day) << i;
        const int before = g.shop.Diamonds();
        const std::string ballsBefore = Prefs::Current().GetString("balls", ""); // one string, both ends
        // Each owned ball is stored with a comma on both sides, so half the commas is the number
        // of balls: \",3,,7,\" has four commas and two balls.
        const int ownedBefore = static_cast<int>(std::count(ballsBefore.begin(), ballsBefore.end(), ',')) / 2;
        ASSERT_TRUE(g.shop.TapIn("DailyGift", "Window/Buttons/Claim"));
        g.shop.Settle();
        EXPECT_EQ(Configuration::GetDailyGiftNumber(), day);
        if (day < 4) {
            EXPECT_EQ(g.shop.Diamonds(), before + paid[day]);
            EXPECT_FALSE(PopupUI::FindOpen("DailyGift")) << "steps 1-4 close the dialog";
            continue;
        }
        // Step 5: a ball the player lacked, and the dialog stays on it.
        EXPECT_EQ(g.shop.Diamonds(), before);
        // A real ball id starts at 1 here; -1 is the value left when no ball was given.
        ASSERT_GE(d->rewardedBall, 1);
        EXPECT_TRUE(CoreData::IsOpenBall(d->rewardedBall));
        const std::string balls = Prefs::Current().GetString("balls", "");
        EXPECT_EQ(static_cast<int>(std::count(balls.begin(), balls.end(), ',')) / 2, ownedBefore + 1);
        ASSERT_TRUE(PopupUI::FindOpen("DailyGift"));
        EXPECT_FALSE(d->claimBtn->IsActiveSelf());
        EXPECT_TRUE(d->gameObject()->Find("Window/Buttons/Close")->IsActiveSelf());
        GameObject* preview = d->days[4]->Find("BallPreview");
        ASSERT_TRUE(preview);
        EXPECT_EQ(preview->GetComponent<Image>()->sprite, "BallPictures/" + std::to_string(d->rewardedBall));
        EXPECT_FALSE(d->days[4]->Find("Image")->IsActiveSelf());
        // Claiming again in the same frames gives nothing more.
        d->Claim();
        // Claim was called directly because its button is already hidden; the guard against a
        // second payment must therefore sit in the method, not in the button.
        g.shop.Settle();
        EXPECT_EQ(g.shop.Diamonds(), before);
        EXPECT_EQ(Prefs::Current().GetString("balls", ""), balls) << "no second ball";
        ASSERT_TRUE(g.shop.TapIn("DailyGift", "Window/Buttons/Close"));
        g.shop.Settle();
        // Reopened the same day: nothing to claim, every step taken, the countdown runs.
        ASSERT_TRUE(g.shop.Tap("Panels/HomePanel/DailyGift"));
        g.shop.Settle(0.5);
        d = g.Dialog();
        ASSERT_TRUE(d);
        EXPECT_EQ(d->activedDay, -1);
        EXPECT_FALSE(d->claimBtn->IsActiveSelf());
        for (int i = 0; i < 5; ++i) EXPECT_TRUE(Received(d, i)) << i;
        EXPECT_TRUE(d->countDownText->gameObject()->IsActiveInHierarchy());
        // The simulated clock still stands at noon however many frames have run, so the text is
        // exact: 23:59:59 minus 12:00:00.
        EXPECT_EQ(d->countDownText->text, "11 : 59 : 59");
    }
    // Index 4 was stored the day before, so there is no next step and the streak wraps to 0 with
    // the tiles cleared.
    GiftDay next(data.path, DaysLater(kNoon, 5));
    ASSERT_TRUE(next.shop.Home());
    ASSERT_TRUE(next.Dialog());
    EXPECT_EQ(next.Dialog()->activedDay, 0) << "a new streak";
    for (int i = 0; i < 5; ++i) EXPECT_FALSE(Received(next.Dialog(), i)) << i;
}

// The launches share one data directory, and each block ends its GiftDay before the next one
// starts. The last claim before the gap is on day 1, so day 3 is two calendar dates later and
// breaks the streak.
TEST(DailyGiftJourney, AMissedDayRestartsTheStreakAndALaterSameDayLaunchOffersNothing) {
    TempDir data;
    {
        GiftDay g(data.path, kNoon);
        ASSERT_TRUE(g.shop.Home());
        ASSERT_TRUE(g.shop.TapIn("DailyGift", "Window/Buttons/Claim"));
        g.shop.Settle();
    }
    {
        GiftDay g(data.path, DaysLater(kNoon, 1));
        ASSERT_TRUE(g.shop.Home());
        ASSERT_TRUE(g.shop.TapIn("DailyGift", "Window/Buttons/Claim"));
        g.shop.Settle();
        EXPECT_EQ(Configuration::GetDailyGiftNumber(), 1);
    }
    {
        GiftDay g(data.path, DaysLater(kNoon, 1) + 3600);
        ASSERT_TRUE(g.shop.Home());
        EXPECT_FALSE(g.Dialog()) << "today's step is taken";
    }
    // The lambda returns an int, and gtest's ASSERT macros need a function returning void, so the
    // checks inside are EXPECTs.
    const int before = [&] {
        GiftDay g(data.path, DaysLater(kNoon, 3)); // day 3 skipped
        EXPECT_TRUE(g.shop.Home());
        EXPECT_TRUE(g.Dialog());
        // -9 is no step index, so a missing dialog fails the comparison instead of dereferencing
        // null.
        EXPECT_EQ(g.Dialog() ? g.Dialog()->activedDay : -9, 0);
        const int b = g.shop.Diamonds();
        EXPECT_TRUE(g.shop.TapIn("DailyGift", "Window/Buttons/Claim"));
        g.shop.Settle();
        EXPECT_EQ(g.shop.Diamonds(), b + 10) << "step 1 pays step 1's diamonds";
        return b;
    }();
    EXPECT_GT(before, 0);
}

TEST(DailyGiftJourney, StepFiveWithEveryBallOwnedPays150AndAnUnreadableDateIsNoFreeLoop) {
    TempDir data;
    // Runs as the launch hook: it marks balls 1 to 19 as owned and index 3 as taken yesterday,
    // which makes index 4, step 5, today's claim.
    auto everyBall = [] {
        std::string all;
        for (int id = 1; id < 20; ++id) all += "," + std::to_string(id) + ",";
        Prefs::Current().SetString("balls", all);
        Configuration::SetDailyGift(3, Configuration::DateTimeText(DaysLater(kNoon, -1)));
    };
    {
        GiftDay g(data.path, kNoon, everyBall);
        ASSERT_TRUE(g.shop.Home());
        ASSERT_TRUE(g.Dialog());
        EXPECT_EQ(g.Dialog()->activedDay, 4);
        const int before = g.shop.Diamonds();
        ASSERT_TRUE(g.shop.TapIn("DailyGift", "Window/Buttons/Claim"));
        g.shop.Settle();
        EXPECT_EQ(g.shop.Diamonds(), before + DailyGift::kAllBallsDiamonds);
        // The dialog must still be open here, as it is after a ball; -1 shows that the diamonds
        // replaced the ball.
        EXPECT_EQ(g.Dialog()->rewardedBall, -1);
    }
    // A date text the device no longer reads: one step, then nothing until tomorrow.
    GiftDay g(data.path, kNoon, [] { Configuration::SetDailyGift(1, "10.03.2026 08:00"); });
    ASSERT_TRUE(g.shop.Home());
    ASSERT_TRUE(g.Dialog());
    EXPECT_EQ(g.Dialog()->activedDay, 2);
    ASSERT_TRUE(g.shop.TapIn("DailyGift", "Window/Buttons/Claim"));
    g.shop.Settle();
    // The claim has replaced the bad text with today's date. Had the old text stayed, each call
    // would offer another step.
    EXPECT_EQ(DailyGift::GetActiveDay(), -1);
    EXPECT_NE(Configuration::ParseDateTime(Configuration::GetDailyGiftDate()), 0) << "the claim wrote a good date";
}

} // namespace
} // namespace pj
