// The achievements tab's per-frame work allocates nothing on the heap: every row's frame update
// (share rows counting down second by second, the login row watching the login) and the home
// badge's check. Counts every operator new of the process around those calls only, with the
// date-time clock moved on a second per frame; its own program, as the count is process-wide.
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

std::time_t& Offset() {
    static std::time_t seconds = 0;
    return seconds;
}
volatile bool g_sink = false;

TEST(AchievementsTabFrames, RowUpdatesAndTheBadgeAllocateNothing) {
#ifndef PJ_COUNT_NEWS
    GTEST_SKIP() << "allocation counting is off under the sanitizers";
#endif
    // One quest counting down, one waiting.
    test::ChallengeHome h(
        [] { Prefs::Current().SetString("TWITTER_SHARE", Configuration::DateTimeText(Configuration::Now() - 3600)); });
    ASSERT_TRUE(h.g->WaitForHome());
    ASSERT_TRUE(h.OpenTab());
    h.g->StepFor(1);
    ASSERT_EQ(UIAchievements::instance->items.size(), 24u);
    long worst = 0;
    for (int i = 0; i < 240; ++i) {
        Offset() = i;
        Configuration::Now = [] { return std::time(nullptr) + Offset(); };
        const long before = g_news.load();
        for (AchievementItem* row : UIAchievements::instance->items) row->Update();
        g_sink = HomeManager::socialShareAvailable();
        worst = std::max(worst, g_news.load() - before);
    }
    Configuration::Now = [] { return std::time(nullptr); };
    EXPECT_EQ(worst, 0) << "news in the worst frame";
    EXPECT_EQ(UIAchievements::instance->items[1]->subText->text.substr(0, 5), "22 : ") << "it counted down";
}

} // namespace
} // namespace pj
