// Placement rules of the track at their edges: every sideways candidate of a band's pair and
// the grid lanes around the widest tile, the diamond's rate beyond the first pool and its stay
// on its tile, a caption tile taking the tile width back when it is placed again, and a
// preparation (a replay) putting tile 0, the ball, the camera rig and the ground back.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "data/configuration.h"
#include "engine/render/animator.h"
#include "engine/render/text3d.h"
#include "gameplay/ball_controller.h"
#include "gameplay/ball_physical_controller.h"
#include "gameplay/follow.h"
#include "gameplay/game_controller.h"
#include "gameplay/line_break.h"
#include "gameplay/platform_joker.h"
#include "tuning/remote_variables.h"
#include "gameplay/spawner.h"
#include "gameplay/ui_controller.h"
#include "tuning/remote_config.h"
#include "tests/gameplay/game_fixture.h"

namespace pj::test {
namespace {

bool SceneUp() { return GameController::controller && Spawner::Intance && BallController::instance && UIController::ui; }

// The play scene up and prepared in theme 0 (captions widen the tile there), no bot.
struct Track : Game {
    Track() : Game("short", 1.0 / 60, true, true, "OPEN", false) {
        EXPECT_TRUE(hb->StepUntil([] { return Configuration::instance != nullptr; }, 1));
        Configuration::instance->forceTheme = 0;
        EXPECT_TRUE(hb->StepUntil(SceneUp, 10));
        hb->StepFrames(2);
    }
    Spawner& sp() { return *Spawner::Intance; }
};

TEST(TrackPlacement, SidewaysCandidatesRunFromTheBandsPairToItsFarEndAndLanesClearTheWidestTile) {
    Track t;
    Spawner& sp = t.sp();
    struct Case {
        const char* pair;
        GAME_PLAY layout;
        std::vector<float> want;
    } cases[] = {
        // Single rows: the centre, the near end, four steps of a fifth, then the far end eight times.
        {"1:4", GAME_PLAY::NORMAL, {0, 1, 1.6f, 2.2f, 2.8f, 3.4f, 4, 4, 4, 4, 4, 4, 4, 4}},
        {"2:2", GAME_PLAY::NORMAL, {0, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2}},
        // Grid rows (Block_MaxSize 6): outer lanes at the far end, but never within the widest tile.
        {"1:4", GAME_PLAY::GRID2, {-6.1f, 0, 6.1f}},
        {"1:6", GAME_PLAY::GRID3, {-6.1f, 0, 6.1f}},
        {"1:7", GAME_PLAY::GRID2, {-7, 0, 7}},
    };
    for (const Case& c : cases) {
        RemoteConfig::instance().SetValues({{"Distance_MinMax1", c.pair}, {"Block_MaxSize", "6"}});
        ASSERT_FLOAT_EQ(RemoteVariables::Block_MaxSize(), 6.0f);
        sp.gamePlay = c.layout;
        sp.spawnCount = 0; // band 0: Distance_MinMax1
        const Spawner::MapPositions m = sp.GetMapPositions();
        ASSERT_EQ(m.count, static_cast<int>(c.want.size())) << c.pair;
        for (int i = 0; i < m.count; ++i) EXPECT_NEAR(m.v[i], c.want[i], 1e-5f) << c.pair << " candidate " << i;
    }
    sp.gamePlay = GAME_PLAY::NORMAL;
}

TEST(TrackDiamond, PlacedBeyondTheFirstPoolAtItsRateAndLeftOnItsTileUntilTaken) {
    Track t;
    Spawner& sp = t.sp();
    ASSERT_NE(sp.diamond, nullptr);
    BallPhysicalController* ph = BallController::instance->ph;
    sp.bestScore = -1; // no highscore caption
    sp.showedEndlessModeText = true; // nor the endless one: captioned tiles take no diamond
    // One draw in n = int(time scale x DiamondsRate) is a hit: 1 in 10 by default, never at
    // rate 1 unless the song has sped up to twice its speed (1 in 2).
    struct Case {
        const char* rate;
        float timeScale;
        int low, high;
    } cases[] = {{"10", 1.0f, 20, 65}, {"1", 1.0f, 0, 0}, {"1", 2.0f, 160, 240}};
    const int tries = 400;
    Block* last = nullptr;
    for (const Case& c : cases) {
        RemoteConfig::instance().SetValues({{"DiamondsRate", c.rate}});
        ph->timeScale = c.timeScale;
        int placed = 0;
        for (int i = 0; i < tries; ++i) {
            sp.diamond->SetActive(false);
            Block& b = sp.blockList[i % sp.blockList.size()];
            sp.spawnCount = sp.blockTotal + 1 + i; // places tile blockTotal + 2 + i
            sp.spawn(b);
            if (sp.diamond->IsActiveSelf()) {
                ++placed;
                EXPECT_EQ(sp.diamond->transform.Parent(), &b.obj->transform) << "on the tile just placed";
                last = &b;
            }
        }
        EXPECT_GE(placed, c.low) << "rate " << c.rate << " at time scale " << c.timeScale;
        EXPECT_LE(placed, c.high) << "rate " << c.rate << " at time scale " << c.timeScale;
    }
    ASSERT_NE(last, nullptr);
    // Shown on a tile, it stays there while other tiles are placed beyond the pool ...
    sp.diamond->transform.SetParent(&last->obj->transform, false);
    sp.diamond->SetActive(true);
    Block& other = &sp.blockList[0] == last ? sp.blockList[1] : sp.blockList[0];
    for (int i = 0; i < 20; ++i) {
        sp.spawnCount = sp.blockTotal + 1000 + i;
        sp.spawn(other);
        ASSERT_TRUE(sp.diamond->IsActiveSelf()) << "placement " << i << " took the diamond away";
        EXPECT_EQ(sp.diamond->transform.Parent(), &last->obj->transform);
    }
    // ... and a tile of the first pool (a preparation's layout) hides it.
    sp.spawnCount = 0;
    sp.spawn(sp.blockList[1]);
    EXPECT_FALSE(sp.diamond->IsActiveSelf());
    ph->timeScale = 1;
}

TEST(TrackCaptions, ACaptionTilePlacedAgainTakesTheTileWidthBack) {
    // The width comes from the first of list tiles 0-2 that is not itself a caption tile.
    for (int k : {0, 3}) {
        Track t;
        Spawner& sp = t.sp();
        const Vector3 grown(3, sp.blockScale.y, 1.2f); // as after a few growths
        for (Block& b : sp.blockList) b.sq->transform.localScale = grown;
        sp.showedEndlessModeText = true;
        Block& b = sp.blockList[k];
        const int s = sp.blockTotal + 5;
        sp.bestScore = s;
        sp.spawnCount = s - 1;
        sp.spawn(b);
        ASSERT_TRUE(b.text->gameObject()->IsActiveSelf()) << k;
        ASSERT_EQ(b.text->text->text, "NEW HIGHSCORE");
        ASSERT_NEAR(b.sq->transform.localScale.x, sp.scaleTextSize.x, 1e-4f) << "a caption tile spans the track";
        EXPECT_FALSE(b.anim->gameObject()->IsActiveSelf()) << "a caption tile does not flash";

        sp.spawn(b); // the next index: no caption now
        EXPECT_FALSE(b.text->gameObject()->IsActiveSelf()) << k;
        EXPECT_NEAR(b.sq->transform.localScale.x, grown.x, 1e-4f) << "list tile " << k;
        EXPECT_NEAR(b.sq->transform.localScale.z, grown.z, 1e-4f) << "list tile " << k;
        EXPECT_TRUE(b.anim->gameObject()->IsActiveSelf()) << k;
    }
}

TEST(TrackPreparation, AReplayPutsTileZeroTheBallTheRigAndTheGroundWhereARunStarts) {
    Track t;
    Spawner& sp = t.sp();
    GameController* gc = GameController::controller;
    Block& first = sp.blockList[0];
    // What a run may leave behind: tile 0 swaying and lowered mid-sag, the ball, rig and ground
    // somewhere down the track.
    first.pj->isMoving = true;
    first.obj->transform.SetPosition(Vector3(3, sp.blockPosition.y - 0.4f, 60));
    Transform& ball = BallController::instance->transform();
    ball.SetPosition(Vector3(2, -3, 70));
    Transform& rig = sp.followCamera->transform();
    const float rigY = rig.Position().y;
    rig.SetPosition(Vector3(1.5f, rigY, 64));
    for (GameObject* g : sp.groundParts) g->transform.localPosition = Vector3(0, g->transform.localPosition.y, 300);

    gc->GamePrepare();
    const Vector3 tile0 = first.obj->transform.Position();
    EXPECT_EQ(first.index, 0);
    EXPECT_FALSE(first.pj->isMoving);
    EXPECT_EQ(tile0.x, 0.0f);
    EXPECT_NEAR(tile0.y, sp.blockPosition.y, 1e-5f) << "tile 0 stands at the template's height again";
    EXPECT_NEAR(tile0.z, RemoteVariables::BallSpeed() * (sp.noteDatas[0].timeAppear - sp.delayTime), 1e-4f);
    const Vector3 b = ball.Position();
    EXPECT_EQ(b.x, 0.0f);
    EXPECT_NEAR(b.y, gc->ballPosition.y, 1e-5f);
    EXPECT_NEAR(b.z, tile0.z, 1e-5f);
    const Vector3 r = rig.Position();
    EXPECT_EQ(r.x, 0.0f);
    EXPECT_EQ(r.y, rigY) << "the rig keeps its own height";
    EXPECT_NEAR(r.z, b.z - 7, 1e-4f) << "the rig starts 7 units behind the ball";
    for (size_t i = 0; i < sp.groundParts.size(); ++i)
        EXPECT_NEAR(sp.groundParts[i]->transform.localPosition.z, r.z + 5 + Spawner::groundPathLength * static_cast<float>(i),
                    1e-4f)
            << "ground segment " << i;
}

} // namespace
} // namespace pj::test
