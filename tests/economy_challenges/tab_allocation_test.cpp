// The achievements tab's per-frame work allocates nothing on the heap: every row's frame update
// (share rows counting down second by second, the login row watching the login) and the home
// badge's check. Counts every operator new of the process around those calls only, with the
// date-time clock moved on a second per frame; its own program, as the count is process-wide.
#include <gtest/gtest.h>

#include <string>

#include "data/configuration.h"
#include "tests/economy_challenges/challenge_fixture.h"
#include "tests/support/new_counter.h"

namespace pj {
namespace {

std::time_t& Offset() {
    static std::time_t seconds = 0;
    return seconds;
}
volatile bool g_sink = false;

// The count the tests below rely on: one heap block, one count more.
TEST(NewCounter, AHeapAllocationCounts) {
    if (!pj::test::NewsAreCounted()) GTEST_SKIP() << "allocation counting is off under the sanitizers";
    const long before = pj::test::NewsSoFar();
    std::string text(static_cast<std::size_t>(64 + Offset()), 'x'); // past the small-string buffer
    g_sink = text.size() > 1;
    EXPECT_GE(pj::test::NewsSoFar() - before, 1);
}

TEST(AchievementsTabFrames, RowUpdatesAndTheBadgeAllocateNothing) {
    if (!pj::test::NewsAreCounted()) GTEST_SKIP() << "allocation counting is off under the sanitizers";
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
        const long before = pj::test::NewsSoFar();
        for (AchievementItem* row : UIAchievements::instance->items) row->Update();
        g_sink = HomeManager::socialShareAvailable();
        worst = std::max(worst, pj::test::NewsSoFar() - before);
    }
    Configuration::Now = [] { return std::time(nullptr); };
    EXPECT_EQ(worst, 0) << "news in the worst frame";
    EXPECT_EQ(UIAchievements::instance->items[1]->subText->text.substr(0, 5), "22 : ") << "it counted down";
}

} // namespace
} // namespace pj
