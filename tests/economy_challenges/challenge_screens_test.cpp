// The achievements tab and the two dialogs on the booted game, through the pointer: what the
// rows show, claiming from a row and from the dialog (once, never twice), the dialogs a check
// opens and their order, the new challenge, the two daily share quests and the login row.
#include "tests/economy_challenges/challenge_fixture.h"

#include "data/configuration.h"
#include "data/localization_manager.h"
#include "economy/achievement_pop_up.h"
#include "economy/challenge.h"
#include "engine/engine.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"
#include "services/local/share_panel.h"

namespace pj {
namespace {

using test::ChallengeHome;
using A = AchievementType;
using S = AchievementStatus;

// Moves the date-time clock forward (0: back to the real clock).
std::time_t gClockOffset = 0;
// Only the date-time clock that Configuration reads is moved; the engine's own time goes on as
// before. The replaced function reads the global offset at every call, so an offset of 0 gives
// real time again without restoring the earlier function.
void LaterBy(std::time_t seconds) {
    gClockOffset = seconds;
    Configuration::Now = [] { return std::time(nullptr) + gClockOffset; };
}
// Puts the real clock back however the test ends.
struct RealClockAfter {
    // A failed ASSERT returns from the test early, and the clock is static. Without this
    // destructor the offset would carry over into the tests that follow.
    ~RealClockAfter() { LaterBy(0); }
};

// A null component counts as not shown, and so does one that is active itself but sits under a
// hidden parent.
bool Shown(Component* c) { return c && c->gameObject()->IsActiveInHierarchy(); }

// Keeps the order of PopupUI::Live(), in which a later dialog comes after an earlier one, so
// back() is the one on top. Dialogs that are already closing are left out.
std::vector<PopupUI*> OpenDialogs(const std::string& name) {
    std::vector<PopupUI*> out;
    for (PopupUI* p : PopupUI::Live())
        if (p->popupName == name && p->IsOpen()) out.push_back(p);
    return out;
}

TEST(AchievementsTab, AFreshInstallShowsEveryChallengeWithBothShareQuestsWaiting) {
    ChallengeHome h;
    ASSERT_TRUE(h.g->WaitForHome());
    // The badge is visible at home before the tab has been opened at all.
    EXPECT_TRUE(HomeManager::instance->achievementBadge->IsActiveSelf()) << "a share quest waits";
    ASSERT_TRUE(h.OpenTab());
    EXPECT_EQ(Configuration::instance->GetCurrentLocation(), "ACHIEVEMENT");
    ASSERT_EQ(UIAchievements::instance->items.size(), AchievementObj::List().size());
    EXPECT_EQ(AchievementObj::List().size(), 24u);
    for (A share : {A::FB_SHARE, A::TWITTER_SHARE}) {
        AchievementItem* row = h.Row(share);
        ASSERT_TRUE(row);
        EXPECT_TRUE(Shown(row->statusIcon)) << "waiting on a fresh install";
        EXPECT_EQ(row->subText->text, LocalizationManager::Text("DAILY_QUEST"));
    }
    AchievementItem* score = h.Row(A::SCORE_100);
    EXPECT_EQ(score->titleText->text, LocalizationManager::Text("SCORE_100"));
    EXPECT_EQ(score->progressText->text, "0/100");
    EXPECT_EQ(score->statusIcon->icon, UIAchievements::instance->lockIcon);
    EXPECT_TRUE(Shown(score->progressIcon));
    EXPECT_EQ(score->diamondText->text, std::to_string(score->obj->diamonds));
    AchievementItem* newOne = h.Row(A::UNLOCK_SONG_5);
    EXPECT_EQ(newOne->subText->text, LocalizationManager::Text("NEW_CHALLENGE"));
    EXPECT_FALSE(Shown(newOne->diamondText)) << "the new challenge pays nothing";
    EXPECT_EQ(newOne->progressText->text, "2/5") << "the two songs open in the shipped catalogue";
    // The rows stand 103 apart, the content holds them all and room below.
    auto y = [](AchievementItem* r) { return r->gameObject()->GetComponent<RectTransform>()->anchoredPosition.y; };
    // Rows further down have a smaller y, so the first row minus the sixth is positive: 5 * 103 =
    // 515.
    EXPECT_FLOAT_EQ(y(UIAchievements::instance->items[0]) - y(UIAchievements::instance->items[5]), 5 * 103.0f);
    // 24 rows of 103 make 2472, and the room below brings the content to 2972.
    EXPECT_FLOAT_EQ(UIAchievements::instance->container->sizeDelta.y, 103.0f * 24 + 500);
}

TEST(AchievementsTab, AReachedChallengeIsClaimedFromItsRowOnce) {
    // Stored before the boot, so the score is there from the start and no check after a run opens
    // a dialog. 130 reaches the target of 100 and leaves SCORE_250 locked for the later part of
    // the test.
    ChallengeHome h([] { CoreData::SetBestScore(130, "minuet_in_g.mp3"); });
    ASSERT_TRUE(h.g->WaitForHome());
    ASSERT_TRUE(h.OpenTab());
    AchievementItem* row = h.Row(A::SCORE_100);
    ASSERT_EQ(row->obj->status, S::UNLOCK);
    EXPECT_EQ(row->statusIcon->icon, UIAchievements::instance->unlockIcon);
    EXPECT_FALSE(Shown(row->progressIcon)) << "complete: the claim mark replaces the bar";
    // Taken after the balance has settled and used for every comparison below, so any second
    // payment in the whole test would show.
    const int before = h.SettledDiamonds();
    ASSERT_TRUE(h.TapRow(A::SCORE_100));
    ASSERT_TRUE(h.TapRow(A::SCORE_100)) << "a second tap";
    EXPECT_EQ(h.SettledDiamonds(), before + row->obj->diamonds);
    // The claim is written to the settings store and not just to the record, which is what keeps
    // it claimed after a restart.
    EXPECT_EQ(Prefs::Current().GetInt("achie_SCORE_100", 0), static_cast<int>(S::RECEIVED));
    EXPECT_FALSE(Shown(row->statusIcon));

    // Locked rows only click: nothing is paid.
    ASSERT_TRUE(h.TapRow(A::SCORE_250));
    EXPECT_EQ(h.Row(A::SCORE_250)->obj->status, S::LOCK);
    // Back home and in again: still taken.
    ASSERT_TRUE(h.g->TapHome("TabBar/TabHome"));
    h.g->StepFor(0.5);
    // Opening the tab evaluates the challenges again. The score still meets the target, so only
    // the final RECEIVED status keeps the row from becoming claimable a second time.
    ASSERT_TRUE(h.OpenTab());
    ASSERT_TRUE(h.TapRow(A::SCORE_100));
    EXPECT_EQ(h.SettledDiamonds(), before + row->obj->diamonds);
}

TEST(AchievementDialog, OneRunReachingTwoScoresOpensTwoDialogsTheFirstOnTopEachPaidOnce) {
    ChallengeHome h;
    ASSERT_TRUE(h.g->WaitForHome());
    const int before = h.SettledDiamonds();
    // What the results screen does after a run of 260.
    CoreData::SetBestScore(260, "ode_to_joy.mp3");
    // All four score kinds are checked, but 260 reaches only 100 and 250, so two dialogs open and
    // the other two kinds stay silent.
    CoreData::CheckAchievements({A::SCORE_100, A::SCORE_250, A::SCORE_500, A::SCORE_1000});
    h.g->StepFor(0.6);
    std::vector<PopupUI*> open = OpenDialogs("AchievementPopUp");
    ASSERT_EQ(open.size(), 2u);
    // The kind named first in the check is on top, so the dialogs are opened in reverse order and
    // the player meets the smaller target first.
    auto* top = dynamic_cast<AchievementPopUp*>(open.back()); // opened last, drawn on top
    auto* under = dynamic_cast<AchievementPopUp*>(open.front());
    ASSERT_TRUE(top && under);
    EXPECT_EQ(top->obj->type, A::SCORE_100);
    EXPECT_EQ(under->obj->type, A::SCORE_250);
    EXPECT_EQ(top->achievementName->text, LocalizationManager::Text("SCORE_100"));
    EXPECT_EQ(top->diamondText->text, std::to_string(top->obj->diamonds));
    EXPECT_EQ(Configuration::instance->GetCurrentLocation(), "ACHIEVEMENT_POPUP");
    // Both rewards are read while the dialogs are open, so the sums below do not depend on dialogs
    // that have been closed.
    const int paid100 = top->obj->diamonds, paid250 = under->obj->diamonds;

    ASSERT_TRUE(h.g->Tap(top->gameObject(), "Window/Claim"));
    // The result is not asserted because the closing dialog may or may not still take the tap.
    // What matters is the balance at the end, which must hold one payment for it.
    h.g->Tap(top->gameObject(), "Window/Claim"); // during its close
    h.g->StepFor(0.6);
    EXPECT_EQ(OpenDialogs("AchievementPopUp").size(), 1u);
    ASSERT_TRUE(h.g->Tap(under->gameObject(), "Window/Claim"));
    h.g->StepFor(0.6);
    EXPECT_TRUE(OpenDialogs("AchievementPopUp").empty());
    EXPECT_EQ(h.SettledDiamonds(), before + paid100 + paid250);

    // The same check again, and the rows: nothing more.
    CoreData::CheckAchievements({A::SCORE_100, A::SCORE_250});
    h.g->StepFor(0.6);
    EXPECT_TRUE(OpenDialogs("AchievementPopUp").empty());
    ASSERT_TRUE(h.OpenTab());
    ASSERT_TRUE(h.TapRow(A::SCORE_100));
    ASSERT_TRUE(h.TapRow(A::SCORE_250));
    EXPECT_EQ(h.SettledDiamonds(), before + paid100 + paid250);
}

TEST(AchievementDialog, ADialogClosedUnclaimedLeavesTheRewardOnItsRowAndTwoDialogsOfOneChallengePayOnce) {
    ChallengeHome h;
    ASSERT_TRUE(h.g->WaitForHome());
    const int before = h.SettledDiamonds();
    CoreData::SetBestScore(120, "ode_to_joy.mp3");
    CoreData::CheckAchievements({A::SCORE_100});
    h.g->StepFor(0.6);
    // A refresh (a cloud restore with a lower score, then the score again) reopens it.
    CoreData::SetBestScore(0, "ode_to_joy.mp3");
    CoreData::instance->UpdateAchievement();
    CoreData::SetBestScore(120, "ode_to_joy.mp3");
    CoreData::CheckAchievements({A::SCORE_100});
    h.g->StepFor(0.6);
    std::vector<PopupUI*> open = OpenDialogs("AchievementPopUp");
    ASSERT_EQ(open.size(), 2u);
    const int reward = dynamic_cast<AchievementPopUp*>(open[0])->obj->diamonds;
    // Goes from the last dialog to the first because the top one covers the others. The first
    // claim marks the challenge as received, so the second finds nothing left to pay and just
    // closes.
    for (auto it = open.rbegin(); it != open.rend(); ++it) {
        ASSERT_TRUE(h.g->Tap((*it)->gameObject(), "Window/Claim"));
        h.g->StepFor(0.6);
    }
    EXPECT_TRUE(OpenDialogs("AchievementPopUp").empty()) << "the second closes too";
    EXPECT_EQ(h.SettledDiamonds(), before + reward);

    // 300 reaches 250 and stays below 500, so one new challenge is reached. SCORE_100 has already
    // been claimed by now.
    CoreData::SetBestScore(300, "ode_to_joy.mp3");
    CoreData::CheckAchievements({A::SCORE_250});
    h.g->StepFor(0.6);
    ASSERT_EQ(OpenDialogs("AchievementPopUp").size(), 1u);
    ASSERT_TRUE(h.g->Tap(OpenDialogs("AchievementPopUp")[0]->gameObject(), "Window/Close"));
    h.g->StepFor(0.6);
    EXPECT_EQ(h.SettledDiamonds(), before + reward) << "closed: not paid";
    ASSERT_TRUE(h.OpenTab());
    // Closing the dialog left the status at UNLOCK, so the row can still be claimed and pays the
    // reward that the dialog did not.
    ASSERT_TRUE(h.TapRow(A::SCORE_250));
    EXPECT_EQ(h.SettledDiamonds(), before + reward + h.Row(A::SCORE_250)->obj->diamonds);
}

TEST(NewChallenge, UnlockingTheFifthSongIsReceivedAtOnceAnnouncedAndPaysNothing) {
    ChallengeHome h;
    ASSERT_TRUE(h.g->WaitForHome());
    const int before = h.SettledDiamonds();
    ASSERT_FALSE(CoreData::CheckNewChallenge());
    // Two songs are open at the start, so these make four, one short of the target. The dialog
    // must stay away until the next unlock.
    for (const char* id : {"fur_elise.mp3", "frere_jacques.mp3"}) CoreData::instance->SetOpenSong(id, true);
    h.g->StepFor(0.6);
    EXPECT_FALSE(PopupUI::FindOpen("Challenge")) << "four songs";
    CoreData::instance->SetOpenSong("brahms_lullaby.mp3", true);
    h.g->StepFor(0.6);
    ASSERT_TRUE(PopupUI::FindOpen("Challenge"));
    // The new challenge has its own dialog, and the ordinary one with a claim button must not open
    // beside it.
    EXPECT_TRUE(OpenDialogs("AchievementPopUp").empty());
    ASSERT_TRUE(Challenge::instance);
    // The text has a placeholder for the target. The 5 must be in it and the raw "{0}" must be
    // gone, so together the two checks show that the number was filled in.
    EXPECT_NE(Challenge::instance->desc->text.find('5'), std::string::npos) << Challenge::instance->desc->text;
    EXPECT_EQ(Challenge::instance->desc->text.find("{0}"), std::string::npos);
    EXPECT_EQ(Prefs::Current().GetInt("achie_UNLOCK_SONG_5", 0), static_cast<int>(S::RECEIVED));
    EXPECT_TRUE(CoreData::CheckNewChallenge()) << "decoy rows from the next run";
    ASSERT_TRUE(h.g->Tap(PopupUI::FindOpen("Challenge")->gameObject(), "Window/Ok"));
    h.g->StepFor(0.6);
    EXPECT_FALSE(PopupUI::FindOpen("Challenge"));

    ASSERT_TRUE(h.OpenTab());
    AchievementItem* row = h.Row(A::UNLOCK_SONG_5);
    EXPECT_EQ(row->subText->text, LocalizationManager::Text("NEW_CHALLENGE"));
    EXPECT_FALSE(Shown(row->statusIcon));
    // The row is already received. The balance is compared with the one from the start of the
    // test, so it covers the unlocks, the dialog and this tap.
    ASSERT_TRUE(h.TapRow(A::UNLOCK_SONG_5));
    EXPECT_EQ(h.SettledDiamonds(), before);
}

// The social network's share, answered as the test says.
struct LinkShares {
    // Callbacks of shares that were started and not yet answered. Holding them lets a test look at
    // the game while a share is still open.
    std::vector<std::function<void(bool)>> pending;
    std::string url;
    // Make it after the ChallengeHome, so that it replaces the share the booted game uses. The
    // hook keeps a pointer to this object; the home is destroyed after it and clears the hook.
    LinkShares() {
        AchievementItem::shareLink = [this](const std::string& u, std::function<void(bool)> done) {
            url = u;
            pending.push_back(std::move(done));
        };
    }
    void Answer(bool shared) {
        // The callbacks are moved out before they run, so a share started from inside one lands in
        // the emptied list and not in the one being walked. The clear() is needed because a
        // moved-from vector has no guaranteed content.
        auto p = std::move(pending);
        pending.clear();
        for (auto& done : p) done(shared);
    }
};

TEST(ShareQuests, ASocialShareThatSucceedsPaysOnceAndWaitsADayAFailedOneLeavesItWaiting) {
    ChallengeHome h;
    ASSERT_TRUE(h.g->WaitForHome());
    LinkShares shares;
    ASSERT_TRUE(h.OpenTab());
    AchievementItem* row = h.Row(A::FB_SHARE);
    const int before = h.SettledDiamonds();

    ASSERT_TRUE(h.TapRow(A::FB_SHARE));
    ASSERT_EQ(shares.pending.size(), 1u);
    EXPECT_EQ(shares.url, Util::GetAppUrl());
    // A failed share must neither pay nor start the countdown, so the quest has to be waiting
    // exactly as before.
    shares.Answer(false); // cancelled or failed
    h.g->hb->Step();
    EXPECT_EQ(h.SettledDiamonds(), before);
    EXPECT_TRUE(AchievementItem::IsFacebookShareAvailable());
    EXPECT_TRUE(Shown(row->statusIcon));

    // The quest is still available until a share is answered, so both taps start one. Both then
    // report success, and the first to arrive uses up the day's reward.
    ASSERT_TRUE(h.TapRow(A::FB_SHARE));
    ASSERT_TRUE(h.TapRow(A::FB_SHARE)) << "a double tap opens two shares";
    shares.Answer(true);
    h.g->hb->Step();
    EXPECT_EQ(h.SettledDiamonds(), before + row->obj->diamonds) << "paid once";
    EXPECT_FALSE(AchievementItem::IsFacebookShareAvailable());
    EXPECT_FALSE(Shown(row->statusIcon));
    // The real clock runs on between the share and this check. The second form is compared as a
    // prefix and accepts 23 : 59 : 50 to 23 : 59 : 59, which allows about ten seconds.
    EXPECT_TRUE(row->subText->text == "24 : 00 : 00" || row->subText->text.rfind("23 : 59 : 5", 0) == 0) << row->subText->text;
    // A share quest depends on the stored time of its last share. Its status stays at LOCK even
    // after it has paid, so it can come back the next day.
    EXPECT_EQ(row->obj->status, S::LOCK) << "the status is not the quest's";
    {
        RealClockAfter realClock;
        // One hour off the day leaves 23 : 00 : 00, again with a few seconds allowed. The inner
        // block ends with the real clock back, so the tap below falls in the first minutes of the
        // countdown.
        LaterBy(3600); // an hour on, the open tab counts down
        h.g->hb->Step();
        EXPECT_TRUE(row->subText->text == "23 : 00 : 00" || row->subText->text.rfind("22 : 59 : 5", 0) == 0)
            << row->subText->text;
    }

    ASSERT_TRUE(h.TapRow(A::FB_SHARE));
    EXPECT_TRUE(shares.pending.empty()) << "no share while it counts down";

    // A day later it waits again.
    RealClockAfter realClock;
    // 86400 seconds are a full day, the point at which the quest must wait again and not one step
    // later.
    LaterBy(86400);
    h.g->hb->Step();
    EXPECT_TRUE(Shown(row->statusIcon));
    EXPECT_TRUE(AchievementItem::IsFacebookShareAvailable());
    LaterBy(0);
}

TEST(ShareQuests, AMicroblogSharePaysOnTheReturnToTheGameOnceForTwoReturns) {
    ChallengeHome h;
    ASSERT_TRUE(h.g->WaitForHome());
    int posts = 0;
    // This share gives no answer back, unlike the link share with its callback. The game can only
    // take the player's return as the sign that it was done.
    AchievementItem::shareMicroblog = [&](const std::string&, const std::string& link) {
        ++posts;
        EXPECT_EQ(link, Util::GetAppUrl());
    };
    ASSERT_TRUE(h.OpenTab());
    AchievementItem* row = h.Row(A::TWITTER_SHARE);
    const int before = h.SettledDiamonds();
    ASSERT_TRUE(h.TapRow(A::TWITTER_SHARE));
    EXPECT_EQ(posts, 1);
    // The tap arms the row, and the payment depends on this flag and not on the return alone.
    EXPECT_TRUE(row->waitReturn);
    EXPECT_EQ(h.SettledDiamonds(), before) << "nothing before the return";
    // Two rounds of leaving and coming back. The first pays and clears the flag, so the second
    // finds the row unarmed.
    for (int i = 0; i < 2; ++i) {
        h.g->hb->engine().SetApplicationPaused(true);
        h.g->hb->engine().SetApplicationPaused(false);
        h.g->StepFor(0.2);
    }
    EXPECT_EQ(h.SettledDiamonds(), before + row->obj->diamonds);
    EXPECT_FALSE(row->waitReturn);
    EXPECT_FALSE(AchievementItem::IsTwitterAvailable());

    // A day later, a return without a new share pays nothing.
    RealClockAfter realClock;
    // The quest is available again by now, so if availability alone decided, the return below
    // would pay. It must not, because no new share has armed the row.
    LaterBy(86400);
    h.g->hb->Step();
    h.g->hb->engine().SetApplicationPaused(true);
    h.g->hb->engine().SetApplicationPaused(false);
    EXPECT_EQ(h.SettledDiamonds(), before + row->obj->diamonds);
    LaterBy(0);
}

TEST(ShareQuests, AStoredShareTimeThatNoLongerReadsIsAWaitingQuestPaidOnce) {
    ChallengeHome h([] {
        // Neither text is in the form the game's date parser accepts. An unreadable time must
        // count as no share at all; otherwise the quest could stay blocked for good.
        Prefs::Current().SetString("FB_SHARE", "2026-12-24T10:00:00Z");
        Prefs::Current().SetString("TWITTER_SHARE", "garbage");
    });
    ASSERT_TRUE(h.g->WaitForHome());
    EXPECT_TRUE(AchievementItem::IsFacebookShareAvailable());
    EXPECT_TRUE(AchievementItem::IsTwitterAvailable());
    LinkShares shares;
    ASSERT_TRUE(h.OpenTab());
    const int before = h.SettledDiamonds();
    ASSERT_TRUE(h.TapRow(A::FB_SHARE));
    shares.Answer(true);
    // The first success stored a readable time, so this tap starts no share and the answer after
    // it has nothing to call. One reward in total is the result.
    ASSERT_TRUE(h.TapRow(A::FB_SHARE));
    shares.Answer(true);
    EXPECT_EQ(h.SettledDiamonds(), before + h.Row(A::FB_SHARE)->obj->diamonds);
    EXPECT_GT(Configuration::ParseDateTime(Prefs::Current().GetString("FB_SHARE", "")), 0) << "a readable time now";
}

TEST(LoginRow, ItsClaimStartsALoginOnlyWhileNobodyIsLoggedIn) {
    ChallengeHome h;
    ASSERT_TRUE(h.g->WaitForHome());
    int logins = 0;
    // Counts the calls and logs nobody in, so the row stays claimable until the test changes the
    // login state itself.
    AchievementItem::startLogin = [&] { ++logins; };
    ASSERT_TRUE(h.OpenTab());
    AchievementItem* row = h.Row(A::LOGIN_1ST);
    EXPECT_TRUE(Shown(row->statusIcon));
    ASSERT_TRUE(h.TapRow(A::LOGIN_1ST));
    EXPECT_EQ(logins, 1);
    // The row asks this function again at each step, so one step is enough to hide the claim mark.
    // The fixture's destructor puts back an answer of false for later tests.
    HomeManager::playerLoggedIn = [] { return true; };
    h.g->hb->Step();
    EXPECT_FALSE(Shown(row->statusIcon));
    ASSERT_TRUE(h.TapRow(A::LOGIN_1ST));
    EXPECT_EQ(logins, 1);
    // The social layer pays the bonus and reports the login: received, no dialog, nothing paid here.
    const int before = h.SettledDiamonds();
    // Must be set before the check. Evaluation takes this setting as proof that the bonus has been
    // paid and goes straight to RECEIVED, with no UNLOCK in between that would open a dialog or
    // allow a claim.
    Prefs::Current().SetInt("bonus_fb_login", 1);
    CoreData::CheckAchievements({A::LOGIN_1ST});
    h.g->StepFor(0.6);
    EXPECT_EQ(row->obj->status, S::RECEIVED);
    EXPECT_TRUE(OpenDialogs("AchievementPopUp").empty());
    EXPECT_EQ(h.SettledDiamonds(), before);
}

} // namespace
} // namespace pj

