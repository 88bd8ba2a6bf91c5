// Rules of the run at their boundaries: the landing that starts the speed-up ramp and the
// latency setting in the music clock, the background change every interval (never in theme
// 6), the lanes of decoy copies, the revive message at a best score equal to the run's, and
// the new challenge's stored status that brings the decoy rows; steering, the revive broadcast
// and layout, the run's end, endless landings, the drop of a row's decoys, tile fly-in and
// sway, and the background change with its cross-fade.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "audio/superpowered_sdk.h"
#include "data/configuration.h"
#include "data/core_data.h"
#include "data/localization_manager.h"
#include "engine/physics/collider.h"
#include "engine/prefs.h"
#include "engine/time.h"
#include "engine/ui/graphic.h"
#include "gameplay/ball_controller.h"
#include "gameplay/ball_physical_controller.h"
#include "gameplay/continue_ui.h"
#include "gameplay/game_controller.h"
#include "gameplay/spawner.h"
#include "gameplay/ui_controller.h"
#include "tuning/remote_config.h"
#include "tests/gameplay/game_fixture.h"
#include "engine/log.h"
#include "engine/platform/input.h"
#include "engine/render/particle_system.h"
#include "engine/render/mesh_renderer.h"
#include "gameplay/platform_joker.h"
#include "services/ads_manager.h"

