// The results screen in a real play scene: what a finished run pays (its diamonds, a bonus per
// newly earned star, the doubling video once), what it stores (a new best and its stars, the
// retry, revive and perfect counters), what it shows (count-ups, stars, rank, the next song and
// its button), and its buttons (replay, unlock, share, back in the tutorial). Runs are ended by
// setting the run's numbers and showing the panel, as the run's end does.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "analytics/analytic_helper.h"
#include "data/configuration.h"
#include "data/core_data.h"
#include "data/remote_files_data.h"
#include "engine/platform/input.h"
#include "engine/prefs.h"
#include "engine/scene_manager.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"
#include "data/localization_manager.h"
#include "gameplay/ball_controller.h"
#include "gameplay/ball_physical_controller.h"
#include "gameplay/game_completed_ui.h"
#include "gameplay/game_controller.h"
#include "gameplay/results_routes.h"
#include "gameplay/spawner.h"
#include "gameplay/ui_controller.h"
#include "mobile/mobile_services.h"
#include "services/local/local_ad_service.h"
#include "tests/gameplay/game_fixture.h"
#include "tuning/remote_variables.h"

namespace pj::test {
namespace {

// Each of these pointers is set once its part of the play scene exists. Results steps frames until
// all four are there, since its helpers dereference them without a check.
bool SceneUp() { return GameController::controller && Spawner::Intance && BallController::instance && UIController::ui; }

const std::string kSong = "short.mp3";
// The diamond count as shown: "+n" with a left-to-right mark, so the sign leads in every language.
std::string Plus(int n) { return "\u200E+" + std::to_string(n); }

// Without a key this counts the events of that name. With a key it counts those events' parameters
// that match both key and value, so one event name can be split by its source.
int CountEvents(const std::string& name, const std::string& key = "", const std::string& value = "") {
    int n = 0;
    for (const auto& e : MobileServices::instance().EngineEvents()) {
        if (e.name != name) continue;
        if (key.empty()) ++n;
        else
            for (const auto& [k, v] : e.params)
                if (k == key && v == value) ++n;
    }
    return n;
}

// A share sheet that keeps what it was given.
struct RecordingShare : ShareService {
    int shares = 0;
    std::string text, link;
    void ShareNative(const std::string& t, const std::string& l) override {
        ++shares;
        text = t;
        link = l;
    }
};

// The play scene of the fixture song, prepared, no bot; the results screen is UIController's
// run-over panel.
struct Results : Game {
    // What the screen sends out through the routes, in order: scores with their song id, challenge
    // keys, and scene changes with the song to play.
    std::vector<std::pair<int, std::string>> reported;
    std::vector<std::string> checked;
    std::vector<std::pair<std::string, std::string>> fades;

    // Waits up to ten simulated seconds for the scene, then replaces the routes with recorders.
    // The screen is set to 720x1280 because the next-song panel is hidden on wider shapes; a test
    // that needs another shape sets it after construction and before Finish.
    Results() : Game("short", 1.0 / 60, true, true, "OPEN", false) {
        EXPECT_TRUE(hb->StepUntil(SceneUp, 10));
        hb->StepFrames(2);
        ResultsRoutes::reportScore = [this](int s, const std::string& id) {
            reported.emplace_back(s, id);
            // The score is also stored, as a real report would do, so that later reads of the best
            // score see the new one.
            CoreData::SetBestScore(s, id);
        };
        ResultsRoutes::checkChallenge = [this](const std::string& k) { checked.push_back(k); };
        ResultsRoutes::fadeTo = [this](const std::string& scene, const std::string& song) { fades.emplace_back(scene, song); };
        Screen::width = 720;
        Screen::height = 1280;
    }
    // The recorders hold a pointer to this object, so the routes must be reset before it goes.
    ~Results() { ResultsRoutes::ResetForTests(); }

