// A steady frame of a running play scene allocates nothing on the heap. Counts every
// operator new of the process while frames of play are stepped.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <vector>

#include "gameplay/ball_controller.h"
#include "gameplay/game_controller.h"
#include "gameplay/spawner.h"
#include "gameplay/ui_controller.h"
#include "tests/gameplay/game_fixture.h"

namespace {
std::atomic<long> g_news{0};
}

// The sanitizers bring their own allocator; counting is for the plain build.
#if !defined(__SANITIZE_ADDRESS__)
#define PJ_COUNT_NEWS 1
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n) {
    g_news.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop
#endif

namespace pj::test {
namespace {

// Seeds change the layout (sideways draws, diamond placement, moving tiles), and so which
// pools are first used in which frame: a pool that warms up on first use shows on some only.
class FrameAllocation : public ::testing::TestWithParam<std::uint32_t> {};

TEST_P(FrameAllocation, SteadyPlayFramesAllocateNothing) {
#ifndef PJ_COUNT_NEWS
    GTEST_SKIP() << "allocation counting is off under the sanitizers";
#endif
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
        long before = g_news.load();
        g.hb->Step();
        long n = g_news.load() - before;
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
