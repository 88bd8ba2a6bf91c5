// What moves on the track, frame by frame: no tile sags before it is landed on and a landed
// one dips and comes back; a moving tile sways back the way it came, never jumping; a perfect
// landing restarts every shown flash and no hidden one; and an endless lap whose first landing
// comes before the song's start holds the song at its beginning until the lap reaches it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "audio/superpowered_sdk.h"
#include "engine/render/animator.h"
#include "engine/time.h"
#include "gameplay/ball_controller.h"
#include "gameplay/ball_physical_controller.h"
#include "gameplay/game_controller.h"
#include "gameplay/platform_joker.h"
#include "tuning/remote_variables.h"
#include "gameplay/spawner.h"
#include "gameplay/ui_controller.h"
#include "tuning/remote_config.h"
#include "tests/gameplay/game_fixture.h"

namespace pj::test {
namespace {

bool SceneUp() { return GameController::controller && Spawner::Intance && BallController::instance && UIController::ui; }

struct Track : Game {
    explicit Track(const std::string& song = "short") : Game(song, 1.0 / 60, true, true, "OPEN", false) {
        EXPECT_TRUE(hb->StepUntil(SceneUp, 10));
        hb->StepFrames(2); // prepared: the first frame of the scene lays the track out
    }
    ~Track() {
        if (GameController::controller) GameController::controller->game = GameStatus::DIE;
    }
    Spawner& sp() { return *Spawner::Intance; }
};

TEST(TileMotion, NoTileSagsBeforeItIsLandedOnAndALandedOneDipsAndComesBack) {
    Track t;
    Spawner& sp = t.sp();
    const float y0 = sp.blockPosition.y;
    // From the scene's first frames on, every tile stands at the template's height.
    for (int f = 0; f < 12; ++f) {
        for (const Block& b : sp.blockList) ASSERT_EQ(b.obj->transform.Position().y, y0) << "tile " << b.index << ", frame " << f;
        t.hb->Step();
    }
    Block& landed = sp.blockList[2];
    sp.Hit(landed, 0);
    float lowest = y0;
    for (int f = 0; f < 15; ++f) { // the sag runs 1 -> 0 at seven per second
        t.hb->Step();
        lowest = std::min(lowest, landed.obj->transform.Position().y);
        for (const Block& b : sp.blockList) {
            if (&b == &landed) continue;
            ASSERT_EQ(b.obj->transform.Position().y, y0) << "tile " << b.index << " was not landed on";
        }
    }
    // The scene's sag curve reaches -1 halfway: the tile goes most of Block_Sag down.
    EXPECT_LT(lowest, y0 - 0.5f * RemoteVariables::Block_Sag());
    EXPECT_NEAR(landed.obj->transform.Position().y, y0, 1e-4f) << "and comes back up";
}

TEST(TileMotion, AMovingTileSwaysBackTheWayItCameWithoutAJump) {
    Track t;
    Block& b = t.sp().blockList[4];
    PlatformJoker* pj = b.pj;
    pj->Moving(true, true, false);
    pj->t = 0.95f; // close to the far end, so the first turn comes at once
    t.hb->Step(); // the tile takes that phase's place
    const float width = 2 * pj->distance;
    float prev = b.obj->transform.localPosition.x;
    int turns = 0;
    float lastStep = 0;
    for (int f = 0; f < 180; ++f) { // three seconds: several half-cycles of Block_MovingTime
        t.hb->Step();
        const float x = b.obj->transform.localPosition.x;
        ASSERT_LE(std::fabs(x - prev), 0.1f * width) << "frame " << f << ": the tile jumped from " << prev << " to " << x;
        const float step = x - prev;
        if (step != 0 && lastStep != 0 && (step > 0) != (lastStep > 0)) ++turns;
        if (step != 0) lastStep = step;
        prev = x;
    }
    EXPECT_GE(turns, 3) << "the tile turns at both ends";
    pj->Moving(false, true, false);
}

TEST(PerfectFlash, APerfectLandingRestartsEveryShownFlashAndNoHiddenOne) {
    Track t;
    Spawner& sp = t.sp();
    ASSERT_GE(sp.blockList.size(), 4u);
    Block& hidden = sp.blockList[2]; // as a caption tile: its flash is hidden
    struct Case {
        int streak;
        bool flashes;
    } cases[] = {{0, false}, {-2, false}, {1, true}, {4, true}};
    for (const Case& c : cases) {
        for (Block& b : sp.blockList) {
            b.anim->gameObject()->SetActive(true);
            b.anim->Play("Idle");
        }
        hidden.anim->gameObject()->SetActive(false);
        sp.blockList[3].anim->Play("FadeInOut", -1, 0.5f); // one flash still under way
        sp.Hit(sp.blockList[1], c.streak);
        for (const Block& b : sp.blockList) {
            const std::string at = "streak " + std::to_string(c.streak) + ", tile " + std::to_string(b.index);
            if (&b == &hidden) {
                EXPECT_TRUE(b.anim->IsInState("Idle")) << at;
            } else if (c.flashes) {
                EXPECT_TRUE(b.anim->IsInState("FadeInOut")) << at;
                EXPECT_EQ(b.anim->normalizedTime(), 0.0f) << at << ": from its beginning";
            } else if (&b != &sp.blockList[3]) {
                EXPECT_TRUE(b.anim->IsInState("Idle")) << at;
            } else {
                EXPECT_EQ(b.anim->normalizedTime(), 0.5f) << at << ": left alone";
            }
        }
    }
}

TEST(EndlessMusic, ALapWhoseFirstLandingComesBeforeTheSongsStartHoldsTheSongAtItsBeginning) {
    // The offbeat song's first gap is not a whole beat; with a negative latency setting the
    // lap's restart point falls before the song's start.
    Track t("offbeat");
    RemoteConfig::instance().SetValues({{"FixLatency_Superpowered", "-0.3"}});
    t.hb->Tap(360, 500);
    t.hb->StepFor(0.5);
    ASSERT_EQ(GameController::controller->game, GameStatus::LIVE);
    SuperpoweredSDK* music = SuperpoweredSDK::instance;
    ASSERT_TRUE(music->IsPlaying());
    Spawner& sp = t.sp();
    const float early = -(sp.delayTime + RemoteVariables::FixLatency() - sp.firstJumpTime);
    ASSERT_GT(early, 0.1f) << "the restart point must fall before the song's start";
    ASSERT_FLOAT_EQ(BallController::instance->ph->timeScale, 1.0f);

    sp.RestartForEndless();
    const double restart = Time::timeAsDouble;
    EXPECT_FALSE(music->IsPlaying()) << "held, not playing on from where it was";
    EXPECT_EQ(music->GetPosition(), 0.0f);
    t.hb->StepFor(early - 0.05);
    EXPECT_FALSE(music->IsPlaying());
    EXPECT_EQ(music->GetPosition(), 0.0f);
    t.hb->StepFor(0.1);
    EXPECT_TRUE(music->IsPlaying()) << "the lap has reached the song's start";
    EXPECT_NEAR(music->GetPosition(), Time::timeAsDouble - restart - early, 0.02);
}

} // namespace
} // namespace pj::test