    GameController& gc() { return *GameController::controller; }
    GameObject* panel() { return UIController::ui->gameover; }
    GameCompletedUI& ui() { return *panel()->GetComponent<GameCompletedUI>(); }
    int balance() { return CoreData::instance->GetDiamonds(); }
    // The least score that earns `stars` (GetStars' thresholds on the song's beats).
    int ScoreFor(int stars) {
        // Song length divided by jump time gives the number of beats, and each star needs a share
        // of them. With 25 beats one star needs 25 * 0.3 = 7.5, rounded up to 8, because a score
        // of 7 would fall short. Zero stars gives a score of 0.
        const float beats = Spawner::Intance->fullTime / Spawner::Intance->jumpTime;
        const float share[] = {0, 0.3f, 0.6f, 1.0f};
        return static_cast<int>(std::ceil(beats * share[stars]));
    }
    // The run ends with these numbers and the results screen opens.
    void Finish(int score, int diamonds = 0, int revives = 0) {
        // The numbers go in before the panel is activated, because activation is what starts the
        // results routine and it reads them from the controller. Much of the result, such as the
        // star count and the suggested song, is ready when this returns.
        gc().score = score;
        gc().diamond = diamonds;
        gc().replayCount = revives;
        gc().game = GameStatus::DIE;
        panel()->SetActive(true);
    }
    // Long enough for the count-ups, every star and the top bar's payments.
    void Settle() { hb->StepFor(3.0); }
    // The local network's video on screen, watched to its end and closed.
    void WatchAd() {
        auto* ads = MobileServices::instance().AdsAs<LocalAdService>();
        ASSERT_TRUE(ads);
        // The video gets up to ten simulated seconds to reach its end, and the reward is looked
        // for only after the close button. A failed ASSERT here returns from this helper alone;
        // the calling test goes on.
        ASSERT_TRUE(hb->StepUntil([&] { return ads->Panel() && ads->Panel()->phase == AdPanel::Phase::Done; }, 10));
        ASSERT_TRUE(ads->Panel()->closeButton->Click());
        hb->StepFrames(2);
    }
};

TEST(ResultsScreen, ANewBestIsReportedWithItsStarsAndShownAndALowerScoreStoresNothing) {
    struct Case {
        int best, bestStars, score;
        bool isNew;
    };
    // The third case equals the stored best: 100 against 100 is not a new best, so nothing is
    // reported.
    for (const Case& c : {Case{100, 1, 120, true}, Case{100, 1, 90, false}, Case{100, 1, 100, false}}) {
        Results r;
        // The old best has to be stored before Finish, which compares the run with it as the panel
        // opens.
        CoreData::SetBestScore(c.best, kSong);
        CoreData::SetBestStars(c.bestStars, kSong);
        r.Finish(c.score);
        r.Settle();
        const int stars = r.gc().GetStars();
        EXPECT_EQ(r.reported.size(), c.isNew ? 1u : 0u) << c.score;
        EXPECT_EQ(CoreData::GetBestScore(kSong), std::max(c.best, c.score));
        EXPECT_EQ(CoreData::GetBestStars(kSong), c.isNew ? stars : c.bestStars) << "stars are stored only with a new best";
        EXPECT_EQ(r.ui().bestScoreText->text, std::to_string(std::max(c.best, c.score)));
        EXPECT_EQ(r.ui().scoreText->text, std::to_string(c.score)) << "the count-up ends on the score";
        EXPECT_EQ(r.ui().newBest->IsActiveSelf(), c.isNew);
        // The score and star challenges are both checked once when the best score is beaten, and
        // not both when it is not.
        const bool scoreChecks = std::count(r.checked.begin(), r.checked.end(), "SCORE_100") == 1 &&
                                 std::count(r.checked.begin(), r.checked.end(), "STARS_ALL") == 1;
        EXPECT_EQ(scoreChecks, c.isNew);
    }
}

TEST(ResultsScreen, EachNewlyEarnedStarPaysTheBonusOnceAndOldStarsPayNothing) {
    struct Case {
        int oldStars, stars, bonuses;
    };
    // The bonus is paid for stars above the stored count: 1 to 3 pays two, 0 to 1 pays one. Going
    // from 2 down to 1 pays nothing and takes nothing back.
    for (const Case& c : {Case{1, 3, 2}, Case{3, 3, 0}, Case{0, 1, 1}, Case{0, 0, 0}, Case{2, 1, 0}}) {
        Results r;
        CoreData::SetBestStars(c.oldStars, kSong);
        CoreData::SetBestScore(100000, kSong); // no new best: the stored stars stay
        const int before = r.balance();
        r.Finish(r.ScoreFor(c.stars));
        ASSERT_EQ(r.ui().stars, c.stars);
        r.Settle();
        // The amount is read from the tuning values, so the test holds whatever bonus is
        // configured.
        const int bonus = RemoteVariables::StarBonus();
        EXPECT_EQ(r.balance() - before, c.bonuses * bonus) << c.oldStars << " -> " << c.stars;
        // There is one income event per paid star, not one for the sum.
        EXPECT_EQ(CountEvents("currency_income", "item_source", "COLLECT_STARS"), c.bonuses);
        EXPECT_EQ(r.ui().starsShown, c.stars);
        // All stars of the run are shown, including those that were earned earlier and pay
        // nothing.
        for (int i = 1; i <= 3; ++i)
            EXPECT_EQ(r.panel()->Find("Window/Stars/Star" + std::to_string(i))->IsActiveSelf(), i <= c.stars);
        // The count is checked only when something was paid, because with no diamonds and no bonus
        // it stays hidden.
        if (c.bonuses > 0) {
            EXPECT_EQ(r.ui().diamondText->text, Plus(c.bonuses * bonus));
        }
    }
}

TEST(ResultsScreen, TheStarsLandOneAfterAnotherAfterHalfASecond) {
    Results r;
    r.Finish(r.ScoreFor(3));
    GameObject* star1 = r.panel()->Find("Window/Stars/Star1");
    // The checks fall at 0.45, 0.55, 0.95 and 1.75 s after the panel opens. The first star appears
    // at about half a second, oversized, and has shrunk to its normal size by 0.95 s, before the
    // third appears. By 1.75 s all three have landed.
    r.hb->StepFor(0.45);
    EXPECT_FALSE(star1->IsActiveSelf()) << "nothing before half a second";
    r.hb->StepFor(0.1);
    ASSERT_TRUE(star1->IsActiveSelf());
    EXPECT_GT(star1->transform.localScale.x, 1.5f) << "a star comes in large";
    r.hb->StepFor(0.4);
    EXPECT_EQ(r.ui().starsShown, 1);
    EXPECT_FLOAT_EQ(star1->transform.localScale.x, 1.0f);
    EXPECT_FALSE(r.panel()->Find("Window/Stars/Star3")->IsActiveSelf());
    r.hb->StepFor(0.8);
    EXPECT_EQ(r.ui().starsShown, 3);
    // One landing sound per star, so a star that was shown without its landing step would be
    // missed here.
    const std::vector<std::string> sounds = MobileServices::instance().PlayedSounds();
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), std::string("star")), 3);
}

