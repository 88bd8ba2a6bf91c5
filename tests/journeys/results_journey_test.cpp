// A player's way through the results screen, headless and through the pointer: the tutorial
// run of a fresh install ends on it (the run's diamonds paid, the best kept) and its home
// button leads home; replay plays the song again; the suggested song unlocks by video and
// plays; the doubling video pays the run's diamonds once more; a share, a replay and the next
// finish still pay; the back key leaves it for home.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>

#include "data/configuration.h"
#include "data/core_data.h"
#include "engine/prefs.h"
#include "engine/scene_manager.h"
#include "engine/ui/button.h"
#include "data/localization_manager.h"
#include "data/localized_text.h"
#include "engine/ui/graphic.h"
#include "gameplay/continue_ui.h"
#include "gameplay/game_completed_ui.h"
#include "gameplay/game_controller.h"
#include "gameplay/spawner.h"
#include "gameplay/ui_controller.h"
#include "mobile/mobile_services.h"
#include "services/local/local_ad_service.h"
#include "services/local/local_services.h"
#include "services/local/share_panel.h"
#include "shell/popup_ui.h"
#include "tests/shell/shell_fixture.h"

namespace pj {
namespace {

using test::ShellGame;
using test::ShellOptions;
using test::TempDir;

// Calling rfind with position 0 can match only at the very start, so "Theme3" counts and a name
// with "Theme" further in does not. The two pointers are tested first because this is polled while
// scenes change, and callers read Spawner::Intance right after it turns true.
bool InPlayScene() {
    return GameController::controller && Spawner::Intance && SceneManager::GetActiveSceneName().rfind("Theme", 0) == 0;
}
// Polled from the first frames on, so each pointer is checked before the next is followed. Asking
// for active in the hierarchy means a panel under a hidden parent does not count as shown.
bool ResultsShown() {
    return UIController::ui && UIController::ui->gameover && UIController::ui->gameover->IsActiveInHierarchy();
}
// Follows the pointers unchecked, so call it only once ResultsShown has held. It looks the panel
// up on each call, which lets a test ask again after a replay instead of keeping an old reference.
GameCompletedUI& Results() { return *UIController::ui->gameover->GetComponent<GameCompletedUI>(); }
std::string Song() { return CoreData::instance->GetCurrentSong().path; }

// A second launch at home, then Play: the current song with the bot, which lets the ball fall
// after `landings`.
struct PlayFromHome {
    // Must stay above g: members are built in order and destroyed in reverse, so the directory
    // exists before the game opens it and outlives the game.
    TempDir data;
    ShellGame g;
    explicit PlayFromHome(int landings) : g(data.path, Options(landings)) {}
    // Static because the constructor calls it while g is still being built.
    static ShellOptions Options(int landings) {
        ShellOptions o;
        o.firstLaunch = false;
        o.autoplay = true;
        o.botStopAfter = landings;
        return o;
    }
    // With `stars`, the bot plays on until the run has earned them.
    bool PlayToResults(int stars = 0) {
        // Each stage has to succeed before the next is tried, and a false return lets the caller's
        // ASSERT_TRUE end the test before it touches a screen that never came.
        if (!g.WaitForHome() || !g.TapHome("Panels/HomePanel/Play")) return false;
        if (!g.StepUntil(InPlayScene, 15)) return false;
        if (stars > 0) {
            // The landings needed are a share of the song's jumps. With a fullTime of 60 and a
            // jumpTime of 0.5 there are 120 beats, so one star gives 120 * 0.3 + 2 = 38 landings
            // and two stars give 74. The 2 is a margin past the threshold. It replaces the
            // constructor's landings, needs the spawner of the loaded play scene, and stars may
            // not exceed 3, the last index of share.
            const float beats = Spawner::Intance->fullTime / Spawner::Intance->jumpTime;
            const float share[] = {0, 0.3f, 0.6f, 1.0f};
            g.bot->stopAfterLandings = static_cast<int>(beats * share[stars]) + 2;
        }
        return g.StepUntil(ResultsShown, 120);
    }
    bool Tap(const std::string& path) { return g.Tap(UIController::ui->gameover, "Window/" + path); }
};

// The local network's video on screen, watched to its end and closed through the pointer.
bool WatchAd(ShellGame& g) {
    // Returns false when the service is not the local one or the video is not done within 10
    // seconds. The close button is tapped only in the Done phase, so the video counts as watched
    // to its end.
    auto* ads = MobileServices::instance().AdsAs<LocalAdService>();
    if (!ads || !g.StepUntil([&] { return ads->Panel() && ads->Panel()->phase == AdPanel::Phase::Done; }, 10)) return false;
    return g.Tap(ads->Panel()->closeButton->gameObject());
}

TEST(ResultsJourney, TheTutorialRunOfAFreshInstallEndsOnThePaidResultsAndItsHomeButtonLeadsHome) {
    TempDir data;
    ShellOptions o;
    o.autoplay = true;
    o.botStopAfter = 8;
    ShellGame g(data.path, o);
    // Read before the first step, so it is the balance before the run pays anything. The 15 is
    // used when nothing is stored yet.
    const int start = Prefs::Current().GetInt("diamonds", 15);
    ASSERT_TRUE(g.StepUntil(InPlayScene, 15)) << "the first launch goes into the tutorial run";
    ASSERT_TRUE(Configuration::instance->isTutorial);
    ASSERT_TRUE(g.StepUntil(ResultsShown, 60));
    const int score = GameController::controller->score;
    ASSERT_GT(score, 0);
    // Gives the panel time to pay and to bring its texts to their final values before they are
    // compared.
    g.StepFor(3);
    EXPECT_EQ(CoreData::GetBestScore(Song()), score) << "the first score is a best";
    EXPECT_EQ(CoreData::GetBestStars(Song()), GameController::controller->GetStars());
    // Starting from 15, a run worth 4 diamonds must leave 19. The stored value is then read with a
    // fallback of 0, not 15, so a missing key cannot pass for the starting balance.
    EXPECT_EQ(CoreData::instance->GetDiamonds(), start + Results().RunDiamonds()) << "diamonds and star bonuses are paid";
    EXPECT_EQ(Prefs::Current().GetInt("diamonds", 0), CoreData::instance->GetDiamonds()) << "and stored";
    EXPECT_EQ(Results().scoreText->text, std::to_string(score));
    EXPECT_EQ(Results().bestScoreText->text, std::to_string(score));
    EXPECT_EQ(Configuration::instance->GetCurrentLocation(), "RESULT_GAME");
    ASSERT_TRUE(g.Tap(UIController::ui->gameover, "Window/Home"));
    ASSERT_TRUE(g.WaitForHome());
    EXPECT_FALSE(Configuration::instance->isTutorial) << "the tutorial is over";
    EXPECT_EQ(Configuration::instance->GetCurrentLocation(), "HOME");
    EXPECT_EQ(CoreData::GetBestScore(Song()), score) << "home keeps the best";
}

TEST(ResultsJourney, ReplayPlaysTheSongAgainAndItsResultsAreShownAgain) {
    PlayFromHome p(6);
    ASSERT_TRUE(p.PlayToResults());
    const std::string scene = SceneManager::GetActiveSceneName();
    p.g.StepFor(2);
    // Raises the bot's limit from 6 to 26 before the tap, so the new limit is already in place
    // when the replay begins.
    p.g.bot->stopAfterLandings += 20;
    ASSERT_TRUE(p.Tap("Replay"));
    // The old panel must be gone here, otherwise the later wait for ResultsShown would succeed at
    // once on the first run's results.
    EXPECT_FALSE(ResultsShown());
    ASSERT_TRUE(p.g.StepUntil([] { return GameController::controller->game == GameStatus::LIVE; }, 5))
        << "a tap on the start panel starts the replay";
    ASSERT_TRUE(p.g.StepUntil(ResultsShown, 60));
    EXPECT_EQ(SceneManager::GetActiveSceneName(), scene) << "the same play scene";
    EXPECT_EQ(Results().retry, 1);
    EXPECT_EQ(Prefs::Current().GetInt("PlayCount", 0), 2) << "a replay is a fresh run";
    p.g.StepFor(2);
    // The best is the higher of the two runs, with 6 standing for the first one. A replay scoring
    // 20 must leave 20, while one scoring 4 must leave 6.
    EXPECT_EQ(CoreData::GetBestScore(Song()), std::max(GameController::controller->score, 6));
}

TEST(ResultsJourney, TheSuggestedSongUnlocksByVideoAndPlays) {
    PlayFromHome p(6);
    ASSERT_TRUE(p.PlayToResults());
    p.g.StepFor(2);
    GameCompletedUI& r = Results();
    ASSERT_TRUE(r.hasNextSong);
    // Copied as a string because the panel that r refers to belongs to the scene that Play leaves,
    // and the path is still compared after that.
    const std::string next = r.nextSong.path;
    EXPECT_EQ(CoreData::GetSongType(next, r.nextSong.type), SONGTYPE::VIDEO) << "the shipped catalogue's first video song";
    ASSERT_TRUE(p.Tap("UnlockSong/Video"));
    ASSERT_TRUE(WatchAd(p.g));
    p.g.StepFor(0.2);
    EXPECT_EQ(CoreData::GetSongType(next, r.nextSong.type), SONGTYPE::OPEN);
    ASSERT_TRUE(p.Tap("UnlockSong/Play"));
    // InPlayScene alone already holds in the scene being left, so the wait also asks for the
    // spawner to carry the new song.
    ASSERT_TRUE(p.g.StepUntil([&] { return InPlayScene() && Spawner::Intance->song.path == next; }, 30))
        << "the unlocked song's play scene";
    EXPECT_EQ(SceneManager::GetActiveSceneName(), "Theme" + std::to_string(CoreData::GetSelectedTheme(next)));
    EXPECT_EQ(Song(), next);
}

TEST(ResultsJourney, TheDoublingVideoPaysTheRunsDiamondsOnceMore) {
    // The 0 has no effect on the run's length, since PlayToResults(1) works out its own limit
    // before the results are awaited.
    PlayFromHome p(0);
    ASSERT_TRUE(p.PlayToResults(1)) << "a run with a star, whose bonus is diamonds to double";
    p.g.StepFor(3);
    // The first star reaches a challenge, whose dialog comes over the results: the player closes it.
    for (PopupUI* d : std::vector<PopupUI*>(PopupUI::Live())) d->Close();
    p.g.StepFor(1);
    // Taken before the video because RunDiamonds itself doubles. With 5 paid and a balance of 40,
    // the video must leave 45 and RunDiamonds must read 10. A run worth 0 would satisfy both
    // checks without any payment, hence the assertion that follows.
    const int paid = Results().RunDiamonds();
    ASSERT_GT(paid, 0);
    const int before = CoreData::instance->GetDiamonds();
    ASSERT_TRUE(p.Tap("X2Diamond"));
    ASSERT_TRUE(WatchAd(p.g));
    p.g.StepFor(1);
    EXPECT_EQ(CoreData::instance->GetDiamonds(), before + paid);
    EXPECT_FALSE(UIController::ui->gameover->Find("Window/X2Diamond")->IsActiveSelf()) << "one doubling per run";
    EXPECT_EQ(Results().RunDiamonds(), 2 * paid);
    EXPECT_EQ(MobileServices::instance().AdsAs<LocalAdService>()->shownRewarded, 1);
}

TEST(ResultsJourney, AShareThenAReplayThenTheNextFinishStillPays) {
    PlayFromHome p(6);
    ASSERT_TRUE(p.PlayToResults());
    p.g.StepFor(2);
    ASSERT_TRUE(p.Tap("Share"));
    // The sheet is looked up only after two frames, and closing it gets the same two frames before
    // the results are checked.
    p.g.hb->StepFrames(2);
    ASSERT_TRUE(SharePanel::Current()) << "the share sheet opens";
    EXPECT_NE(SharePanel::Current()->message.find(std::to_string(GameController::controller->score)), std::string::npos);
    ASSERT_TRUE(p.g.Tap(SharePanel::Current()->closeButton->gameObject()));
    p.g.hb->StepFrames(2);
    EXPECT_TRUE(ResultsShown()) << "back on the results";
    // Taken after the first run was paid and the share closed, so the difference at the end is the
    // second run's pay alone. From 20, a second run worth 3 must give 23, and a count carried over
    // from the first run would not fit.
    const int before = CoreData::instance->GetDiamonds();
    Prefs::Current().SetInt("bestscore" + Song(), 0); // so the next finish is a best whatever it scores
    p.g.bot->stopAfterLandings += 8;
    ASSERT_TRUE(p.Tap("Replay"));
    ASSERT_TRUE(p.g.StepUntil([] { return GameController::controller->game == GameStatus::LIVE; }, 5));
    ASSERT_TRUE(p.g.StepUntil(ResultsShown, 60));
    const int score = GameController::controller->score;
    p.g.StepFor(3);
    EXPECT_EQ(CoreData::instance->GetDiamonds(), before + Results().RunDiamonds()) << "the second run is paid";
    EXPECT_EQ(CoreData::GetBestScore(Song()), score) << "and its best kept";
    EXPECT_EQ(Results().scoreText->text, std::to_string(score)) << "the panel counted the new run";
}

TEST(ResultsJourney, TheBackKeyOnTheResultsClosesADialogFirstThenLeadsHome) {
    PlayFromHome p(6);
    ASSERT_TRUE(p.PlayToResults());
    p.g.StepFor(1);
    Util::ShowMessage("hello", 0);
    // The dialog gets time to open before the key is pressed, and time to close before its
    // instance is expected to be null.
    p.g.StepFor(0.4);
    ASSERT_TRUE(MessagePopup::instance && MessagePopup::instance->IsOpen());
    p.g.hb->PressBack();
    p.g.StepFor(0.5);
    EXPECT_FALSE(MessagePopup::instance) << "the dialog over the results closes first";
    EXPECT_TRUE(ResultsShown());
    p.g.hb->PressBack();
    ASSERT_TRUE(p.g.WaitForHome());
    EXPECT_EQ(Configuration::instance->GetCurrentLocation(), "HOME");
}

TEST(ResultsJourney, TheBackKeyOnTheTutorialsResultsEndsTheTutorialAsTheHomeButtonDoes) {
    TempDir data;
    ShellOptions o;
    o.autoplay = true;
    o.botStopAfter = 6;
    ShellGame g(data.path, o);
    ASSERT_TRUE(g.StepUntil(ResultsShown, 60));
    ASSERT_TRUE(Configuration::instance->isTutorial);
    g.StepFor(1);
    g.hb->PressBack();
    ASSERT_TRUE(g.WaitForHome());
    EXPECT_FALSE(Configuration::instance->isTutorial) << "the next run is no tutorial";
    // Each comparison adds 0 or 1, so the total is the number of such events. Expecting exactly 1
    // catches both a missing event and one sent twice.
    int finished = 0;
    for (const auto& e : MobileServices::instance().EngineEvents()) finished += e.name == "tutorial_finish";
    EXPECT_EQ(finished, 1);
}

TEST(ResultsJourney, ThePlaySceneAndItsResultsReadInThePlayersLanguage) {
    TempDir data;
    ShellOptions o;
    o.language = "German";
    o.autoplay = true;
    o.botStopAfter = 6;
    ShellGame g(data.path, o);
    ASSERT_TRUE(g.StepUntil(InPlayScene, 15));
    ASSERT_EQ(LocalizationManager::instance->currentLanguage, "German");
    g.StepFor(0.5);
    // Every text on the play scene's canvas is a table text (shown by its label or filled by its
    // screen), except the names of songs.
    GameObject* canvas = UIController::ui->gameObject();
    // Checks each text found under the canvas at that moment. One with a LocalizedText must equal
    // its key's entry, and the rest must match some table value. Texts without letters, such as a
    // score of "12", are let through. Failures are not fatal, so one call reports every stray
    // text.
    auto check = [&](const char* when) {
        std::vector<Text*> texts;
        canvas->GetComponentsInChildren<Text>(texts); // what is on screen
        for (Text* t : texts) {
            if (auto* lt = t->gameObject()->GetComponent<LocalizedText>()) {
                EXPECT_EQ(t->text, LocalizationManager::Text(lt->key)) << when << ": " << lt->key;
                // The equality above would also hold if both sides showed the raw key, so the key
                // itself must exist in the table.
                EXPECT_NE(LocalizationManager::instance->localizedText.count(lt->key), 0u) << lt->key << " is in the table";
                continue;
            }
            // The cast is needed because isalpha is undefined for negative values, which the bytes
            // of an umlaut can be where char is signed.
            const bool words =
                std::any_of(t->text.begin(), t->text.end(), [](char c) { return std::isalpha(static_cast<unsigned char>(c)); });
            const std::string name = t->gameObject()->name;
            bool inTable = false;
            for (const auto& [key, value] : LocalizationManager::instance->localizedText) inTable = inTable || value == t->text;
            if (words && !inTable && name != "SongName" && name != "Name")
                ADD_FAILURE() << when << ": \"" << t->text << "\" on " << name << " is not from the table";
        }
    };
    check("the start panel");
    // Compared with a literal, because a comparison with the table would still pass if the table
    // held the wrong language.
    EXPECT_EQ(UIController::ui->gameui->Find("Hint")->GetComponent<Text>()->text, "TIPPEN ZUM STARTEN");
    // The revive offer, as a run above 10 points ends.
    ASSERT_TRUE(g.StepUntil([] { return GameController::controller->game == GameStatus::LIVE; }, 5));
    // Sets the score just above 10 and stops the run by hand, so the offer does not depend on how
    // the bot plays. The offer must be active as soon as GameStop returns.
    GameController::controller->score = 11;
    GameController::controller->GameStop();
    ContinueUI* cu = UIController::ui->continueui;
    ASSERT_TRUE(cu->gameObject()->IsActiveInHierarchy());
    const std::string message = cu->continueText->text;
    // Two wordings are accepted, the plain table text or one that mentions the record. An
    // underscore would give away an untranslated key such as CONTINUE_TEXT.
    EXPECT_TRUE(message == LocalizationManager::Text("CONTINUE_TEXT") || message.find("Rekord") != std::string::npos) << message;
    EXPECT_EQ(message.find('_'), std::string::npos) << "no raw key on the revive offer";
    EXPECT_EQ(cu->continueButton->gameObject()->Find("Text")->GetComponent<Text>()->text, "WEITER");
    check("the revive offer");
    ASSERT_TRUE(g.Tap(cu->cancelButton->gameObject()));
    ASSERT_TRUE(g.StepUntil(ResultsShown, 5));
    g.StepFor(3);
    check("the results");
    EXPECT_EQ(Results().unlockSongDesc->text, LocalizationManager::Text("NEW_SONG_CAN_UNLOCK"));
    EXPECT_EQ(UIController::ui->gameover->Find("Window/Replay/Text")->GetComponent<Text>()->text,
              LocalizationManager::Text("REPLAY"));
}

} // namespace
} // namespace pj