namespace pj {
namespace {

TEST(AchievementsTab, AChangeOfLanguageWritesTheOpenTabAgain) {
    test::ChallengeHome h;
    ASSERT_TRUE(h.g->WaitForHome());
    ASSERT_TRUE(h.OpenTab());
    // Copied, because the label's text is about to change in place while the tab stays open.
    const std::string english = h.Row(AchievementType::SCORE_100)->titleText->text;
    ASSERT_TRUE(LocalizationManager::instance->GetDictionary(LocalizationManager::BuiltInTableText(), "Spanish"));
    h.g->StepFor(0.5);
    const std::string spanish = h.Row(AchievementType::SCORE_100)->titleText->text;
    // Both comparisons are needed. Matching the current table alone would also hold if the
    // language had not changed, and differing from English alone would accept a wrong text.
    EXPECT_NE(spanish, english);
    EXPECT_EQ(spanish, LocalizationManager::Text("SCORE_100"));
    EXPECT_EQ(h.Row(AchievementType::FB_SHARE)->subText->text, LocalizationManager::Text("DAILY_QUEST"));
}

} // namespace
} // namespace pj

namespace pj {
namespace {

TEST(AchievementsTab, StoredStatusesOutOfRangeShowTheirRealProgressAndPayOnce) {
    test::ChallengeHome h([] {
        // Three values outside the valid range, above and below it, stored before the boot. A best
        // score of 150 decides what the true statuses are: 100 is reached and 250 is not.
        Prefs::Current().SetInt("achie_SCORE_100", 7);
        Prefs::Current().SetInt("achie_SCORE_250", -2);
        Prefs::Current().SetInt("achie_UNLOCK_SONG_5", 1000);
        CoreData::SetBestScore(150, "minuet_in_g.mp3");
    });
    ASSERT_TRUE(h.g->WaitForHome());
    ASSERT_TRUE(h.OpenTab());
    EXPECT_EQ(h.Row(AchievementType::SCORE_100)->obj->status, AchievementStatus::UNLOCK);
    EXPECT_EQ(h.Row(AchievementType::SCORE_250)->obj->status, AchievementStatus::LOCK);
    EXPECT_EQ(h.Row(AchievementType::SCORE_250)->progressText->text, "150/250");
    // 1000 is a larger number than any real status, yet it must not pass as reached. With two
    // songs open the challenge is locked.
    EXPECT_EQ(h.Row(AchievementType::UNLOCK_SONG_5)->obj->status, AchievementStatus::LOCK);
    EXPECT_FALSE(CoreData::CheckNewChallenge()) << "no decoy rows from a value that means nothing";
    const int before = h.SettledDiamonds();
    // The first tap replaces the bad value with a real RECEIVED, and the second shows that the
    // claim holds from then on.
    ASSERT_TRUE(h.TapRow(AchievementType::SCORE_100));
    ASSERT_TRUE(h.TapRow(AchievementType::SCORE_100));
    EXPECT_EQ(h.SettledDiamonds(), before + h.Row(AchievementType::SCORE_100)->obj->diamonds);
}

} // namespace
} // namespace pj