TEST(ResultsScreen, LeavingBeforeTheStarsHaveLandedStillPaysThem) {
    Results r;
    CoreData::SetBestStars(0, kSong);
    const int before = r.balance();
    r.Finish(r.ScoreFor(3));
    // 0.2 s is before the first star, so none has landed and the whole bonus is still owed when
    // Replay hides the panel.
    r.hb->StepFor(0.2);
    r.ui().Replay();
    // The extra second would let a star routine that was still running show its stars or pay
    // again. The balance and the hidden stars below show that it does neither.
    r.hb->StepFor(1.0);
    EXPECT_EQ(r.balance() - before, 3 * RemoteVariables::StarBonus());
    EXPECT_FALSE(r.panel()->IsActiveSelf());
    for (int i = 1; i <= 3; ++i) EXPECT_FALSE(r.panel()->Find("Window/Stars/Star" + std::to_string(i))->IsActiveSelf());
}

TEST(ResultsScreen, LeavingTheSceneAtOnceStillPaysTheRunAndItsStars) {
    Results r;
    CoreData::SetBestStars(0, kSong);
    const int before = r.balance();
    r.Finish(r.ScoreFor(3), 5);
    // Three frames are far less than the half second before the first star, so both the run's
    // diamonds and the star bonuses are still on their way when the scene is replaced.
    r.hb->StepFrames(3);
    SceneManager::LoadScene("Home");
    r.hb->StepFrames(3);
    ASSERT_FALSE(GameController::controller) << "the play scene has gone";
    // The five collected diamonds and three star bonuses are all credited, although the objects
    // that were showing them are gone.
    EXPECT_EQ(r.balance() - before, 5 + 3 * RemoteVariables::StarBonus());
    // The balance in memory and the saved one must agree, otherwise the payment would be lost at
    // the next start.
    EXPECT_EQ(Prefs::Current().GetInt("diamonds", 0), r.balance()) << "and it is stored";
}

