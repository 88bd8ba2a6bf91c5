// A steady frame of a running play scene allocates nothing on the heap. Counts every
// operator new of the process while frames of play are stepped.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "gameplay/ball_controller.h"
#include "gameplay/game_controller.h"
#include "gameplay/spawner.h"
#include "gameplay/ui_controller.h"
#include "tests/gameplay/game_fixture.h"
#include "tests/support/new_counter.h"

namespace pj::test {
namespace {

// Seeds change the layout (sideways draws, diamond placement, moving tiles), and so which
// pools are first used in which frame: a pool that warms up on first use shows on some only.
class FrameAllocation : public ::testing::TestWithParam<std::uint32_t> {};

TEST_P(FrameAllocation, SteadyPlayFramesAllocateNothing) {
    if (!pj::test::NewsAreCounted()) GTEST_SKIP() << "allocation counting is off under the sanitizers";
    Game g("long", 1.0 / 60, true, true, "OPEN", true, GetParam());
    ASSERT_TRUE(g.hb->StepUntil([] { return GameController::controller && Spawner::Intance && UIController::ui; }, 10));
    g.bot->stopAfterLandings = 1 << 30;
    ASSERT_TRUE(g.hb->StepUntil([] { return GameController::controller->game == GameStatus::LIVE; }, 5));
    g.hb->StepFor(3);
    // Count over frames between landings (recycling, diamond pick-ups, steering, camera):
    // a landing itself may start short routines (size change, copy drop), which allocate.
    long worst = 0;
    int quiet = 0, worstFrame = -1;
    for (int i = 0; i < 600; ++i) {
        int score = GameController::controller->score;
        long before = pj::test::NewsSoFar();
        g.hb->Step();
        long n = pj::test::NewsSoFar() - before;
        if (GameController::controller->score == score) {
            if (n > worst) worstFrame = i;
            worst = std::max(worst, n);
            ++quiet;
        }
    }
    EXPECT_GT(quiet, 300);
    EXPECT_EQ(worst, 0) << "a frame without a landing allocated (frame " << worstFrame << ")";
}

std::vector<std::uint32_t> Seeds() {
    std::vector<std::uint32_t> s;
    for (std::uint32_t i = 1; i <= 32; ++i) s.push_back(i * 7919u);
    return s;
}

INSTANTIATE_TEST_SUITE_P(Seeds, FrameAllocation, ::testing::ValuesIn(Seeds()));

} // namespace
} // namespace pj::test