namespace pj {
namespace {

// The share quests on this build's own providers: the share sheet over the game.
TEST(ShareQuests, OnTheLocalShareSheetACopiedLinkPaysAClosedSheetDoesNot) {
    test::ChallengeHome h;
    ASSERT_TRUE(h.g->WaitForHome());
    ASSERT_TRUE(h.OpenTab());
    // Taken before the first share and used to the end, so the last sum must hold exactly two
    // rewards.
    const int before = h.SettledDiamonds();
    const int reward = h.Row(AchievementType::FB_SHARE)->obj->diamonds;

    ASSERT_TRUE(h.TapRow(AchievementType::FB_SHARE));
    ASSERT_TRUE(SharePanel::Current());
    EXPECT_EQ(SharePanel::Current()->link, Util::GetAppUrl());
    // Closing the sheet without copying reports a failed share, so the quest remains and the same
    // row can be tapped again.
    ASSERT_TRUE(h.g->Tap(SharePanel::Current()->closeButton->gameObject()));
    h.g->StepFor(0.3);
    EXPECT_EQ(h.SettledDiamonds(), before) << "closed without sharing";
    EXPECT_TRUE(AchievementItem::IsFacebookShareAvailable());

    ASSERT_TRUE(h.TapRow(AchievementType::FB_SHARE));
    ASSERT_TRUE(SharePanel::Current());
    // Copying the link is what counts as sharing here. The sheet still has to be closed before the
    // test goes on to the list.
    ASSERT_TRUE(h.g->Tap(SharePanel::Current()->copyButton->gameObject()));
    ASSERT_TRUE(h.g->Tap(SharePanel::Current()->closeButton->gameObject()));
    h.g->StepFor(0.3);
    EXPECT_EQ(h.SettledDiamonds(), before + reward);
    EXPECT_FALSE(AchievementItem::IsFacebookShareAvailable());

    // The microblog share opens the sheet too; the return to the game pays it.
    ASSERT_TRUE(h.TapRow(AchievementType::TWITTER_SHARE));
    ASSERT_TRUE(SharePanel::Current());
    // Nothing is copied this time, which would fail the link share. The microblog quest ignores
    // how the sheet ends and pays on the return that follows.
    ASSERT_TRUE(h.g->Tap(SharePanel::Current()->closeButton->gameObject()));
    h.g->hb->engine().SetApplicationPaused(true);
    h.g->hb->engine().SetApplicationPaused(false);
    EXPECT_EQ(h.SettledDiamonds(), before + reward + h.Row(AchievementType::TWITTER_SHARE)->obj->diamonds);
}

} // namespace
} // namespace pj
