// Every play theme builds and plays; what a landing does to the tiles (growth and shrink
// bounds, bursts); placement (sideways bands, tile 3, captions); the camera and collector.
#include <gtest/gtest.h>

#include "data/configuration.h"
#include "data/core_data.h"
#include "engine/engine.h"
#include "engine/physics/collider.h"
#include "engine/render/particle_system.h"
#include "engine/render/text3d.h"
#include "engine/time.h"
#include "engine/ui/graphic.h"
#include "gameplay/ball_controller.h"
#include "gameplay/ball_physical_controller.h"
#include "gameplay/colletor.h"
#include "gameplay/follow.h"
#include "gameplay/game_controller.h"
#include "gameplay/line_break.h"
#include "gameplay/spawner.h"
#include "gameplay/ui_controller.h"
#include "engine/render/mesh_renderer.h"
#include "tests/gameplay/game_fixture.h"

namespace pj::test {
namespace {

// Plays the game in each theme with the bot and, in the other tests, calls single steps of the
// track on a prepared scene. The spawner is the shared state: a test writes its counters or tile
// sizes, calls one method such as Hit, spawn or ChangeBlockSize, and reads the tiles back. The
// decoy tests store the new challenge before the scene exists, because the spawner builds its pool
// of copies as it is made.
bool SceneUp() { return GameController::controller && Spawner::Intance && BallController::instance && UIController::ui; }

TEST(Themes, EachThemeBuildsAndPlays) {
    for (int theme = 0; theme < 8; ++theme) {
        Game g("short");
        ASSERT_TRUE(g.hb->StepUntil([] { return Configuration::instance != nullptr; }, 1));
        // The choice has to be made now, after the configuration exists and before the spawner
        // reads it.
        Configuration::instance->forceTheme = theme;
        ASSERT_TRUE(g.hb->StepUntil(SceneUp, 10)) << theme;
        Spawner* sp = Spawner::Intance;
        EXPECT_EQ(sp->themeId, theme);
        // The ball's own mesh is hidden for the run; a character model must show it instead.
        std::vector<MeshRenderer*> meshes;
        BallController::instance->gameObject()->GetComponentsInChildren<MeshRenderer>(meshes);
        int shown = 0;
        for (MeshRenderer* m : meshes) shown += (m != BallController::instance->mr && m->IsVisible()) ? 1 : 0;
        EXPECT_GE(shown, 1) << "theme " << theme << ": nothing shows the ball";
        // Themes 6 and 7 keep six tiles in the pool, the others five. Code that derives an index
        // from the pool must use its real size.
        EXPECT_EQ(static_cast<int>(sp->blockList.size()), (theme == 6 || theme == 7) ? 6 : 5) << theme;
        if (theme == 7) {
            EXPECT_NE(sp->block->Find("Square/Obj/Color"), nullptr);
            EXPECT_EQ(sp->currentBg, 0);
        }
        g.bot->stopAfterLandings = 25;
        // With no revive allowed the first fall leads to the results panel, which is what the wait
        // below looks for.
        g.bot->revivesWithDiamonds = 0;
        ASSERT_TRUE(g.hb->StepUntil([] { return UIController::ui->gameover->IsActiveSelf(); }, 40)) << theme;
        EXPECT_GE(GameController::controller->score, 25) << theme;
        EXPECT_EQ(BallController::instance->ph->refusedJumps, 0) << theme;
    }
}

// A scene with no run started and no theme forced, so the tests built on it do not choose one.
struct Prepared : Game {
    Prepared() : Game("short", 1.0 / 60, true, true, "OPEN", false) {
        EXPECT_TRUE(hb->StepUntil(SceneUp, 10));
        hb->StepFrames(2);
    }
};

// A step that would reach or cross a bound is dropped whole, not cut to fit. With a step of 0.25,
// a width of 5.8 stays because 6.05 is too wide, while 5.7 grows to 5.95; 1.25 stays because it
// would land on 1 itself.
TEST(TrackLanding, GrowthAndShrinkStopAtTheBounds) {
    Prepared p;
    Spawner* sp = Spawner::Intance;
    struct Case {
        float width;
        int streak;
        float after;
    } cases[] = {
        {5.8f, 5, 5.8f}, // 6.05 is not below 6
        {5.75f, 5, 5.75f}, // nor is 6 itself
        {5.7f, 5, 5.95f},   {1.2f, -5, 1.2f}, // 0.95 is not above 1
        {1.25f, -5, 1.25f}, // nor is 1 itself
        {1.5f, -5, 1.25f},  {3.0f, 0, 3.0f},
    };
    for (const Case& c : cases) {
        for (Block& b : sp->blockList) b.sq->transform.localScale = Vector3(c.width, 0.2f, 0.4f * c.width);
        sp->ChangeBlockSize(c.streak);
        p.hb->StepFor(0.4);
        // A change is Block_DeltaSize spread over frames of about 0.2 s, up to one frame's step more.
        float w = sp->blockList[0].sq->transform.localScale.x;
        float step = RemoteVariables::Block_DeltaSize() * (1.0f / 60) / 0.2f;
        // Measures the overshoot in the direction of the change, so growth and shrinking share one
        // check. Shrinking from 1.5 to a width of 1.24 instead of 1.25 gives +0.01. One frame's
        // step is 0.25 / 60 / 0.2, about 0.021.
        float extra = (w - c.after) * (c.after >= c.width ? 1.0f : -1.0f);
        EXPECT_GE(extra, -1e-3f) << c.width << " " << c.streak;
        EXPECT_LE(extra, c.after == c.width ? 1e-3f : step + 1e-3f) << c.width << " " << c.streak;
        EXPECT_NEAR(sp->blockList[0].sq->transform.localScale.z / sp->blockList[0].sq->transform.localScale.x, 0.4f, 1e-3f);
    }
}

// Bursts begin at a streak of three. The particle count is the streak less two, and the size goes
// up by 0.5 from 3 to 4 landings but stands at 4.0 at six, below the 4.5 that steady growth would
// give.
TEST(TrackLanding, PerfectStreakBurstsGrowWithTheStreak) {
    Prepared p;
    Spawner* sp = Spawner::Intance;
    struct Case {
        int streak;
        bool burst;
        int particles;
        float mult;
    } cases[] = {{0, false, 0, 0},   {1, false, 0, 0},   {2, false, 0, 0},
                 {3, true, 1, 3.0f}, {4, true, 2, 3.5f}, {6, true, 4, 4.0f}};
    for (const Case& c : cases) {
        Block& b = sp->blockList[1];
        // A burst started by the previous case would still be active, so it is switched off to
        // make the check speak for this landing alone.
        b.ps->gameObject()->SetActive(false);
        sp->Hit(b, c.streak);
        EXPECT_EQ(b.ps->gameObject()->IsActiveSelf(), c.burst) << c.streak;
        if (c.burst) {
            EXPECT_EQ(b.ps->main.maxParticles, c.particles);
            EXPECT_FLOAT_EQ(b.ps->sizeOverLifetime.sizeMultiplier, c.mult);
        }
    }
}

// One spawn count is sampled in each of the four bands, and 500 shows that the last band has no
// upper end. The spread shows at two entries of the position table: 1 holds the near value and 13
// the far one.
TEST(TrackPlacement, BandsPickTheirSpreadAndTileThreeGoesFar) {
    Prepared p;
    Spawner* sp = Spawner::Intance;
    struct Case {
        int spawnCount;
        FloatPair pair;
    } cases[] = {{0, RemoteVariables::Distance_MinMax1()},
                 {20, RemoteVariables::Distance_MinMax2()},
                 {40, RemoteVariables::Distance_MinMax3()},
                 {60, RemoteVariables::Distance_MinMax4()},
                 {500, RemoteVariables::Distance_MinMax4()}};
    for (const Case& c : cases) {
        sp->spawnCount = c.spawnCount;
        Spawner::MapPositions m = sp->GetMapPositions();
        ASSERT_EQ(m.count, 14);
        EXPECT_EQ(m.v[1], c.pair[0]) << c.spawnCount;
        EXPECT_EQ(m.v[13], c.pair[1]) << c.spawnCount;
    }
    // After preparation: tiles 0-2 centred, tile 3 at the far spread (or mirrored to -far).
    sp->gamePrepare();
    float far = RemoteVariables::Distance_MinMax1()[1];
    for (const Block& b : sp->blockList) {
        float x = b.obj->transform.Position().x;
        // Tiles with a nodeID of -1 are left out of the check of tile 3, since the far placement
        // is expected of the others.
        bool lead = sp->noteDatas[b.index].nodeID == -1;
        if (b.index < 3) {
            EXPECT_EQ(x, 0.0f) << b.index;
        } else if (b.index == 3 && !lead) {
            EXPECT_EQ(std::fabs(x), far);
        }
    }
}

// Song tiles have indexes 0 to N - 1, so a spawn from a count of N - 1 places index N, where both
// captions fall due. The endless caption wins and the best score is moved on by one, which gives
// the next tile the other caption.
TEST(TrackPlacement, HighscoreCaptionMovesOffTheEndlessTile) {
    Prepared p;
    Spawner* sp = Spawner::Intance;
    const int N = static_cast<int>(sp->noteDatas.size());
    sp->bestScore = N;
    // Both flags are cleared so that the spawn below counts as the entry into endless mode.
    sp->endlessMode = false;
    sp->showedEndlessModeText = false;
    sp->spawnCount = N - 1;
    Block& a = sp->blockList[1];
    sp->spawn(a); // index N: endless starts here, and it is also the best score's tile
    ASSERT_TRUE(a.text->gameObject()->IsActiveSelf());
    EXPECT_EQ(a.text->text->text, "ENDLESS MODE");
    EXPECT_EQ(sp->bestScore, N + 1);
    Block& b = sp->blockList[2];
    sp->spawn(b);
    EXPECT_EQ(b.text->text->text, "NEW HIGHSCORE");
    EXPECT_EQ(b.obj->transform.Position().x, 0.0f) << "a captioned tile stands on the centre";
}

TEST(PlayField, CollectorRecyclesOnlyWhileLiveAndCameraStep) {
    Prepared p;
    Spawner* sp = Spawner::Intance;
    Block& b = sp->blockList[0];
    Vector3 before = b.obj->transform.Position();
    Collider* sq = b.sq->GetComponent<Collider>();
    Colletor* col = Engine::FindObjectOfType<Colletor>();
    ASSERT_TRUE(col && sq);
    col->OnTriggerExit(*sq); // not LIVE: nothing happens
    EXPECT_EQ(b.obj->transform.Position().z, before.z);
    GameController::controller->game = GameStatus::LIVE;
    int count = sp->spawnCount;
    // The same call now sends the tile to the front of the track: the spawn count goes up by one
    // and its z increases.
    col->OnTriggerExit(*sq);
    EXPECT_EQ(sp->spawnCount, count + 1);
    EXPECT_GT(b.obj->transform.Position().z, before.z);

    // Tempo 120 and a 10-unit gap along the track: the rig moves 0.48 units in one frame.
    Follow* f = sp->followCamera;
    sp->bmp = 120;
    Vector3 rig = f->transform().Position();
    Vector3 aim = f->aim->transform.Position();
    // The aim is given the rig's own x, which leaves just the gap along the track. The rig closes
    // 4.8 % of it in one call, 0.48 of 10.
    f->aim->transform.SetPosition(Vector3(rig.x, aim.y, rig.z + 10));
    f->LateUpdate();
    EXPECT_NEAR(f->transform().Position().z - rig.z, 0.48f, 1e-4f);
    GameController::controller->game = GameStatus::DIE;
}

} // namespace
} // namespace pj::test

