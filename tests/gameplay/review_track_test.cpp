// The track and the run controller against their rules: the tempo endless mark, first gaps too
// short to fill a song, steering, the revive broadcast and layout, endless landings, the drop
// of a row's decoys, tile fly-in and sway, and the background change with its cross-fade.
#include <gtest/gtest.h>

#include <cmath>

#include "data/configuration.h"
#include "data/core_data.h"
#include "engine/prefs.h"
#include "engine/log.h"
#include "engine/platform/input.h"
#include "engine/render/particle_system.h"
#include "engine/render/mesh_renderer.h"
#include "engine/time.h"
#include "engine/ui/graphic.h"
#include "gameplay/ball_controller.h"
#include "gameplay/ball_physical_controller.h"
#include "gameplay/game_controller.h"
#include "gameplay/platform_joker.h"
#include "gameplay/spawner.h"
#include "gameplay/continue_ui.h"
#include "gameplay/ui_controller.h"
#include "services/ads_manager.h"
#include "tests/gameplay/game_fixture.h"

namespace pj::test {
namespace {

bool SceneUp() { return GameController::controller && Spawner::Intance && BallController::instance && UIController::ui; }

// The play scene up and prepared, no bot.
struct Track : Game {
    explicit Track(const std::string& type = "OPEN", bool decoys = false, int theme = -1)
        : Game("short", 1.0 / 60, true, true, type, false) {
        if (decoys) StoreNewChallenge();
        if (theme >= 0) {
            EXPECT_TRUE(hb->StepUntil([] { return Configuration::instance != nullptr; }, 1));
            Configuration::instance->forceTheme = theme;
        }
        EXPECT_TRUE(hb->StepUntil(SceneUp, 10));
        hb->StepFrames(2);
    }
    Spawner* sp() { return Spawner::Intance; }
    GameController* gc() { return GameController::controller; }
    BallController* ball() { return BallController::instance; }
};

std::vector<NoteData> Notes(std::initializer_list<float> times) {
    std::vector<NoteData> v;
    for (float t : times) {
        NoteData n;
        n.timeAppear = t;
        n.nodeID = 60;
        v.push_back(n);
    }
    return v;
}

TEST(ReviewTrack, TempoEndlessMarkIsTheIntegerPartOfTheMusicLessThePoolLead) {
    struct Case { float length; float jump; int total; int mark; } cases[] = {
        {30.0f, 0.5f, 5, 28},  // lead 1.5 s
        {29.9f, 0.5f, 6, 27},  // lead 2 s
        {1.2f, 0.5f, 5, 0},    // -0.3 s: the integer part is 0, not -1
        {0.5f, 0.5f, 5, -1},
    };
    for (const Case& c : cases) EXPECT_EQ(Spawner::EndlessMark(c.length, c.jump, c.total), c.mark) << c.length;
}

TEST(ReviewTrack, AFirstGapTooShortToFillTheSongPlaysByTempo) {
    // Notes stacked just after 0 escape the thinning; a gap of a tenth of a microsecond can no
    // longer move the float time on, so filling the end with it would never stop.
    LogCapture cap;
    for (auto notes : {Notes({0.0f, 1e-7f, 5.0f}), Notes({0.0f, 1e-5f})}) {
        float fj = 1, delay = 0;
        Spawner::PrepareNotes(notes, 0.5f, 120.0f, 1.0f, fj, delay);
        EXPECT_TRUE(notes.empty());
        EXPECT_FLOAT_EQ(fj, 0.0f);
        EXPECT_FLOAT_EQ(delay, 0.5f); // startTime - one beat
    }
    EXPECT_TRUE(cap.Contains("Pondjump Spawner.Awake ex:"));
    // A short but workable first gap still follows the plain rule: filled to the end.
    auto notes = Notes({0.0f, 0.002f});
    float fj = 0, delay = 0;
    Spawner::PrepareNotes(notes, 0.5f, 60.0f, 1.0f, fj, delay);
    EXPECT_FLOAT_EQ(fj, 0.002f);
    EXPECT_GT(notes.size(), 29000u);
    EXPECT_LE(notes.back().timeAppear, 60.0f);
}

TEST(ReviewTrack, SteeringStepsAShareOfTheGapAndADragMovesTheTargetByFingerSpeed) {
    Track t;
    GameController* gc = t.gc();
    Transform* ball = t.ball()->cTransform;
    ASSERT_FLOAT_EQ(t.sp()->bmp, 120.0f);
    ASSERT_FLOAT_EQ(t.ball()->ph->timeScale, 1.0f);
    // Defaults (sensitivity 3) at tempo 120: 40 % of the remaining distance in one frame.
    Vector3 p = ball->Position();
    ball->SetPosition(Vector3(1, p.y, p.z));
    gc->destination = 3;
    gc->GameInput();
    EXPECT_NEAR(ball->Position().x, 1.8f, 1e-4f);
    Time::timeScale = 0; // paused: not steered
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
    float centre = gc->centerX = ball->Position().x;
    gc->pos = Vector2(200, 600); // the idle frame step reads the pointer anew; keep the press
    gc->GameInput();
    EXPECT_NEAR(gc->destination, centre + RemoteVariables::FingerSpeed() / 10, 1e-3f);
    t.hb->Release();
    t.hb->Step();
}

struct Counter : GameSubscriber {
    int started = 0, continued = 0, over = 0, on = 0, off = 0;
    void gameStart() override { ++started; }
    void gameContinue() override { ++continued; }
    void gameOver() override { ++over; }
    void onGame() override { ++on; }
    void offGame() override { ++off; }
};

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
    EXPECT_EQ(sp->spawnCount, 6 + sp->blockTotal - 1);
    for (const Block& b : sp->blockList) {
        EXPECT_TRUE(b.obj->IsActiveSelf());
        EXPECT_EQ(b.obj->transform.localPosition.x, 0.0f) << b.index;
        EXPECT_FALSE(b.pj->isMoving);
    }
    for (const Block& b : sp->cloneList) EXPECT_FALSE(b.obj->IsActiveSelf());
    EXPECT_NEAR(t.ball()->cTransform->Position().z, sp->blockList[0].obj->transform.Position().z, 1e-4f);
    EXPECT_TRUE(UIController::ui->gameui->IsActiveSelf());
    std::erase(gc->gameSubcribers, &c);
}

TEST(ReviewTrack, RunEndOffersTheReviveOrEndsWithAnAdWhenOneMayBeShown) {
    // 20 beats in the song: 20 landings give 3 stars (an ad may be shown), 2 give none.
    struct Case { bool debug; int replays; int score; bool revive; bool ad; } cases[] = {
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
        AdsManager::instance->adsTime = -1;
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
        Configuration::instance->isDebug = false;
    }
}

TEST(ReviewTrack, EndlessLandingUsesTheOtherBurstAStrongerFlameAndADarkerBurn) {
  // Theme 7 burns darker in both kinds of play; the others share one pair of values.
  for (int theme : {2, 7}) {
    Track t("OPEN", false, theme);
    Spawner* sp = t.sp();
    ASSERT_EQ(sp->themeId, theme);
    ASSERT_TRUE(sp->brustEffect && sp->burnedEffect);
    const bool t7 = theme == 7;
    struct Case { int endless; float burn; float flame; } cases[] = {
        {0, t7 ? 0.45f : 0.22f, 0.3f},
        {2, t7 ? 0.9f : 0.7f, 0.7f},
    };
    for (const Case& c : cases) {
        t.ball()->ph->endlessMode = c.endless;
        Block& b = sp->blockList[2];
        b.SetColor(Color(1, 1, 1, 1));
        sp->Hit(b, 0);
        EXPECT_NEAR(b.GetColor().r, 1 - c.burn, 1e-4f) << c.endless;
        EXPECT_EQ(sp->burnedEffect->gameObject()->IsActiveSelf(), c.endless != 0);
        EXPECT_EQ(sp->brustEffect->gameObject()->IsActiveSelf(), c.endless == 0);
        if (b.topFire) {
            EXPECT_TRUE(b.topFire->gameObject()->IsActiveSelf());
            EXPECT_FLOAT_EQ(b.topFire->color.a, c.flame);
        }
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
        if (sp->themeId == 0) {
            EXPECT_LT(moved.y, at.y - 4);
        } else {
            EXPECT_LT(moved.z, at.z - 3);
        }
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
    for (int attempt = 0; attempt < 40 && !hit; ++attempt) {
        const int fading = sp->currentBg;
        sp->SwitchBackGround();
        t.hb->StepFor(0.5);
        sp->gamePrepare();
        EXPECT_FALSE(sp->onTransition);
        hit = sp->currentBg == fading;
    }
    ASSERT_TRUE(hit) << "the draw never picked the image that was fading out";
    t.hb->StepFor(4.0);
    for (int i = 0; i < n; ++i) EXPECT_EQ(sp->bgsIm[i]->gameObject()->IsActiveSelf(), i == sp->currentBg) << i;
    EXPECT_FLOAT_EQ(sp->bgsIm[sp->currentBg]->color.a, 1.0f);
}

} // namespace
} // namespace pj::test
