// Util: dialogs by name and their parents, texts, ids, the store page, the banner padding.
#include <gtest/gtest.h>

#include "engine/platform/platform_services.h"
#include "engine/prefs.h"
#include "engine/ui/graphic.h"
#include "gameplay/ui_controller.h"
#include "services/local/local_services.h"
#include "shell/popup_ui.h"
#include "tests/shell/shell_fixture.h"

namespace pj {
namespace {

using test::ShellGame;
using test::ShellOptions;
using test::TempDir;

// Checks the shell's helper functions, first the pure text, id and random ones without a game,
// then those that need a home screen. The later tests use the UtilOnHome fixture, which boots a
// game on its own data folder and waits for home to settle. They change process-wide settings such
// as network availability and the store host, so the order of the steps inside a test matters.
TEST(Util, TextAndIdHelpers) {
    EXPECT_EQ(Util::FileNameToTitle("my-song_name,live"), "my song name live");
    // Hyphen, underscore and comma become spaces. A title longer than 22 characters keeps its
    // first 22 and gets three dots, so 23 characters come out as 25.
    EXPECT_EQ(Util::FileNameToTitle("abcdefghijklmnopqrstuvwxyz0123"), "abcdefghijklmnopqrstuv...") << "30 characters";
    EXPECT_EQ(Util::FileNameToTitle("abcdefghijklmnopqrstuv"), "abcdefghijklmnopqrstuv") << "22 stay whole";
    EXPECT_EQ(Util::FileNameToTitle("abcdefghijklmnopqrstuvw"), "abcdefghijklmnopqrstuv...") << "23 are cut";
    // The ending is matched by case and removed even when doubled: a.mp3.mp3 becomes a, while
    // x.MP3 stays whole. Going back adds a single .mp3, except to Total.
    const struct {
        const char* song;
        const char* board;
    } ids[] = {{"fur_elise.mp3", "fur_elise"}, {"Total", "Total"}, {"a.mp3.mp3", "a"}, {"x.MP3", "x.MP3"}};
    for (const auto& c : ids) EXPECT_EQ(Util::SongToBoardId(c.song), c.board) << c.song;
    EXPECT_EQ(Util::BoardToSongId("fur_elise"), "fur_elise.mp3");
    EXPECT_EQ(Util::BoardToSongId("Total"), "Total");
    // In UTF-8 the ü takes two bytes, so the nine characters are ten bytes, which encode to 16
    // characters with two of padding.
    EXPECT_EQ(Util::Base64Encode("Für Elise"), "RsO8ciBFbGlzZQ==");
    EXPECT_EQ(Util::Base64Decode("RsO8ciBFbGlzZQ=="), "Für Elise");
    EXPECT_EQ(Util::Base64Decode("not base64!"), "");
    // The two upper bounds differ: RandomExclude(0, 4, 2) may give 0, 1 or 3 but not 4, while
    // Rand(3) may give 3 itself.
    for (int i = 0; i < 200; ++i) {
        const int r = Util::RandomExclude(0, 4, 2);
        EXPECT_TRUE(r >= 0 && r < 4 && r != 2) << r;
        const int x = Util::Rand(3);
        EXPECT_TRUE(x >= 0 && x <= 3) << x;
    }
}

// The folder is declared before the game so that it is removed only after the game has been
// destroyed.
struct UtilOnHome : ::testing::Test {
    TempDir data;
    std::unique_ptr<ShellGame> g;
    void SetUp() override {
        ShellOptions o;
        o.firstLaunch = false;
        g = std::make_unique<ShellGame>(data.path, o);
        ASSERT_TRUE(g->WaitForHome());
    }
};

TEST_F(UtilOnHome, ShowPopUpOpensUnderHomeExceptTheShopOfflineAndTheLeaderboard) {
    MobileServices::instance().SetInternetAvailable(false);
    EXPECT_FALSE(Util::ShowPopUp("Shop")) << "no network, no shop";
    EXPECT_FALSE(PopupUI::FindOpen("Shop"));
    auto* games = MobileServices::instance().GamesAs<LocalGames>();
    ASSERT_TRUE(games) << "the boot installs the local leaderboard";
    const int shown = games->shown;
    // A null result does not mean that nothing opened: here the platform's board is shown and
    // there is no dialog object to return.
    EXPECT_FALSE(Util::ShowPopUp("LeaderBoard"));
    EXPECT_EQ(games->shown, shown + 1) << "the platform's leaderboard opens instead";
    EXPECT_FALSE(Util::ShowPopUp("NoSuchDialog"));
    GameObject* credit = Util::ShowPopUp("Credit");
    ASSERT_TRUE(credit);
    EXPECT_EQ(credit->transform.Parent(), &HomeManager::instance->transform());
    MobileServices::instance().SetInternetAvailable(true);
    Util::ShowNeedMore(35);
    PopupUI* shop = PopupUI::FindOpen("Shop");
    ASSERT_TRUE(shop);
    std::string expected = LocalizationManager::Text("NEED_MORE_DIAMONDS");
    // Fills the placeholder as ShowNeedMore should. The localized text must contain {0}, since
    // replace throws when find comes back with npos.
    expected.replace(expected.find("{0}"), 3, "35");
    EXPECT_EQ(shop->gameObject()->Find("Window/NeedMore")->GetComponent<Text>()->text, expected);
}

TEST_F(UtilOnHome, RateUsOpensTheStorePageAndNeverAsksAgain) {
    EXPECT_EQ(Util::GetAppUrl(), Util::storeHost + "/store/apps/details?id=" + Util::packageId);
    Util::RateUs();
    EXPECT_EQ(Prefs::Current().GetInt("RateLater", 0), 99);
    // The host is static, so it is put back at the end; the check in between is an EXPECT, which
    // lets the test go on to that line even when it fails.
    const std::string saved = Util::storeHost;
    Util::storeHost.clear();
    EXPECT_EQ(Util::GetAppUrl(), "") << "no store configured, no address";
    Util::storeHost = saved;
}

TEST_F(UtilOnHome, BannerContentPadsTheScrollViewFromTheBottomOnly) {
    GameObject* settings = HomeManager::instance->panels[4];
    auto* rt = settings->Find("ScrollView")->GetComponent<RectTransform>();
    // The top edge is the position plus the part of the height above the pivot, and the bottom
    // edge is the position minus the part below it. With height 100, pivot 0.5 and position 50
    // they are 100 and 0. Comparing edges keeps the check valid even if both position and height
    // change.
    const float top = rt->anchoredPosition.y + rt->sizeDelta.y * (1 - rt->pivot.y);
    Util::UpdateBannerContent(&settings->transform);
    const float bottom = rt->anchoredPosition.y - rt->sizeDelta.y * rt->pivot.y;
    EXPECT_NEAR(bottom, 0, 1e-4f) << "the banner sits elsewhere (status 4): no padding";
    EXPECT_NEAR(rt->anchoredPosition.y + rt->sizeDelta.y * (1 - rt->pivot.y), top, 1e-4f) << "the top stays";
}

} // namespace
} // namespace pj