namespace pj::test {
namespace {

TEST(DecoyRows, GridRowsGetCopiesThatDropOrShatter) {
    Game g("short", 1.0 / 60, true, true, "VIDEO");
    StoreNewChallenge();
    ASSERT_TRUE(g.hb->StepUntil(SceneUp, 10));
    Spawner* sp = Spawner::Intance;
    ASSERT_TRUE(sp->isNewChallenge);
    // Two copies for each tile of the pool and two more: 12 for a pool of five, 14 for six.
    ASSERT_EQ(static_cast<int>(sp->cloneList.size()), 2 * sp->blockTotal + 2);
    EXPECT_EQ(sp->cloneList[0].sq->tag, "BlockClone");
    EXPECT_EQ(sp->cloneList[0].sq->Find("PS"), nullptr) << "copies lose their effects";
    g.bot->stopAfterLandings = 34;
    g.bot->revivesWithDiamonds = 0;
    int maxCopies = 0;
    bool grid2 = false;
    ASSERT_TRUE(g.hb->StepUntil(
        [&] {
            int shown = 0;
            for (const Block& c : sp->cloneList) shown += c.obj->IsActiveSelf();
            maxCopies = std::max(maxCopies, shown);
            grid2 = grid2 || sp->gamePlay == GAME_PLAY::GRID2;
            return UIController::ui->gameover->IsActiveSelf();
        },
        60));
    EXPECT_TRUE(grid2) << "band 1 lays out two-lane rows";
    EXPECT_GT(maxCopies, 0);
    EXPECT_GE(GameController::controller->score, 34) << "decoys beside the tiles did not stop the bot";
    EXPECT_EQ(BallController::instance->ph->refusedJumps, 0);
}

TEST(DecoyRows, LandingOnACopyShattersIt) {
    Game g("short", 1.0 / 60, true, true, "VIDEO", false);
    StoreNewChallenge();
    ASSERT_TRUE(g.hb->StepUntil(SceneUp, 10));
    g.hb->StepFrames(2);
    Spawner* sp = Spawner::Intance;
    // A pooled copy is shown by hand and touched directly. The touch must hide it at once and play
    // a sound without counting as a landing, so the score read beforehand has to stay.
    Block& copy = sp->cloneList[0];
    copy.obj->SetActive(true);
    GameController::controller->game = GameStatus::LIVE;
    int score = GameController::controller->score;
    BallController::instance->OnTriggerEnter(*copy.sq->GetComponent<Collider>());
    EXPECT_FALSE(copy.obj->IsActiveSelf());
    EXPECT_EQ(GameController::controller->score, score) << "a copy is no landing";
    EXPECT_EQ(MobileServices::instance().PlayedSounds().back(), "diamond");
    GameController::controller->game = GameStatus::DIE;
}

} // namespace
} // namespace pj::test