TEST(ResultsScreen, CollectedDiamondsArePaidAndTheVideoDoublesThemOnce) {
    Results r;
    CoreData::SetBestStars(3, kSong); // no star bonus in the way
    const int before = r.balance();
    r.Finish(5, 7);
    // The count is visible as soon as the panel opens, before the diamonds are credited.
    EXPECT_TRUE(r.ui().diamondText->gameObject()->IsActiveSelf());
    r.Settle();
    EXPECT_EQ(r.balance() - before, 7);
    EXPECT_EQ(r.ui().diamondText->text, Plus(7));
    EXPECT_EQ(CountEvents("currency_income", "item_source", "COLLECT_DIAMOND"), 1);
    ASSERT_TRUE(r.ui().x2Diamond->IsActiveSelf());

    ASSERT_TRUE(r.ui().x2Diamond->GetComponent<Button>()->Click());
    r.WatchAd();
    // The finish handler is called again directly, after the video has already paid. Without its
    // guard the run's diamonds would be added another time and the balance would rise by more than
    // 14.
    r.ui().X2DiamondFinish(); // a network that reports twice
    r.Settle();
    EXPECT_EQ(r.balance() - before, 14) << "the video pays the run's diamonds once more, once";
    // The run's own number is doubled as well, and the shown count climbs to it: 7 collected and 7
    // from the video.
    EXPECT_EQ(r.gc().diamond, 14);
    EXPECT_EQ(r.ui().diamondText->text, Plus(14)) << "the count runs on to the doubled number";
    EXPECT_FALSE(r.ui().x2Diamond->IsActiveSelf());
    EXPECT_EQ(CountEvents("currency_income", "item_source", "VIDEO_X2"), 1);
}

TEST(ResultsScreen, APaymentStillShowingIsCreditedWhenThePlayerLeavesAtOnce) {
    Results r;
    CoreData::SetBestStars(3, kSong);
    const int before = r.balance();
    // With three stars already stored, the seven diamonds are the only payment the top bar has
    // waiting.
    r.Finish(5, 7);
    r.hb->StepFrames(2); // the top bar shows "+7" and credits it 0.4 s later
    GameObject* bar = UIController::ui->gameObject()->Find("TopBar");
    ASSERT_TRUE(bar);
    bar->SetActive(false); // the scene goes
    EXPECT_EQ(r.balance() - before, 7);
    // Hiding the bar settled the waiting payment. Showing it again must not find the same payment
    // still queued, so the balance stays at plus 7 after the full wait.
    bar->SetActive(true);
    r.Settle();
    EXPECT_EQ(r.balance() - before, 7) << "credited once";
}

TEST(ResultsScreen, ARunThatPaysNoDiamondsHidesTheirCountAndOffersNoDoubling) {
    struct Case {
        int diamonds, oldStars, stars;
        bool paid;
    };
    // A run pays if it has diamonds or a new star. The last case has no diamonds, yet its first
    // star alone is enough to show the count and offer the doubling; the first case earns three
    // stars that were all paid before, so it pays nothing.
    for (const Case& c : {Case{0, 3, 3, false}, Case{0, 0, 0, false}, Case{2, 3, 3, true}, Case{0, 0, 1, true}}) {
        Results r;
        CoreData::SetBestStars(c.oldStars, kSong);
        CoreData::SetBestScore(100000, kSong);
        const int before = r.balance();
        r.Finish(r.ScoreFor(c.stars), c.diamonds);
        // The offer is decided when the panel opens, before anything is credited, so it is checked
        // ahead of Settle.
        EXPECT_EQ(r.ui().x2Diamond->IsActiveSelf(), c.paid)
            << c.diamonds << " diamonds, stars " << c.oldStars << " -> " << c.stars;
        r.Settle();
        EXPECT_EQ(r.ui().diamondText->gameObject()->IsActiveSelf(), c.paid);
        EXPECT_EQ(r.balance() > before, c.paid);
    }
}

