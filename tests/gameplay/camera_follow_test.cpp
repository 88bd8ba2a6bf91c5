// The camera rig's follow step against its rules, case by case: a fixed share of the sideways
// gap, a tempo share of the gap along the track per 60th of a second, the target held back
// while paused, its own height kept, no motion outside a run, and the overlay at its depth in
// every state. Also a scene whose song did not load keeps the scene's framing.
#include <gtest/gtest.h>

#include <string>

#include "audio/superpowered_sdk.h"
#include "engine/render/camera.h"
#include "engine/scene_manager.h"
#include "engine/time.h"
#include "gameplay/ball_controller.h"
#include "gameplay/follow.h"
#include "gameplay/game_controller.h"
#include "gameplay/spawner.h"
#include "gameplay/ui_controller.h"
#include "tuning/remote_config.h"
#include "tests/gameplay/game_fixture.h"

namespace pj::test {
namespace {

bool SceneUp() { return GameController::controller && Spawner::Intance && BallController::instance && UIController::ui; }

TEST(CameraFollow, TheRigClosesItsSharesOfTheGapOnlyDuringARun) {
    Game g("short", 1.0 / 60, true, true, "OPEN", false);
    ASSERT_TRUE(g.hb->StepUntil(SceneUp, 10));
    g.hb->StepFrames(2);
    RemoteConfig::instance().SetValues({{"CameraFollowSpeed", "0.5"}}); // a fifth of the gap sideways
    Spawner* sp = Spawner::Intance;
    Follow* f = sp->followCamera;
    ASSERT_NE(f, nullptr);
    GameObject* overlay = GameObject::Create("Overlay");
    f->overlay = overlay;
    f->zOverlay = 2.5f;
    const int savedRate = Time::targetFrameRate;
    // The aim stands 2 to the side and 10 ahead of the rig.
    struct Case {
        GameStatus state;
        float timeScale;
        int frameRate;
        float bmp;
        float dx, dz;
    } cases[] = {
        {GameStatus::LIVE, 1, 60, 120, 0.4f, 0.48f},
        {GameStatus::LIVE, 1, 60, 60, 0.4f, 0.24f}, // slower songs close the gap more slowly
        {GameStatus::LIVE, 1, 30, 120, 0.4f, 0.96f}, // a frame of a 30 Hz target is two 60ths
        {GameStatus::LIVE, 0, 60, 120, 0.4f, 0.288f}, // paused: aimed 4 units short of the ball
        {GameStatus::P_DIE, 1, 60, 120, 0, 0},
        {GameStatus::DIE, 1, 60, 120, 0, 0},
    };
    const float height = f->y;
    for (const Case& c : cases) {
        const std::string what = "state " + std::to_string(static_cast<int>(c.state)) + ", time scale " +
                                 std::to_string(c.timeScale) + ", " + std::to_string(c.frameRate) + " fps, " +
                                 std::to_string(c.bmp) + " bpm";
        const Vector3 rig(1, height + 3, 40);
        f->transform().SetPosition(rig);
        const Vector3 aim = f->aim->transform.Position();
        f->aim->transform.SetPosition(Vector3(rig.x + 2, aim.y, rig.z + 10));
        GameController::controller->game = c.state;
        Time::timeScale = c.timeScale;
        Time::targetFrameRate = c.frameRate;
        sp->bmp = c.bmp;
        f->LateUpdate();
        const Vector3 now = f->transform().Position();
        EXPECT_NEAR(now.x - rig.x, c.dx, 1e-4f) << what;
        EXPECT_NEAR(now.z - rig.z, c.dz, 1e-4f) << what;
        EXPECT_NEAR(now.y, c.state == GameStatus::LIVE ? height : rig.y, 1e-5f) << what << ": the rig's height";
        EXPECT_NEAR(overlay->transform.Position().z, now.z + 2.5f, 1e-5f) << what << ": the overlay's depth";
    }
    Time::timeScale = 1;
    Time::targetFrameRate = savedRate;
    GameController::controller->game = GameStatus::DIE;
    f->overlay = nullptr;
}

TEST(CameraFollow, ASceneWhoseSongDidNotLoadKeepsTheScenesFraming) {
    Game g("short", 1.0 / 60, true, true, "OPEN", false);
    ASSERT_TRUE(g.hb->StepUntil(SceneUp, 10));
    SuperpoweredSDK::instance->isReady = false; // the player holds no song: nothing is built
    SceneManager::LoadScene(SceneManager::GetActiveSceneName());
    g.hb->StepFrames(3);
    ASSERT_TRUE(SceneUp());
    ASSERT_TRUE(Spawner::Intance->loadFailed);
    ASSERT_TRUE(Spawner::Intance->blockList.empty());
    Follow* f = Spawner::Intance->followCamera;
    ASSERT_TRUE(f && f->view);
    g.hb->StepFor(1.0);
    EXPECT_NEAR(f->viewZoom, 1.0f, 1e-5f) << "no tiles, no growth to frame";
    EXPECT_NEAR((f->view->transform().localPosition - f->viewOffset).Magnitude(), 0.0f, 1e-4f);
}

} // namespace
} // namespace pj::test
