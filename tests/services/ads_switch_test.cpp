// The ads switch end to end: a whole headless run with the bot, whose revive video is played,
// closed early, not there, or has no network at all.
#include <gtest/gtest.h>

#include <filesystem>

#include "scenes/game_boot.h"
#include "tests/gameplay/game_fixture.h"

namespace pj::test {
namespace {

TEST(AdsSwitch, TheReviveVideoOfAWholeRunFollowsTheSwitch) {
    struct Case {
        const char* ads;
        int revives;
    } cases[] = {{"watch", 1}, {"close", 0}, {"unavailable", 0}, {"none", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ads);
        ResetProcessState();
        const std::string data =
            (std::filesystem::temp_directory_path() / ("pj-ads-switch-" + std::to_string(::getpid()) + c.ads)).string();
        std::filesystem::remove_all(data);
        HeadlessRunOptions run;
        run.game.assetsFolder = std::string(PONDJUMP_SOURCE_DIR) + "/assets";
        run.game.dataFolder = data;
        run.game.randomSeed = 99;
        run.game.adsSwitch = c.ads;
        run.game.botRevivesWithDiamonds = 1; // the first balance is below the price: a video or nothing
        run.stopAfterLandings = 30;
        const RunResult r = RunHeadlessGame(run);
        ASSERT_TRUE(r.ok) << r.error;
        EXPECT_EQ(r.revives, c.revives);
        ResetProcessState();
        std::filesystem::remove_all(data);
    }
}

} // namespace
} // namespace pj::test