TEST(ResultsScreen, TheScoreCountsUpInASecond) {
    Results r;
    r.Finish(60);
    // The fixture runs at 60 frames a second, so 30 frames are half of the one-second count: 60 *
    // 0.5 = 30, with 2 allowed for rounding and the starting frame. The next 31 frames end one
    // frame past the second.
    r.hb->StepFrames(30);
    const int half = std::stoi(r.ui().scoreText->text);
    EXPECT_NEAR(half, 30, 2);
    r.hb->StepFrames(31);
    EXPECT_EQ(r.ui().scoreText->text, "60");
    EXPECT_TRUE(r.ui().CountUpDone());
}

// A catalogue for the next-song choice: the fixture song first, then `extra` in order.
void Catalogue(const std::vector<SongItemModel>& extra) {
    // Songs must be added before Finish, since the suggestion is chosen when the panel opens.
    for (const SongItemModel& s : extra) RemoteFilesData::instance->songList.Put(s);
}

// The display name is the path without its last four characters, so "c.mp3" becomes "c". The path
// must therefore end in a three-letter extension.
SongItemModel Song(const std::string& path, const std::string& type, int price = 0) {
    return SongItemModel(path, path.substr(0, path.size() - 4), 120, 0, price, type, 0);
}

TEST(ResultsScreen, TheNextSongIsTheFirstUnlockableOneElseTheOneWithFewestStars) {
    struct Case {
        const char* what;
        std::vector<SongItemModel> songs;
        std::vector<std::pair<std::string, int>> stars;
        std::string want;
        const char* shown; // "Play", "Video" or "Purchase"
        const char* desc;
    };
    // With 15 diamonds, "a.mp3" at 500 is out of reach in the first two cases. The first case then
    // stops at "b.mp3", which stands before the cheap locked song; in the second a price of
    // exactly 15 still counts as affordable. In the last two nothing can be unlocked, so the stars
    // of the open songs decide.
    const std::vector<Case> cases = {
        {"a video song",
         {Song("a.mp3", "LOCK", 500), Song("b.mp3", "VIDEO"), Song("c.mp3", "LOCK", 5)},
         {},
         "b.mp3",
         "Video",
         "NEW_SONG_CAN_UNLOCK"},
        {"an affordable locked song",
         {Song("a.mp3", "LOCK", 500), Song("c.mp3", "LOCK", 15)},
         {},
         "c.mp3",
         "Purchase",
         "NEW_SONG_CAN_UNLOCK"},
        {"fewest stars",
         {Song("a.mp3", "OPEN"), Song("b.mp3", "OPEN"), Song("c.mp3", "LOCK", 500)},
         {{"a.mp3", 2}, {"b.mp3", 1}, {"c.mp3", 3}},
         "b.mp3",
         "Play",
         "SONG_NEED_IMPROVE"},
        {"a tie goes to the earlier song",
         {Song("a.mp3", "OPEN"), Song("b.mp3", "OPEN")},
         {{"a.mp3", 1}, {"b.mp3", 1}},
         "a.mp3",
         "Play",
         "SONG_NEED_IMPROVE"},
    };
    for (const Case& c : cases) {
        Results r;
        CoreData::instance->SetDiamonds(15);
        CoreData::SetBestStars(0, kSong); // the current song has the fewest, but is never suggested
        Catalogue(c.songs);
        // Stars are set after the catalogue and before Finish, because they are compared at the
        // moment of choice.
        for (const auto& [id, n] : c.stars) CoreData::SetBestStars(n, id);
        r.Finish(3);
        GameCompletedUI& ui = r.ui();
        ASSERT_TRUE(ui.hasNextSong) << c.what;
        EXPECT_EQ(ui.nextSong.path, c.want) << c.what;
        EXPECT_TRUE(ui.unlockSong->IsActiveSelf()) << c.what;
        EXPECT_EQ(ui.unlockSongName->text, c.want.substr(0, c.want.size() - 4));
        // Exactly one of the three buttons may show, so the two that do not fit the song are
        // checked as well.
        for (const char* b : {"Play", "Video", "Purchase"})
            EXPECT_EQ(ui.unlockSong->Find(b)->IsActiveSelf(), std::string(b) == c.shown) << c.what << ": " << b;
        // Compared through the same lookup the screen uses, so the check does not depend on the
        // language.
        EXPECT_EQ(ui.unlockSongDesc->text, LocalizationManager::Text(c.desc)) << c.what;
        if (std::string(c.shown) == "Purchase") {
            EXPECT_EQ(ui.unlockSongPrice->text, "15");
        }
    }
}

