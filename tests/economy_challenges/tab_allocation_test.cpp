// A steady frame of the home screen with the achievements tab open (share rows counting down,
// the login row watching the login) allocates nothing on the heap. Counts every operator new
// of the process while frames are stepped; its own program, as the count is process-wide.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "data/configuration.h"
#include "tests/economy_challenges/challenge_fixture.h"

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

namespace pj {
namespace {

TEST(AchievementsTabFrames, SteadyFramesAllocateNothing) {
#ifndef PJ_COUNT_NEWS
    GTEST_SKIP() << "allocation counting is off under the sanitizers";
#endif
    // One quest counting down, one waiting.
    test::ChallengeHome h(
        [] { Prefs::Current().SetString("TWITTER_SHARE", Configuration::DateTimeText(Configuration::Now() - 3600)); });
    ASSERT_TRUE(h.g->WaitForHome());
    ASSERT_TRUE(h.OpenTab());
    h.g->StepFor(1);
    long worst = 0;
    for (int i = 0; i < 240; ++i) {
        const long before = g_news.load();
        h.g->hb->Step();
        worst = std::max(worst, g_news.load() - before);
    }
    EXPECT_EQ(worst, 0) << "news in the worst frame";
}

} // namespace
} // namespace pj
