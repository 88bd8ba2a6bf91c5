// The scene fader's look: the image follows the fade curve out and in, three frame times a
// frame; its views show its state; the blocking overlay brings its canvas along.
#include <gtest/gtest.h>

#include "data/core_data.h"
#include "engine/ui/graphic.h"
#include "shell/scene_fader.h"
#include "tests/shell/shell_fixture.h"

namespace pj {
namespace {

using test::ShellGame;
using test::ShellOptions;
using test::TempDir;

// Boots the whole shell to home so that the real fader is tested. The fader pointer is borrowed
// from its singleton, while the game is owned here. The folder is declared before the game, so it
// is removed only after the game has shut down.
struct Fader : ::testing::Test {
    TempDir data;
    std::unique_ptr<ShellGame> g;
    SceneFader* f = nullptr;
    void SetUp() override {
        ShellOptions o;
        o.firstLaunch = false;
        g = std::make_unique<ShellGame>(data.path, o);
        ASSERT_TRUE(g->WaitForHome());
        f = SceneFader::instance;
        ASSERT_TRUE(f && f->img);
    }
};

TEST_F(Fader, TheImageFollowsTheCurveOutThenInAtThreeFrameTimesAFrame) {
    // At 60 frames a second this is 0.05 of the curve a frame, so a full fade takes about 20
    // frames.
    EXPECT_NEAR(f->tSpeed, 3.0f / 60, 1e-4f);
    HomeManager::instance->Play(); // the current song is on the device: no download
    std::vector<float> out;
    // The cap of 200 frames makes a fade that never ends fail the checks below instead of hanging
    // the test.
    while (f->isAnimated && out.size() < 200) {
        g->hb->Step();
        out.push_back(f->img->color.a);
    }
    ASSERT_GE(out.size(), 19u) << "a third of a second at 60 fps";
    EXPECT_TRUE(std::is_sorted(out.begin(), out.begin() + 19)) << "darkens along the curve";
    // Index 9 is the tenth frame, so the curve is read at 10 x 0.05 = 0.5, its middle.
    EXPECT_NEAR(out[9], f->curve.Evaluate(10 * f->tSpeed), 0.02f);
    EXPECT_FLOAT_EQ(out.back(), 1);
    std::vector<float> in;
    while (f->canvasShown && in.size() < 200) {
        g->hb->Step();
        in.push_back(f->img->color.a);
    }
    ASSERT_GE(in.size(), 19u);
    // Read from the back the values must not fall, which means that in time order the image never
    // gets darker again.
    EXPECT_TRUE(std::is_sorted(in.rbegin(), in.rend())) << "and clears along it once the scene is up";
    EXPECT_FALSE(f->canvas->IsActiveSelf());
}

TEST_F(Fader, ViewsShowTheStateAndTheOverlayBringsItsCanvas) {
    // The flags are plain state. The views are compared only after a step, because the frame
    // update is what brings them into line.
    f->canvasShown = f->loadingBarShown = true;
    f->ShowProgress(0.42f);
    g->hb->Step();
    EXPECT_TRUE(f->canvas->IsActiveSelf());
    EXPECT_TRUE(f->loadingBar->IsActiveInHierarchy());
    EXPECT_FLOAT_EQ(f->loadingBarFill->fillAmount, 0.42f);
    EXPECT_EQ(f->percent->text, "42%");
    // 0.3 is below the 0.42 already reached, so it is dropped. The stored fill is read directly,
    // and no frame is needed.
    f->ShowProgress(0.3f);
    EXPECT_FLOAT_EQ(f->loadingFill, 0.42f) << "the bar never goes back";
    f->canvasShown = f->loadingBarShown = false;
    g->hb->Step();
    EXPECT_FALSE(f->canvas->IsActiveSelf());
    // The canvas flag is still false here, so it is the overlay alone that must switch the canvas
    // on, and hiding it must switch the canvas off again.
    f->ShowOverlay();
    g->hb->Step();
    EXPECT_TRUE(f->canvas->IsActiveSelf() && f->overlay->IsActiveInHierarchy()) << "blocks every touch";
    f->HideOverlay();
    g->hb->Step();
    EXPECT_FALSE(f->canvas->IsActiveSelf());
}

} // namespace
} // namespace pj