TEST(ResultsScreen, OnlyTheCurrentSongLeavesNoSuggestionAndAWideScreenHidesThePanel) {
    {
        Results r;
        r.Finish(3);
        // The catalogue holds just the song that was played, and that one is not offered as its
        // own successor.
        EXPECT_FALSE(r.ui().hasNextSong);
        EXPECT_FALSE(r.ui().unlockSong->IsActiveSelf());
    }
    struct Case {
        int w, h;
        bool shown;
    };
    // The panel needs a height of more than 1.5 times the width. 720x1080 is exactly 1.5 and hides
    // it, one more pixel of height shows it, and 960x1280 is about 1.33.
    for (const Case& c : {Case{960, 1280, false}, Case{720, 1080, false}, Case{720, 1081, true}, Case{720, 1280, true}}) {
        Results r;
        Catalogue({Song("a.mp3", "OPEN")});
        // Set after the fixture, whose constructor puts 720x1280 in place, and before Finish,
        // which decides whether the panel shows.
        Screen::width = c.w;
        Screen::height = c.h;
        r.Finish(3);
        EXPECT_EQ(r.ui().unlockSong->IsActiveSelf(), c.shown) << c.w << "x" << c.h;
    }
}

TEST(ResultsScreen, UnlockingTheNextSongChargesItsPriceOrSendsToTheShopOrPlaysAVideo) {
    {
        Results r;
        CoreData::instance->SetDiamonds(40);
        Catalogue({Song("c.mp3", "LOCK", 30)});
        r.Finish(3);
        r.hb->StepFor(0.1);
        ASSERT_TRUE(r.ui().unlockPurchase->Click());
        r.Settle();
        // 40 diamonds less the price of 30.
        EXPECT_EQ(r.balance(), 10);
        EXPECT_EQ(CoreData::GetSongType("c.mp3", "LOCK"), SONGTYPE::OPEN);
        // Once the song is open the purchase button gives way to the play button on the same
        // panel, so the player can start the song without leaving the results.
        EXPECT_TRUE(r.ui().unlockSongPlay->gameObject()->IsActiveSelf());
        EXPECT_FALSE(r.ui().unlockPurchase->gameObject()->IsActiveSelf());
        EXPECT_EQ(r.ui().unlockSongDesc->text, LocalizationManager::Text("SONG_UNLOCKED"));
        ASSERT_TRUE(r.ui().unlockSongPlay->Click());
        ASSERT_EQ(r.fades.size(), 1u);
        // The scene to load comes from the theme selected for the new song, not for the one just
        // played. The recorder catches the request, so no scene is really loaded.
        EXPECT_EQ(r.fades[0].first, "Theme" + std::to_string(CoreData::GetSelectedTheme("c.mp3")));
        EXPECT_EQ(r.fades[0].second, "c.mp3");
    }
    {
        // The price dropped below the balance after the choice: the shop is asked for the rest.
        Results r;
        CoreData::instance->SetDiamonds(20);
        Catalogue({Song("c.mp3", "LOCK", 20)});
        int missing = -1;
        ResultsRoutes::showNeedMore = [&](int m) { missing = m; };
        r.Finish(3);
        // The suggestion was made while 20 diamonds covered the price of 20. With 5 left, the
        // unlock asks for the missing 20 - 5 = 15, charges nothing and leaves the song locked.
        CoreData::instance->SetDiamonds(5);
        r.ui().UnlockNextSong();
        EXPECT_EQ(missing, 15);
        EXPECT_EQ(r.balance(), 5);
        EXPECT_EQ(CoreData::GetSongType("c.mp3", "LOCK"), SONGTYPE::LOCK);
    }
    {
        Results r;
        Catalogue({Song("v.mp3", "VIDEO")});
        r.Finish(3);
        ASSERT_TRUE(r.ui().unlockVideo->Click());
        r.WatchAd();
        // The song opens after the video was watched to its end and closed, and the video button
        // is then replaced by the play button.
        EXPECT_EQ(CoreData::GetSongType("v.mp3", "VIDEO"), SONGTYPE::OPEN);
        EXPECT_FALSE(r.ui().unlockVideo->gameObject()->IsActiveSelf());
        EXPECT_TRUE(r.ui().unlockSongPlay->gameObject()->IsActiveSelf());
    }
}