namespace pj::test {
namespace {

// Steps a headless game until the four play-scene singletons exist, then puts the run into an
// exact state by writing its public fields and calling the gameplay methods directly, so a rule is
// checked at its boundary without playing up to it. Prepared builds the scene, Track puts short
// accessors on top of it, and Counter listens to the controller's broadcasts. Order matters
// throughout: a forced theme or a stored challenge has to be in place before the scene is made,
// and counters, colours and statuses are put back before a case that would otherwise inherit them
// from the one before.
bool SceneUp() { return GameController::controller && Spawner::Intance && BallController::instance && UIController::ui; }

// Builds the play scene and hands it over with no run started. A negative theme leaves the choice
// to the game. The waits are checked with EXPECT because gtest's fatal ASSERT macros cannot be
// used in a constructor, so a timeout is recorded as a failure but does not end the test here.
struct Prepared : Game {
    explicit Prepared(int theme = -1, const std::string& type = "OPEN", bool decoys = false)
        : Game("short", 1.0 / 60, true, true, type, false) {
        if (decoys) StoreNewChallenge();
        if (theme >= 0) {
            // The theme has to be forced in the gap between two events: the configuration object
            // must exist to take the value, and the spawner must not have chosen its theme yet.
            // Waiting for the configuration alone stops the stepping inside that gap.
            EXPECT_TRUE(hb->StepUntil([] { return Configuration::instance != nullptr; }, 1));
            Configuration::instance->forceTheme = theme;
        }
        EXPECT_TRUE(hb->StepUntil(SceneUp, 10));
        hb->StepFrames(2);
    }
};

// The same scene, asked for by song type first, with short ways to the run's objects.
struct Track : Prepared {
    // The parameters are in a different order from Prepared's: song type first, theme last, with
    // -1 meaning that no theme is forced.
    explicit Track(const std::string& type = "OPEN", bool decoys = false, int theme = -1) : Prepared(theme, type, decoys) {}
    Spawner* sp() { return Spawner::Intance; }
    GameController* gc() { return GameController::controller; }
    BallController* ball() { return BallController::instance; }
};

// Counts the run events it is sent.
struct Counter : GameSubscriber {
    // Counters start at zero and do nothing but grow, so a test compares totals since
    // subscription. The controller keeps a plain pointer to the subscriber, which makes the
    // lifetime of this object the test's concern.
    int started = 0, continued = 0, over = 0, on = 0, off = 0;
    void gameStart() override { ++started; }
    void gameContinue() override { ++continued; }
    void gameOver() override { ++over; }
    void onGame() override { ++on; }
    void offGame() override { ++off; }
};

// Lands one tile three times by handing its collider to the ball, with the spawn count one below,
// exactly at and one above UpSpeedScore. The last case shows that the start is tied to equality: a
// count already past the threshold does not start the ramp late.
TEST(SpeedUp, TheRampStartsAtTheLandingWhoseSpawnCountIsUpSpeedScoreOnTheLatencyClock) {
    Prepared p;
    RemoteConfig::instance().SetValues({{"FixLatency_Superpowered", "0.25"}});
    ASSERT_FLOAT_EQ(RemoteVariables::FixLatency(), 0.25f);
    p.hb->Tap(360, 500);
    p.hb->StepFrames(2);
    GameController* gc = GameController::controller;
    ASSERT_EQ(gc->game, GameStatus::LIVE);
    Spawner* sp = Spawner::Intance;
    BallController* ball = BallController::instance;
    BallPhysicalController* ph = ball->ph;
    const int at = RemoteVariables::UpSpeedScore();
    struct Case {
        int spawnCount;
        bool starts;
    } cases[] = {{at - 1, false}, {at, true}, {at + 1, false}};
    for (const Case& c : cases) {
        // The middle case starts the ramp, so the start time and scale go back to their idle
        // values; otherwise the third case would still see the second one's start time.
        ph->speedUpTime = 0;
        ph->timeScale = 1;
        sp->spawnCount = c.spawnCount;
        // The same tile is landed in each case. Putting the next note and the last landed index
        // back makes the ball accept it again, which the score check below confirms before the
        // ramp is looked at.
        sp->currentJumpNote = 1;
        ball->lastLandedIndex = -1;
        ph->beginTime = Time::time; // the hop lands on schedule
        ph->trustTime = 0;
        // A position well away from zero keeps a started ramp apart from the 0 in speedUpTime that
        // stands for not started.
        SuperpoweredSDK::instance->SetPosition(7.5f, false);
        Block& tile = sp->blockList[2];
        int score = gc->score;
        ball->OnTriggerEnter(*tile.sq->GetComponent<Collider>());
        ASSERT_EQ(gc->score, score + 1) << "the landing was refused";
        if (c.starts) {
            // The music clock is the player's position less the latency setting.
            EXPECT_NEAR(ph->speedUpTime, SuperpoweredSDK::instance->GetPosition() - 0.25f, 1e-3f);
            EXPECT_NEAR(sp->GetMusicTime(), SuperpoweredSDK::instance->GetPosition() - 0.25f, 1e-6f);
        } else {
            EXPECT_EQ(ph->speedUpTime, 0.0f) << c.spawnCount;
        }
    }
    // Writing the status directly leaves the live state without going through GameStop, so neither
    // the revive offer nor the results open.
    gc->game = GameStatus::DIE;
}

// The first case is the edge of the rule: zero tiles beyond the pool is a multiple of the interval
// too, yet nothing changes. One tile short of an interval and one tile past it do not change the
// background either, so just the exact multiples count.
TEST(Background, ChangesEveryIntervalBeyondThePoolButNeverInTheme6) {
    // Tiles placed beyond the first pool: `intervals` x Distance_Interval + `extra`.
    struct Case {
        int theme;
        int intervals;
        int extra;
        bool changes;
    } cases[] = {{0, 0, 0, false}, {0, 1, -1, false}, {0, 1, 0, true},  {0, 1, 1, false},
                 {0, 2, 0, true},  {6, 1, 0, false},  {6, 2, 0, false}, {7, 1, 0, true}};
    for (const Case& c : cases) {
        // A scene per case, because a change leaves onTransition set for seconds and would be read
        // as the next case's result.
        Prepared p(c.theme);
        Spawner* sp = Spawner::Intance;
        const int beyondPool = c.intervals * RemoteVariables::Distance_Interval() + c.extra;
        ASSERT_EQ(sp->themeId, c.theme);
        ASSERT_GE(sp->bgsIm.size(), 1u);
        const int before = sp->currentBg;
        // The count includes the first pool. For the case of two intervals it is blockTotal plus
        // twice Distance_Interval, and onGame is called once by hand to judge that single value.
        sp->spawnCount = sp->blockTotal + beyondPool;
        sp->onGame();
        EXPECT_EQ(sp->onTransition, c.changes) << "theme " << c.theme << ", " << beyondPool << " beyond the pool";
        if (c.changes) {
            // The next image follows in order and wraps to 0 after the last. With a single image
            // the index would stay the same, which is why onTransition is checked as well.
            EXPECT_EQ(sp->currentBg, (before + 1) % static_cast<int>(sp->bgsIm.size()));
        } else {
            EXPECT_EQ(sp->currentBg, before);
        }
    }
}

// The lane of a tile and the side of its copy vary from one spawn to the next, so each layout is
// spawned 60 times. What must hold for any draw is asserted inside the loop; the outcomes that
// depend on the draw are counted and checked at the end.
TEST(DecoyRows, CopiesTakeTheOtherLanesOfTheirRow) {
    Prepared p(-1, "VIDEO", true);
    Spawner* sp = Spawner::Intance;
    ASSERT_TRUE(sp->isNewChallenge);
    Block& tile = sp->blockList[3];
    int grid2Centre[2] = {0, 0}, grid2Outer = 0, grid3 = 0;
    for (GAME_PLAY layout : {GAME_PLAY::GRID2, GAME_PLAY::GRID3}) {
        for (int trial = 0; trial < 60; ++trial) {
            // Copies still shown from the previous trial would be counted with this one's, so the
            // pool is emptied first.
            for (Block& c : sp->cloneList) c.obj->SetActive(false);
            sp->gamePlay = layout;
            // Spawning advances this counter, so it is set back for each trial; without that the
            // later trials would place tiles further and further along the song.
            sp->spawnCount = 2; // places tile 3: inside the pool, so no caption and no diamond
            const Spawner::MapPositions lanes = sp->GetMapPositions();
            ASSERT_EQ(lanes.count, 3);
            // The outer lanes mirror each other at -far and far about the centre lane at 0.
            // Neighbouring lanes are therefore far apart, and two tiles of the maximum width, each
            // reaching half of it towards the other, do not meet.
            const float far = lanes.v[2];
            ASSERT_EQ(lanes.v[0], -far);
            ASSERT_GT(far, RemoteVariables::Block_MaxSize()) << "outer lanes clear the widest tile";
            sp->spawn(tile);
            const Vector3 at = tile.obj->transform.Position();
            std::vector<float> copies;
            for (const Block& c : sp->cloneList)
                if (c.obj->IsActiveSelf()) {
                    EXPECT_NEAR(c.obj->transform.Position().z, at.z, 1e-4f) << "a copy stands in its tile's row";
                    copies.push_back(c.obj->transform.Position().x);
                }
            const bool centre = std::fabs(at.x) < 1e-3f;
            ASSERT_TRUE(centre || std::fabs(std::fabs(at.x) - far) < 1e-3f) << "the tile stands on a lane";
            if (layout == GAME_PLAY::GRID3) {
                ASSERT_EQ(copies.size(), 2u);
                for (float x : copies) EXPECT_GT(std::fabs(x - at.x), 1e-3f) << "no copy on the tile's own lane";
                // Together with the check above this makes the three x values of the row differ
                // from one another, so a tile and its two copies do not share a lane.
                EXPECT_GT(std::fabs(copies[0] - copies[1]), 1e-3f);
                ++grid3;
            } else {
                ASSERT_EQ(copies.size(), 1u);
                if (centre) {
                    EXPECT_NEAR(std::fabs(copies[0]), far, 1e-3f) << "a centre tile gets a copy on an outer lane";
                    // The comparison gives 0 for a copy on the left and 1 for one on the right,
                    // which picks the counter.
                    ++grid2Centre[copies[0] > 0];
                } else {
                    EXPECT_NEAR(copies[0], 0.0f, 1e-3f) << "an outer tile gets its copy on the centre lane";
                    ++grid2Outer;
                }
            }
        }
    }
    EXPECT_GT(grid2Centre[0], 0) << "centre tiles never got a copy on the left lane";
    EXPECT_GT(grid2Centre[1], 0) << "centre tiles never got a copy on the right lane";
    EXPECT_GT(grid2Outer, 0);
    EXPECT_EQ(grid3, 60);
    // The challenge is still on here, so this shows that the layout of the row decides about
    // copies, not the challenge alone.
    sp->gamePlay = GAME_PLAY::NORMAL;
    sp->spawnCount = 2;
    for (Block& c : sp->cloneList) c.obj->SetActive(false);
    sp->spawn(tile);
    for (const Block& c : sp->cloneList) EXPECT_FALSE(c.obj->IsActiveSelf()) << "single rows get no copies";
}

// The offer compares the best score with the run's. At 42 against 42, and at 41 against 42,
// nothing is missing and the plain text is shown; at 43 against 42 the difference, 1, replaces {0}
// inside rich-text tags.
TEST(ReviveOffer, ABestScoreEqualToTheRunsAsksForNoMorePoints) {
    Prepared p;
    auto& texts = LocalizationManager::instance->localizedText;
    // texts is a reference into the live table while saved is a full copy, so the two entries
    // changed here can be undone at the end of the test.
    const auto saved = texts;
    texts["CONTINUE_TEXT"] = "Keep going!";
    texts["NEED_MORE_SCORE"] = "Only {0} more!";
    struct Case {
        int best;
        int score;
        std::string text;
    } cases[] = {
        {42, 42, "Keep going!"}, {41, 42, "Keep going!"}, {43, 42, "Only <size=42><color='#00E031'> 1 </color></size> more!"}};
    ContinueUI* cu = UIController::ui->continueui;
    for (const Case& c : cases) {
        CoreData::SetBestScore(c.best, Spawner::Intance->song.path);
        GameController::controller->score = c.score;
        // The message is put together when the panel is switched on. Switching it off first makes
        // the next call a real activation, so the text reflects the scores set just above and not
        // those of the previous case.
        cu->gameObject()->SetActive(false);
        cu->gameObject()->SetActive(true);
        EXPECT_EQ(cu->continueText->text, c.text) << c.best << " " << c.score;
    }
    cu->gameObject()->SetActive(false);
    texts = saved;
}

TEST(NewChallenge, TheStoredStatusOfTheNewChallengeBringsTheDecoyRows) {
    // Statuses: absent, 0 NONE, 1 UNLOCK, 2 RECEIVED, 3 LOCK. The new challenge is the song
    // unlock whose target is Unlock_NewChallenge: 5 or 10; any other target names none.
    Game g("short", 1.0 / 60, true, true, "VIDEO", false);
    struct Case {
        const char* target;
        const char* key;
        int status;
        bool decoys;
    } cases[] = {{"5", nullptr, 0, false},
                 {"5", "achie_UNLOCK_SONG_5", 0, false},
                 {"5", "achie_UNLOCK_SONG_5", 1, true},
                 {"5", "achie_UNLOCK_SONG_5", 2, true},
                 {"5", "achie_UNLOCK_SONG_5", 3, false},
                 {"5", "achie_UNLOCK_SONG_10", 2, false},
                 {"10", "achie_UNLOCK_SONG_10", 1, true},
                 {"10", "achie_UNLOCK_SONG_5", 2, false},
                 {"7", "achie_UNLOCK_SONG_5", 2, false},
                 {"7", "achie_UNLOCK_SONG_10", 2, false}};
    for (const Case& c : cases) {
        Prefs& prefs = Prefs::Current();
        // Both keys are removed so that a status from the previous case cannot answer for this
        // one, and so that the case with no key really tests an absent entry.
        prefs.DeleteKey("achie_UNLOCK_SONG_5");
        prefs.DeleteKey("achie_UNLOCK_SONG_10");
        if (c.key) prefs.SetInt(c.key, c.status);
        RemoteConfig::instance().SetValues({{"Unlock_NewChallenge", c.target}});
        EXPECT_EQ(CoreData::CheckNewChallenge(), c.decoys) << c.target << " " << (c.key ? c.key : "-") << " " << c.status;
    }
    // The track asks once, when the play scene is made: a locked challenge gives no copies.
    RemoteConfig::instance().SetValues({{"Unlock_NewChallenge", "5"}});
    StoreNewChallenge(3);
    // The test steps the game here for the first time. The cases above only exercised the lookup,
    // and the spawner now reads the locked status as it is built.
    ASSERT_TRUE(g.hb->StepUntil(SceneUp, 10));
    EXPECT_FALSE(Spawner::Intance->isNewChallenge);
    EXPECT_TRUE(Spawner::Intance->cloneList.empty());
}

// GameInput is called by hand so that one call is one steering step. The first half checks how far
// the ball follows its target, the second how a drag sets that target.
TEST(ReviewTrack, SteeringStepsAShareOfTheGapAndADragMovesTheTargetByFingerSpeed) {
    Track t;
    GameController* gc = t.gc();
    Transform* ball = t.ball()->cTransform;
    ASSERT_FLOAT_EQ(t.sp()->bmp, 120.0f);
    ASSERT_FLOAT_EQ(t.ball()->ph->timeScale, 1.0f);
    // Defaults (sensitivity 3) at tempo 120: 40 % of the remaining distance in one frame.
    Vector3 p = ball->Position();
    // The ball stands at 1 with its target at 3, so the gap is 2 and 40 % of it is 0.8, which puts
    // the ball at 1.8.
    ball->SetPosition(Vector3(1, p.y, p.z));
    gc->destination = 3;
    gc->GameInput();
    EXPECT_NEAR(ball->Position().x, 1.8f, 1e-4f);
    Time::timeScale = 0; // paused: not steered
    // Without the pause this second call would cover 40 % of the remaining 1.2 and bring the ball
    // to 2.28, so an unchanged x shows that the time scale is respected.
    gc->GameInput();
    Time::timeScale = 1;
    EXPECT_NEAR(ball->Position().x, 1.8f, 1e-4f);

    // A drag over a tenth of the screen width moves the target FingerSpeed / 10 from the ball.
    UIController::ui->gameui->SetActive(false); // a tap must not start the run here
    t.hb->PressAt(200, 600);
    t.hb->Step();
    gc->GameInput(); // the press of this frame
    EXPECT_NEAR(gc->centerX, ball->Position().x, 1e-4f);
    float width = static_cast<float>(Screen::width);
    ASSERT_GT(width, 0);
    t.hb->DragTo(200 + width / 10, 600);
    t.hb->Step();
    // The step before may have moved the ball, so the drag's origin is set again from its present
    // place, and the same number serves as the base of the expected target.
    float centre = gc->centerX = ball->Position().x;
    gc->pos = Vector2(200, 600); // the idle frame step reads the pointer anew; keep the press
    gc->GameInput();
    EXPECT_NEAR(gc->destination, centre + RemoteVariables::FingerSpeed() / 10, 1e-3f);
    t.hb->Release();
    t.hb->Step();
}

// First a revive is asked for in a state that is not DIE, then in DIE. The refused request still
// raises replayCount but sends nothing to the subscribers, which keeps the two effects apart.
TEST(ReviewTrack, ReviveBroadcastsOnlyFromDieAndLaysAStraightRowFromTheLastLanding) {
    Counter c; // outlives the scene that holds it
    Track t("VIDEO");
    GameController* gc = t.gc();
    Spawner* sp = t.sp();
    gc->addSubcriber(&c);
    t.hb->Step();
    EXPECT_GE(c.off, 1) << "idle frames with the song loaded broadcast offGame";
    EXPECT_EQ(c.on, 0);

    gc->game = GameStatus::P_DIE;
    gc->GameContinue(SONG_PLAY_COST::Diamonds);
    EXPECT_EQ(c.continued, 0) << "no gameContinue while the run is not over";
    EXPECT_EQ(gc->replayCount, 1);

    // The ball aims at note 7: its last landing was note 6, where the revived row starts.
    gc->game = GameStatus::DIE;
    sp->currentJumpNote = 7;
    t.ball()->ph->endlessMode = 0;
    gc->GameContinue(SONG_PLAY_COST::RewardVideo);
    EXPECT_EQ(c.continued, 1);
    EXPECT_EQ(sp->currentJumpNote, 6);
    EXPECT_EQ(sp->blockList[0].index, 6);
    // spawnCount is the index of the last tile laid. With a pool of 5 the revived row holds notes
    // 6 to 10, so the count is 10 and the next spawn continues with 11.
    EXPECT_EQ(sp->spawnCount, 6 + sp->blockTotal - 1);
    for (const Block& b : sp->blockList) {
        EXPECT_TRUE(b.obj->IsActiveSelf());
        EXPECT_EQ(b.obj->transform.localPosition.x, 0.0f) << b.index;
        EXPECT_FALSE(b.pj->isMoving);
    }
    for (const Block& b : sp->cloneList) EXPECT_FALSE(b.obj->IsActiveSelf());
    EXPECT_NEAR(t.ball()->cTransform->Position().z, sp->blockList[0].obj->transform.Position().z, 1e-4f);
    EXPECT_TRUE(UIController::ui->gameui->IsActiveSelf());
    // Takes the raw pointer out of the controller's list before the counter goes out of scope.
    std::erase(gc->gameSubcribers, &c);
}

// The first and third cases differ only in the revives already used: a fresh run gets the offer, a
// revived one goes to the results. The third and fourth differ only in score, which decides
// whether an ad may follow.
TEST(ReviewTrack, RunEndOffersTheReviveOrEndsWithAnAdWhenOneMayBeShown) {
    // 20 beats in the song: 20 landings give 3 stars (an ad may be shown), 2 give none.
    struct Case {
        bool debug;
        int replays;
        int score;
        bool revive;
        bool ad;
    } cases[] = {
        {false, 0, 20, true, false},
        {true, 0, 20, false, true}, // debug mode never offers a revive
        {false, 1, 20, false, true},
        {false, 1, 2, false, false},
    };
    for (const Case& c : cases) {
        Track t;
        GameController* gc = t.gc();
        ASSERT_TRUE(AdsManager::instance && Configuration::instance);
        ASSERT_FALSE(Configuration::isTutorialAdOn());
        Configuration::instance->isDebug = c.debug;
        t.sp()->fullTime = 10;
        t.sp()->jumpTime = 0.5f;
        gc->replayCount = c.replays;
        gc->score = c.score;
        gc->game = GameStatus::LIVE;
        // Minus one marks that no ad time has been taken in this case; a value of zero or more
        // afterwards shows that GameStop set it.
        AdsManager::instance->adsTime = -1;
        // Placing the start two seconds in the past makes GameStop add about 2.0 to the total play
        // time without stepping the game that long.
        gc->playTime = Time::realtimeSinceStartup - 2.0;
        const float played = Configuration::instance->playDuration;
        gc->GameStop();
        EXPECT_EQ(gc->game, GameStatus::DIE);
        EXPECT_EQ(UIController::ui->continueui->gameObject()->IsActiveSelf(), c.revive) << c.score << c.debug;
        EXPECT_EQ(UIController::ui->gameover->IsActiveSelf(), !c.revive) << c.score << c.debug;
        EXPECT_EQ(Configuration::isTutorialAdOn(), c.ad) << c.score << c.debug;
        EXPECT_EQ(AdsManager::instance->adsTime >= 0, c.ad) << c.score << c.debug;
        EXPECT_NEAR(Configuration::instance->playDuration - played, 2.0f, 0.05f);
        EXPECT_FALSE(t.ball()->gameObject()->IsActiveSelf()) << "the track hides the ball at the run end";
        // Debug mode is put back before the next case builds its scene, since it suppresses the
        // revive offer.
        Configuration::instance->isDebug = false;
    }
}

// Calls Hit with and without endless mode and reads the result before a frame passes, so the
// colours, flame and sink time are the values a landing sets, not ones already animated.
TEST(ReviewTrack, EndlessLandingUsesTheOtherBurstAStrongerFlameAndADarkerBurn) {
    // Theme 7 burns darker in both kinds of play; the others share one pair of values.
    for (int theme : {2, 7}) {
        Track t("OPEN", false, theme);
        Spawner* sp = t.sp();
        ASSERT_EQ(sp->themeId, theme);
        ASSERT_TRUE(sp->brustEffect && sp->burnedEffect);
        const bool t7 = theme == 7;
        struct Case {
            int endless;
            float burn;
            float flame;
        } cases[] = {
            {0, t7 ? 0.45f : 0.22f, 0.3f},
            {2, t7 ? 0.9f : 0.7f, 0.7f},
        };
        for (const Case& c : cases) {
            t.ball()->ph->endlessMode = c.endless;
            Block& b = sp->blockList[2];
            // Starting from white makes the result readable as 1 minus the burn: in theme 2, 0.78
            // for a normal landing and 0.3 for an endless one.
            b.SetColor(Color(1, 1, 1, 1));
            sp->Hit(b, 0);
            EXPECT_NEAR(b.GetColor().r, 1 - c.burn, 1e-4f) << c.endless;
            EXPECT_EQ(sp->burnedEffect->gameObject()->IsActiveSelf(), c.endless != 0);
            // The normal case runs first and leaves this burst showing, so the endless case also
            // proves that a landing switches the other burst off.
            EXPECT_EQ(sp->brustEffect->gameObject()->IsActiveSelf(), c.endless == 0);
            if (b.topFire) {
                EXPECT_TRUE(b.topFire->gameObject()->IsActiveSelf());
                EXPECT_FLOAT_EQ(b.topFire->color.a, c.flame);
            }
            // The z of the landing is kept because a background change uses it to tell tiles
            // already passed from those still ahead.
            EXPECT_EQ(sp->burnPosition, b.obj->transform.Position().z);
            EXPECT_EQ(b.pj->sinkTime, 1.0f);
        }
        t.ball()->ph->endlessMode = 0;
    }
}

TEST(ReviewTrack, ALandingDropsTheDecoysOfItsRowOnly) {
    {
        Track t("VIDEO", true);
        Spawner* sp = t.sp();
        ASSERT_GE(sp->cloneList.size(), 2u);
        Block& tile = sp->blockList[2];
        Vector3 at = tile.obj->transform.Position();
        // Two copies are placed by hand beside the track, one at the landed tile's z and one 5
        // units further on, so that the z alone separates them.
        Block& same = sp->cloneList[0];
        Block& ahead = sp->cloneList[1];
        same.obj->SetActive(true);
        same.obj->transform.SetPosition(Vector3(at.x + 7, at.y, at.z));
        ahead.obj->SetActive(true);
        ahead.obj->transform.SetPosition(Vector3(at.x + 7, at.y, at.z + 5));
        sp->Hit(tile, 0);
        t.hb->StepFor(0.15);
        EXPECT_TRUE(same.obj->IsActiveSelf()) << "the drop lasts 0.3 s";
        Vector3 moved = same.obj->transform.Position();
        // The direction of the drop depends on the theme, which is not forced here: down in theme
        // 0, back along the track in the others. The check is made halfway through the 0.3 s.
        if (sp->themeId == 0) {
            EXPECT_LT(moved.y, at.y - 4);
        } else {
            EXPECT_LT(moved.z, at.z - 3);
        }
        // This brings the total to 0.4 s, past the end of the drop, when the copy has been hidden.
        t.hb->StepFor(0.25);
        EXPECT_FALSE(same.obj->IsActiveSelf());
        EXPECT_TRUE(ahead.obj->IsActiveSelf()) << "a copy of another row stays";
        EXPECT_EQ(ahead.obj->transform.Position().z, at.z + 5);
    }
}

TEST(ReviewTrack, TilesFlyInOnlyDuringARunAndMovingTilesSwayAboutTheCentre) {
    Track t;
    GameController* gc = t.gc();
    Block& b = t.sp()->blockList[4];
    PlatformJoker* pj = b.pj;
    const Vector3 at = b.obj->transform.localPosition;
    pj->FlyEffect(); // no run: tiles appear in place
    EXPECT_EQ(pj->flyTime, 0.0f);
    EXPECT_EQ(b.obj->transform.localPosition.z, at.z);

    gc->game = GameStatus::P_DIE; // not DIE: the fly-in runs, without starting a run
    pj->FlyEffect();
    // The tile jumps 50 units ahead at once and then glides back. At five per second flyTime needs
    // 0.2 s from 1 to 0, so 0.1 s is about the middle and 0.3 s is past the end.
    EXPECT_EQ(b.obj->transform.localPosition.z, at.z + 50);
    t.hb->StepFor(0.1);
    EXPECT_GT(b.obj->transform.localPosition.z, at.z);
    t.hb->StepFor(0.2); // 1 -> 0 at five per second
    EXPECT_EQ(pj->flyTime, 0.0f);
    EXPECT_EQ(b.obj->transform.localPosition.z, at.z);

    // A moving tile sways about the track centre, whatever x it was placed at.
    pj->Moving(true, true, false);
    const float dist = RemoteVariables::Block_MaxDistance();
    EXPECT_EQ(pj->distance, dist);
    EXPECT_NEAR(b.obj->transform.localPosition.x, pj->curve_moving.Evaluate(pj->t) * dist, 1e-4f);
    // The extremes are gathered over 180 frames, three seconds at 60 a second. The sway must pass
    // half the distance on both sides, which a one-sided or stalled movement would fail, and must
    // stay within the full distance.
    float lo = 1e9f, hi = -1e9f;
    for (int i = 0; i < 180; ++i) {
        t.hb->Step();
        float x = b.obj->transform.localPosition.x;
        lo = std::min(lo, x);
        hi = std::max(hi, x);
    }
    EXPECT_LT(lo, -dist / 2) << "it reaches the left";
    EXPECT_GT(hi, dist / 2) << "and the right";
    EXPECT_LE(hi, dist + 1e-3f);
    EXPECT_GE(lo, -dist - 1e-3f);
    gc->game = GameStatus::DIE;
    pj->Moving(false, true, false);
}

TEST(ReviewTrack, BackgroundChangeRecoloursTilesAheadAndAPreparationStopsItsFade) {
    Track t;
    Spawner* sp = t.sp();
    const int n = static_cast<int>(sp->bgsIm.size());
    ASSERT_GE(n, 2);
    ASSERT_GE(static_cast<int>(sp->colors.size()), n);
    const int from = sp->currentBg;
    const int to = (from + 1) % n;
    // Tiles 0 and 1 are behind the last landing, the rest ahead.
    sp->burnPosition = sp->blockList[1].obj->transform.Position().z;
    const Color behind = sp->blockList[1].GetColor();
    sp->SwitchBackGround();
    EXPECT_TRUE(sp->onTransition);
    EXPECT_EQ(sp->currentBg, to);
    EXPECT_TRUE(sp->bgsIm[to]->gameObject()->IsActiveSelf());
    // The tiles reach their new colour within about a second, long before the images finish, so
    // this moment shows the first part complete and the second still going.
    t.hb->StepFor(1.05);
    for (const Block& b : sp->blockList) {
        Color c = b.GetColor();
        Color want = b.obj->transform.Position().z > sp->burnPosition ? sp->colors[to] : behind;
        EXPECT_NEAR(c.r, want.r, 1e-4f) << b.index;
        EXPECT_NEAR(c.g, want.g, 1e-4f) << b.index;
        EXPECT_NEAR(c.b, want.b, 1e-4f) << b.index;
    }
    EXPECT_TRUE(sp->onTransition) << "the images fade for 4 s";
    t.hb->StepFor(3.1);
    EXPECT_FALSE(sp->onTransition);
    EXPECT_FALSE(sp->bgsIm[from]->gameObject()->IsActiveSelf());

    // A preparation in the middle of a change stops it, fade included: the image it draws
    // stays fully shown even when it is the one that was fading out.
    bool hit = false;
    // gamePrepare draws the background itself, so the case wanted here, drawing the very image
    // that is fading out, is repeated until it comes up, at most 40 times.
    for (int attempt = 0; attempt < 40 && !hit; ++attempt) {
        const int fading = sp->currentBg;
        sp->SwitchBackGround();
        t.hb->StepFor(0.5);
        sp->gamePrepare();
        EXPECT_FALSE(sp->onTransition);
        hit = sp->currentBg == fading;
    }
    ASSERT_TRUE(hit) << "the draw never picked the image that was fading out";
    // A fade that had survived the preparation would have run to its end in these 4 s and hidden
    // the image or left it transparent.
    t.hb->StepFor(4.0);
    for (int i = 0; i < n; ++i) EXPECT_EQ(sp->bgsIm[i]->gameObject()->IsActiveSelf(), i == sp->currentBg) << i;
    EXPECT_FLOAT_EQ(sp->bgsIm[sp->currentBg]->color.a, 1.0f);
}

} // namespace
} // namespace pj::test
