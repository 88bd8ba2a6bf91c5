// The camera's framing in a real play scene: at normal tile size the camera sits where the
// scene put it; at the largest tile size the track's whole width and the ball are inside the
// frame wherever the ball is; at any size the ball is kept off the frame's edges.
#include <gtest/gtest.h>

#include "data/configuration.h"
#include "engine/platform/input.h"
#include "engine/render/camera.h"
#include "gameplay/ball_controller.h"
#include "gameplay/follow.h"
#include "gameplay/game_controller.h"
#include "tuning/remote_variables.h"
#include "gameplay/spawner.h"
#include "gameplay/ui_controller.h"
#include "tests/gameplay/game_fixture.h"

namespace pj::test {
namespace {

struct Framed : Game {
    Follow* follow = nullptr;
    Camera* camera = nullptr;
    Framed() : Game("short", 1.0 / 60, true, true, "OPEN", false) {
        EXPECT_TRUE(hb->StepUntil([] { return GameController::controller && Spawner::Intance && UIController::ui; }, 10));
        hb->StepFrames(2);
        follow = Spawner::Intance->followCamera;
        camera = follow ? follow->view : nullptr;
    }
    ~Framed() {
        if (GameController::controller) GameController::controller->game = GameStatus::DIE;
    }
    void SetTileWidth(float w) {
        for (Block& b : Spawner::Intance->blockList) b.sq->transform.localScale = Vector3(w, 0.2f, 0.4f * w);
    }
    // Runs the rig and the framing for `frames` frames with the ball held at (x, y).
    void Hold(float x, float y, int frames) {
        GameController::controller->game = GameStatus::LIVE;
        Transform& ball = BallController::instance->transform();
        for (int i = 0; i < frames; ++i) {
            Vector3 p = ball.Position();
            ball.SetPosition(Vector3(x, y, p.z));
            follow->LateUpdate();
        }
    }
    // Screen position of a world point as a share of the frame (0..1 across, 0..1 up).
    Vector2 Share(Vector3 world) const {
        const Vector3 s = camera->WorldToScreenPoint(world);
        return {s.x / static_cast<float>(Screen::width), s.y / static_cast<float>(Screen::height)};
    }
};

TEST(CameraFraming, NormalTilesKeepTheScenesCamera) {
    Framed f;
    ASSERT_NE(f.camera, nullptr) << "the play scene's rig frames its camera";
    const Vector3 base = f.camera->transform().localPosition;
    f.Hold(0, 0.2f, 120);
    EXPECT_NEAR(f.follow->viewZoom, 1.0f, 1e-4f);
    EXPECT_NEAR((f.camera->transform().localPosition - base).Magnitude(), 0.0f, 1e-3f);
}

TEST(CameraFraming, AtTheLargestTilesTheWholeTrackAndTheBallAreInTheFrame) {
    Framed f;
    ASSERT_NE(f.camera, nullptr);
    // Growth stops within one step of the maximum: the largest width tiles really reach.
    const float largest = RemoteVariables::Block_MaxSize() - RemoteVariables::Block_DeltaSize() + 0.01f;
    f.SetTileWidth(largest);
    EXPECT_NEAR(Follow::GrowthShare(), 1.0f, 1e-3f);
    const float half = Follow::TrackHalfWidth();
    EXPECT_GE(half, 4 + 0.5f * largest - 1e-3f); // the farthest lane plus half a tile
    for (float x : {-4.0f, -2.0f, 0.0f, 2.5f, 4.0f}) {
        f.Hold(x, 0.2f, 180);
        const float z = BallController::instance->transform().Position().z;
        for (float edge : {-half, half}) {
            const Vector2 s = f.Share(Vector3(edge, 0, z));
            EXPECT_GE(s.x, 0.0f) << "ball at " << x << ": the track's edge " << edge << " is cut";
            EXPECT_LE(s.x, 1.0f) << "ball at " << x << ": the track's edge " << edge << " is cut";
        }
        const Vector2 b = f.Share(BallController::instance->transform().Position());
        EXPECT_GT(b.x, 0.05f) << x;
        EXPECT_LT(b.x, 0.95f) << x;
        EXPECT_GT(b.y, 0.05f) << x;
        // The top of the highest hop stays in the frame too.
        const float apex = 0.2f + RemoteVariables::JumpHeight() * 1.3f + 0.25f;
        EXPECT_LT(f.Share(Vector3(x, apex, z)).y, 1.0f) << x;
    }
    // Shrinking back eases the camera in again.
    f.SetTileWidth(Spawner::Intance->blockScale.x);
    f.Hold(0, 0.2f, 180);
    EXPECT_NEAR(f.follow->viewZoom, 1.0f, 1e-3f);
}

TEST(CameraFraming, TheBallNeverLeavesTheFrameWhenTheRigLags) {
    Framed f;
    ASSERT_NE(f.camera, nullptr);
    struct Case {
        float width, from, to;
    } cases[] = {{2.0f, -4, 4}, {2.0f, 4, -4}, {3.5f, -4, 4}, {5.0f, 3, -4}};
    for (const Case& c : cases) {
        f.SetTileWidth(c.width);
        f.Hold(c.from, 0.2f, 120);
        // One frame after a flick across the track: the rig has barely moved, the ball has.
        f.Hold(c.to, 0.2f, 1);
        const Vector2 b = f.Share(BallController::instance->transform().Position());
        EXPECT_GE(b.x, Follow::kBallMargin * 0.5f - 0.02f) << c.width << " " << c.to;
        EXPECT_LE(b.x, 1 - Follow::kBallMargin * 0.5f + 0.02f) << c.width << " " << c.to;
    }
}

} // namespace
} // namespace pj::test
