// Journeys through real runs: the run's own counts reach challenges that the player claims
// from the tab, and unlocking the fifth song brings decoy rows into the next run of it.
#include "tests/economy_challenges/challenge_fixture.h"

#include "data/configuration.h"
#include "data/core_data.h"
#include "economy/achievement_obj.h"
#include "shell/popup_ui.h"
#include "data/remote_files_data.h"
#include "economy/achievement_pop_up.h"
#include "economy/challenge.h"
#include "economy/ui_theme_list.h"
#include "engine/scene_manager.h"
#include "gameplay/game_controller.h"
#include "gameplay/results_routes.h"
#include "gameplay/spawner.h"
#include "gameplay/ui_controller.h"

namespace pj {
namespace {

using test::ChallengeHome;
using A = AchievementType;
using S = AchievementStatus;

// True once the run can be played: the controller and the spawner exist and the active scene's
// name begins with "Theme" (rfind from position 0 matches a prefix only). It is polled while
// scenes change, so each pointer is tested before anything is read through it.
bool InPlayScene() {
    return GameController::controller && Spawner::Intance && SceneManager::GetActiveSceneName().rfind("Theme", 0) == 0;
}
// Tolerates a missing UI or results window, so it can be polled at any moment of a scene change.
// It asks for visibility in the hierarchy, so a window under a hidden parent counts as not shown.
bool RunOverShown() {
    return UIController::ui && UIController::ui->gameover && UIController::ui->gameover->IsActiveInHierarchy();
}

// Play the current song from home with the bot until the run is over, replay it from the
// results screen as often as asked, then back home.
void PlayOnce(ChallengeHome& h, int replays = 0) {
    // A failed ASSERT here leaves only this helper; the calling test goes on with its next line.
    ASSERT_TRUE(h.g->TapHome("Panels/HomePanel/Play"));
    ASSERT_TRUE(h.g->StepUntil(InPlayScene, 20));
    ASSERT_TRUE(h.g->StepUntil(RunOverShown, 90)) << "the bot lets the ball fall";
    for (int i = 0; i < replays; ++i) {
        h.g->StepFor(1.0);
        ASSERT_TRUE(h.g->Tap(UIController::ui->gameover, "Window/Replay")) << "the results screen's Replay";
        // The old results screen has to vanish first. Otherwise the next wait would be met at once
        // by the run that has already ended.
        ASSERT_TRUE(h.g->StepUntil([] { return !RunOverShown(); }, 5));
        ASSERT_TRUE(h.g->StepUntil(RunOverShown, 90)) << "the replay ends too";
    }
    h.g->hb->PressBack();
    ASSERT_TRUE(h.g->WaitForHome());
}

// The bot plays by itself and stops after the given number of landings, which is what ends a run
// within the 90 seconds that PlayOnce allows.
test::ShellOptions BotOptions(int landings) {
    test::ShellOptions o;
    o.autoplay = true;
    o.botStopAfter = landings;
    return o;
}

TEST(ChallengeJourney, RunsReachThePerfectStreakAndCountARetryAndARevivalClaimedFromTheTab) {
    ChallengeHome h([] { Prefs::Current().SetInt("diamonds", 100); }, BotOptions(14)); // enough for a revive
    ASSERT_TRUE(h.g->WaitForHome());
    // Set on the booted game's bot, so it must come after the boot and before the run that is to
    // be revived.
    h.g->bot->revivesWithDiamonds = 1;
    PlayOnce(h);
    EXPECT_GE(Prefs::Current().GetInt("perfect_count", 0), 10) << "the bot lands in the middle";
    EXPECT_EQ(Prefs::Current().GetInt("retry", 0), 0) << "a first run is no retry";
    EXPECT_EQ(Prefs::Current().GetInt("revive", 0), 1) << "the bot revived once";
    ASSERT_TRUE(h.OpenTab());
    AchievementItem* perfect = h.Row(A::PERFECT_10);
    ASSERT_EQ(perfect->obj->status, S::UNLOCK) << "counted when the tab shows";
    EXPECT_EQ(perfect->progressText->text, "10/10");
    // The baseline is taken after the counting effect has finished, so diamonds credited late by
    // the run are not mistaken for the reward.
    const int before = h.SettledDiamonds();
    const int reward = perfect->obj->diamonds;
    ASSERT_TRUE(h.TapRow(A::PERFECT_10));
    EXPECT_EQ(h.SettledDiamonds(), before + reward);

    ASSERT_TRUE(h.g->TapHome("TabBar/TabHome"));
    h.g->StepFor(0.5);
    // Two more runs of the same song: one started from home and one replay. The count ends at 1,
    // so only the replay counts as a retry, and the revival count also stays at 1 over all three
    // runs.
    PlayOnce(h, 1);
    EXPECT_EQ(Prefs::Current().GetInt("retry", 0), 1) << "the same song again, from the results screen";
    ASSERT_TRUE(h.OpenTab());
    EXPECT_EQ(h.Row(A::RETRY_50)->progressText->text, "1/50");
    EXPECT_EQ(h.Row(A::REVIVE_20)->progressText->text, "1/20");
    EXPECT_EQ(h.Row(A::PERFECT_10)->obj->status, S::RECEIVED) << "taken once, for good";
    ASSERT_TRUE(h.TapRow(A::PERFECT_10));
    EXPECT_EQ(h.SettledDiamonds(), before + reward);
}

// The results screen checks challenges by their kind's name through the link the boot makes:
// a best of 150 reaches SCORE_100 and its dialog opens; a name that is no kind does nothing.
TEST(ChallengeJourney, AResultsScreenCheckReachesTheChallengeItNames) {
    ChallengeHome h;
    ASSERT_TRUE(h.g->WaitForHome());
    ASSERT_TRUE(ResultsRoutes::checkChallenge) << "linked at boot";
    ResultsRoutes::checkChallenge("NO_SUCH_KIND");
    EXPECT_FALSE(PopupUI::FindOpen("AchievementPopUp"));
    ASSERT_FALSE(RemoteFilesData::instance->songList.Songs().empty());
    // 150 lies between the two targets asked about below: it reaches 100 but not 250.
    CoreData::SetBestScore(150, RemoteFilesData::instance->songList.Songs().front().path);
    ResultsRoutes::checkChallenge("SCORE_100");
    h.g->StepFor(0.5);
    ASSERT_TRUE(AchievementObj::GetByType(A::SCORE_100));
    EXPECT_EQ(AchievementObj::GetByType(A::SCORE_100)->status, S::UNLOCK);
    EXPECT_EQ(AchievementObj::GetByType(A::SCORE_250)->status == S::UNLOCK, false) << "only what the best reaches";
    EXPECT_TRUE(PopupUI::FindOpen("AchievementPopUp"));
}

TEST(ChallengeJourney, TheFifthSongUnlockedBringsDecoyRowsIntoItsNextRun) {
    ChallengeHome h(nullptr, BotOptions(3));
    // The shipped catalogue opens with two songs, so these three unlocks make 2 + 3 = 5, the
    // target of the new challenge.
    ASSERT_TRUE(h.g->WaitForHome());
    // What the song list does when the player unlocks (diamonds or a video): the store's unlock.
    for (const char* id : {"fur_elise.mp3", "frere_jacques.mp3", "brahms_lullaby.mp3"}) CoreData::instance->SetOpenSong(id, true);
    h.g->StepFor(0.6);
    // The fifth unlock announces itself with this dialog, which is dismissed before the test goes
    // on to the home screen.
    ASSERT_TRUE(PopupUI::FindOpen("Challenge"));
    ASSERT_TRUE(h.g->Tap(PopupUI::FindOpen("Challenge")->gameObject(), "Window/Ok"));
    h.g->StepFor(0.6);
    // Play starts the current song, so the choice is made before the home panel is shown again.
    CoreData::SetCurrentSong("brahms_lullaby.mp3");
    HomeManager::instance->ShowHome();
    h.g->StepFor(0.5);
    ASSERT_TRUE(h.g->TapHome("Panels/HomePanel/Play"));
    ASSERT_TRUE(h.g->StepUntil(InPlayScene, 20));
    EXPECT_TRUE(Spawner::Intance->isNewChallenge);
    EXPECT_GT(Spawner::Intance->cloneTotal, 0) << "copies for the decoy rows";
}

TEST(ChallengeJourney, ASecondThemeBoughtInTheShopCompletesAChallengePaidFromItsDialogOnce) {
    ChallengeHome h([] {
        Prefs::Current().SetInt("diamonds", 100);
        Prefs::Current().SetInt("selected_theme", 5); // the default theme: its card comes first
    });
    ASSERT_TRUE(h.g->WaitForHome());
    ASSERT_TRUE(h.g->TapHome("TabBar/TabThemes"));
    h.g->StepFor(0.6);
    for (int i = 0; i < 2; ++i) { // past theme 0, which every player owns
        ASSERT_TRUE(h.g->TapHome("Panels/ThemeList/Next"));
        h.g->StepFor(0.6);
    }
    // Two presses of Next from the first card lead to the third, which has index 2.
    ThemeItem* card = UIThemeList::instance->bttn[2];
    ASSERT_EQ(card->status, THEME_STATUS::LOCKED);
    ASSERT_TRUE(h.g->Tap(card->gameObject()->Find("Buy")));
    h.g->StepFor(0.8);
    // Waits for the balance to settle after the purchase, so the price is already out of the
    // baseline and the later difference is the reward alone.
    const int afterBuying = h.SettledDiamonds();
    PopupUI* dialog = PopupUI::FindOpen("AchievementPopUp");
    ASSERT_TRUE(dialog);
    AchievementObj* reached = dynamic_cast<AchievementPopUp*>(dialog)->obj;
    ASSERT_TRUE(reached);
    // Theme 0 counts as owned, so the one bought here is the second: 1 + 1 = 2.
    EXPECT_EQ(reached->type, A::UNLOCK_THEME_2);
    ASSERT_TRUE(h.g->Tap(dialog->gameObject(), "Window/Claim"));
    h.g->StepFor(0.6);
    EXPECT_EQ(h.SettledDiamonds(), afterBuying + reached->diamonds);
    ASSERT_TRUE(h.OpenTab());
    EXPECT_TRUE(h.Row(A::UNLOCK_THEME_2)->doneIcon->gameObject()->IsActiveSelf());
    // The dialog and the row share one status, so a reward taken in the dialog cannot be taken
    // again from the row.
    ASSERT_TRUE(h.TapRow(A::UNLOCK_THEME_2));
    EXPECT_EQ(h.SettledDiamonds(), afterBuying + reached->diamonds);
}

TEST(ChallengeJourney, BeforeTheFifthSongNoRunHasDecoyRows) {
    ChallengeHome h(nullptr, BotOptions(3));
    ASSERT_TRUE(h.g->WaitForHome());
    // Two songs open at the start and this one make three, short of the five that bring decoy
    // rows.
    CoreData::instance->SetOpenSong("fur_elise.mp3", true);
    CoreData::SetCurrentSong("fur_elise.mp3");
    HomeManager::instance->ShowHome();
    h.g->StepFor(0.5);
    ASSERT_TRUE(h.g->TapHome("Panels/HomePanel/Play"));
    ASSERT_TRUE(h.g->StepUntil(InPlayScene, 20));
    EXPECT_FALSE(Spawner::Intance->isNewChallenge);
}

} // namespace
} // namespace pj
