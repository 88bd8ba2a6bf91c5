// Rules of the run at their boundaries: the landing that starts the speed-up ramp and the
// latency setting in the music clock, the background change every interval (never in theme
// 6), the lanes of decoy copies, the revive message at a best score equal to the run's, and
// the new challenge's stored status that brings the decoy rows.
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

namespace pj::test {
namespace {

bool SceneUp() { return GameController::controller && Spawner::Intance && BallController::instance && UIController::ui; }

struct Prepared : Game {
    explicit Prepared(int theme = -1, const std::string& type = "OPEN", bool decoys = false)
        : Game("short", 1.0 / 60, true, true, type, false) {
        if (decoys) StoreNewChallenge();
        if (theme >= 0) {
            EXPECT_TRUE(hb->StepUntil([] { return Configuration::instance != nullptr; }, 1));
            Configuration::instance->forceTheme = theme;
        }
        EXPECT_TRUE(hb->StepUntil(SceneUp, 10));
        hb->StepFrames(2);
    }
};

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
    struct Case { int spawnCount; bool starts; } cases[] = {{at - 1, false}, {at, true}, {at + 1, false}};
    for (const Case& c : cases) {
        ph->speedUpTime = 0;
        ph->timeScale = 1;
        sp->spawnCount = c.spawnCount;
        sp->currentJumpNote = 1;
        ball->lastLandedIndex = -1;
        ph->beginTime = Time::time; // the hop lands on schedule
        ph->trustTime = 0;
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
    gc->game = GameStatus::DIE;
}

TEST(Background, ChangesEveryIntervalBeyondThePoolButNeverInTheme6) {
    // Tiles placed beyond the first pool: `intervals` x Distance_Interval + `extra`.
    struct Case { int theme; int intervals; int extra; bool changes; } cases[] = {
        {0, 0, 0, false}, {0, 1, -1, false}, {0, 1, 0, true}, {0, 1, 1, false}, {0, 2, 0, true},
        {6, 1, 0, false}, {6, 2, 0, false}, {7, 1, 0, true}};
    for (const Case& c : cases) {
        Prepared p(c.theme);
        Spawner* sp = Spawner::Intance;
        const int beyondPool = c.intervals * RemoteVariables::Distance_Interval() + c.extra;
        ASSERT_EQ(sp->themeId, c.theme);
        ASSERT_GE(sp->bgsIm.size(), 1u);
        const int before = sp->currentBg;
        sp->spawnCount = sp->blockTotal + beyondPool;
        sp->onGame();
        EXPECT_EQ(sp->onTransition, c.changes) << "theme " << c.theme << ", " << beyondPool << " beyond the pool";
        if (c.changes) {
            EXPECT_EQ(sp->currentBg, (before + 1) % static_cast<int>(sp->bgsIm.size()));
        } else {
            EXPECT_EQ(sp->currentBg, before);
        }
    }
}

TEST(DecoyRows, CopiesTakeTheOtherLanesOfTheirRow) {
    Prepared p(-1, "VIDEO", true);
    Spawner* sp = Spawner::Intance;
    ASSERT_TRUE(sp->isNewChallenge);
    Block& tile = sp->blockList[3];
    int grid2Centre[2] = {0, 0}, grid2Outer = 0, grid3 = 0;
    for (GAME_PLAY layout : {GAME_PLAY::GRID2, GAME_PLAY::GRID3}) {
        for (int trial = 0; trial < 60; ++trial) {
            for (Block& c : sp->cloneList) c.obj->SetActive(false);
            sp->gamePlay = layout;
            sp->spawnCount = 2; // places tile 3: inside the pool, so no caption and no diamond
            const Spawner::MapPositions lanes = sp->GetMapPositions();
            ASSERT_EQ(lanes.count, 3);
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
                EXPECT_GT(std::fabs(copies[0] - copies[1]), 1e-3f);
                ++grid3;
            } else {
                ASSERT_EQ(copies.size(), 1u);
                if (centre) {
                    EXPECT_NEAR(std::fabs(copies[0]), far, 1e-3f) << "a centre tile gets a copy on an outer lane";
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
    sp->gamePlay = GAME_PLAY::NORMAL;
    sp->spawnCount = 2;
    for (Block& c : sp->cloneList) c.obj->SetActive(false);
    sp->spawn(tile);
    for (const Block& c : sp->cloneList) EXPECT_FALSE(c.obj->IsActiveSelf()) << "single rows get no copies";
}

TEST(ReviveOffer, ABestScoreEqualToTheRunsAsksForNoMorePoints) {
    Prepared p;
    auto& texts = LocalizationManager::instance->localizedText;
    const auto saved = texts;
    texts["CONTINUE_TEXT"] = "Keep going!";
    texts["NEED_MORE_SCORE"] = "Only {0} more!";
    struct Case { int best; int score; std::string text; } cases[] = {
        {42, 42, "Keep going!"},
        {41, 42, "Keep going!"},
        {43, 42, "Only <size=42><color='#00E031'> 1 </color></size> more!"}};
    ContinueUI* cu = UIController::ui->continueui;
    for (const Case& c : cases) {
        CoreData::SetBestScore(c.best, Spawner::Intance->song.path);
        GameController::controller->score = c.score;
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
    struct Case { const char* target; const char* key; int status; bool decoys; } cases[] = {
        {"5", nullptr, 0, false},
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
        prefs.DeleteKey("achie_UNLOCK_SONG_5");
        prefs.DeleteKey("achie_UNLOCK_SONG_10");
        if (c.key) prefs.SetInt(c.key, c.status);
        RemoteConfig::instance().SetValues({{"Unlock_NewChallenge", c.target}});
        EXPECT_EQ(CoreData::CheckNewChallenge(), c.decoys) << c.target << " " << (c.key ? c.key : "-") << " " << c.status;
    }
    // The track asks once, when the play scene is made: a locked challenge gives no copies.
    RemoteConfig::instance().SetValues({{"Unlock_NewChallenge", "5"}});
    StoreNewChallenge(3);
    ASSERT_TRUE(g.hb->StepUntil(SceneUp, 10));
    EXPECT_FALSE(Spawner::Intance->isNewChallenge);
    EXPECT_TRUE(Spawner::Intance->cloneList.empty());
}

} // namespace
} // namespace pj::test