TEST(ResultsScreen, TheRankShowsTheCloudRankOrTwoDashes) {
    struct Case {
        bool loggedIn;
        int64_t rank;
        const char* shown;
    };
    // Only a positive rank is shown as a number. Zero, a negative rank and a player without a rank
    // source all give the two dashes.
    for (const Case& c : {Case{false, 0, "--"}, Case{true, 0, "--"}, Case{true, 3, "3"}, Case{true, -1, "--"}}) {
        Results r;
        std::string asked;
        if (c.loggedIn)
            ResultsRoutes::myRank = [&](const std::string& board) {
                asked = board;
                return c.rank;
            };
        // The route has to be in place before this, because the rank is asked for when the panel
        // opens.
        r.Finish(3);
        EXPECT_EQ(r.ui().rankText->text, c.shown);
        if (c.loggedIn) {
            EXPECT_EQ(asked, "short") << "the board id has no .mp3";
        }
    }
}

TEST(ResultsScreen, RetriesRevivesAndThePerfectStreakAreCounted) {
    Results r;
    r.gc().perfectCountMax = 12;
    r.Finish(3, 0, 2);
    EXPECT_EQ(Prefs::Current().GetInt("revive", 0), 2);
    // The revives were added to the stored total and the run's own count was cleared. If it were
    // left at 2, the next result would add the same revives again.
    EXPECT_EQ(r.gc().replayCount, 0);
    EXPECT_EQ(Prefs::Current().GetInt("retry", 0), 0) << "the first run is no retry";
    EXPECT_EQ(Prefs::Current().GetInt("perfect_count", 0), 12);
    EXPECT_EQ(std::count(r.checked.begin(), r.checked.end(), "PERFECT_10"), 1);
    r.Settle();
    // Replay raises the screen's retry number; the stored counter follows when the next results
    // open.
    r.ui().Replay();
    EXPECT_EQ(r.ui().retry, 1);
    r.gc().perfectCountMax = 5;
    r.Finish(3);
    EXPECT_EQ(Prefs::Current().GetInt("retry", 0), 1);
    EXPECT_EQ(Prefs::Current().GetInt("revive", 0), 2);
    EXPECT_EQ(Prefs::Current().GetInt("perfect_count", 0), 12) << "a shorter streak is not stored";
    // The challenge is checked after the first retry, although its name carries 50. The call asks
    // for the counter to be looked at and does not mean that a goal was reached.
    EXPECT_EQ(std::count(r.checked.begin(), r.checked.end(), "RETRY_50"), 1);
}

TEST(ResultsScreen, ReplayPreparesAFreshRunAndHidesThePanel) {
    Results r;
    r.Finish(30, 2);
    r.Settle();
    ASSERT_TRUE(r.ui().replayButton->Click());
    // The panel is hidden within the click itself, with no frame stepped, and the score and
    // diamonds are already back to zero.
    EXPECT_FALSE(r.panel()->IsActiveSelf());
    EXPECT_TRUE(UIController::ui->gameui->IsActiveSelf()) << "the start panel waits for the tap";
    EXPECT_EQ(r.gc().score, 0);
    EXPECT_EQ(r.gc().diamond, 0);
    // The scene's own start counts as the first one, so a replay makes it two.
    EXPECT_EQ(CountEvents("song_start"), 2) << "the scene's start and the replay";
}

TEST(ResultsScreen, TheRunIsReportedAsAFailOrAsAnEndInEndlessMode) {
    for (int endless : {0, 1}) {
        Results r;
        // Set before Finish, because the mode decides which second event goes with the result: a
        // fail in a normal run, an end in endless mode. The general result event is sent in both.
        BallController::instance->ph->endlessMode = endless;
        r.Finish(3);
        EXPECT_EQ(CountEvents("song_result"), 1);
        EXPECT_EQ(CountEvents("song_fail"), endless ? 0 : 1);
        EXPECT_EQ(CountEvents("song_end"), endless ? 1 : 0);
        EXPECT_EQ(Configuration::instance->GetCurrentLocation(), "RESULT_GAME");
    }
}

TEST(ResultsScreen, ASharedResultIsNotPaidAgainWhenThePanelReturnsButTheNextRunIsPaid) {
    Results r;
    CoreData::SetBestStars(3, kSong);
    ResultsRoutes::shareLink = "https://store.example/game";
    // The test and the services share this object, so the test can still read what was recorded
    // after handing it over.
    auto share = std::make_shared<RecordingShare>();
    MobileServices::instance().SetShare(share);
    const int before = r.balance();
    r.Finish(20, 4);
    // Ten frames are a sixth of a second, while the score takes a full second to count up. Share
    // is called directly here, which shows that the refusal is in the method and not only in the
    // button.
    r.hb->StepFrames(10);
    r.ui().Share();
    EXPECT_EQ(share->shares, 0) << "no share while the score still counts";
    r.Settle();
    ASSERT_TRUE(r.ui().shareButton->Click());
    EXPECT_EQ(share->shares, 1);
    EXPECT_NE(share->text.find("20"), std::string::npos);
    EXPECT_NE(share->text.find("short"), std::string::npos) << "the song's name";
    EXPECT_EQ(share->link, "https://store.example/game");
    EXPECT_EQ(CountEvents("share", "song_id", kSong), 1);
    // The share sheet covers the game and gives it back: the panel shows again, unchanged.
    r.panel()->SetActive(false);
    // This is the same activation that opens the results after a run. The screen has to tell the
    // two apart: the balance stays at plus 4 and no second result event is sent.
    r.panel()->SetActive(true);
    r.Settle();
    EXPECT_EQ(r.balance() - before, 4);
    EXPECT_EQ(CountEvents("song_result"), 1);
    // Replay, and the next run's results run their whole routine.
    r.ui().Replay();
    // After a replay the same activation does count as a new result: 4 + 5 = 9 diamonds, a best
    // score that moves from 20 to 30, and a second result event.
    r.Finish(30, 5);
    r.Settle();
    EXPECT_EQ(r.balance() - before, 9);
    EXPECT_EQ(CoreData::GetBestScore(kSong), 30);
    EXPECT_EQ(CountEvents("song_result"), 2);
}

TEST(ResultsScreen, BackEndsTheTutorialAndGoesHome) {
    for (bool tutorial : {false, true}) {
        Results r;
        Configuration::instance->isTutorial = tutorial;
        r.Finish(3);
        // The button leads home in both cases. The tutorial's finish is reported only if one was
        // running, and the flag is off afterwards, so the next run is an ordinary one.
        ASSERT_TRUE(r.ui().menuButton->Click());
        EXPECT_EQ(CountEvents("tutorial_finish"), tutorial ? 1 : 0);
        EXPECT_FALSE(Configuration::instance->isTutorial);
        ASSERT_EQ(r.fades.size(), 1u);
        EXPECT_EQ(r.fades[0].first, "Home");
        // Home plays no particular song, so the song id is empty.
        EXPECT_EQ(r.fades[0].second, "");
    }
}

TEST(ResultsScreen, TheLeaderboardButtonOpensTheSongsBoardUnderItsName) {
    Results r;
    std::string board, title;
    ResultsRoutes::showLeaderBoard = [&](const std::string& b, const std::string& t) {
        board = b;
        title = t;
    };
    r.Finish(3);
    ASSERT_TRUE(r.ui().rankButton->Click());
    EXPECT_EQ(board, "short");
    EXPECT_EQ(title, "short");
    // Emptied so that a second call of the route would show. With a leaderboard reported as open,
    // the click must leave it empty.
    board.clear();
    ResultsRoutes::isLeaderBoardOpen = [] { return true; };
    r.ui().Rank_Click();
    EXPECT_EQ(board, "") << "one leaderboard at a time";
}

} // namespace
} // namespace pj::test
