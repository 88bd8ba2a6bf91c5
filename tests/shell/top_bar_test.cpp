// The diamond counter: sounds by amount, the "+N" / "-N" effect, the counting animation and
// the credit, shown or hidden; the top buttons.
#include <gtest/gtest.h>

#include "data/core_data.h"
#include "engine/prefs.h"
#include "engine/ui/graphic.h"
#include "shell/popup_ui.h"
#include "services/local/local_services.h"
#include "shell/top_bar.h"
#include "tests/shell/shell_fixture.h"

namespace pj {
namespace {

using test::ShellGame;
using test::ShellOptions;
using test::TempDir;

// Drives the diamond counter on a settled home screen and compares what is shown, played and
// stored. UpdateDiamond starts an effect that runs over frames, so the tests look right after the
// call and again after stepping time. Amounts are compared with the balance read at the start of a
// test, not with a fixed number. The sound, leaderboard and network checks go through the
// MobileServices singleton, whose counts and sound list are read as differences from an earlier
// reading.
struct Counter : ::testing::Test {
    TempDir data;
    std::unique_ptr<ShellGame> g;
    TopBar* tb = nullptr;
    void SetUp() override {
        ShellOptions o;
        o.firstLaunch = false;
        g = std::make_unique<ShellGame>(data.path, o);
        ASSERT_TRUE(g->WaitForHome());
        tb = TopBar::instance;
        ASSERT_TRUE(tb);
    }
    // Returns the names added to the played list after its first `before` entries; `before` must
    // be an earlier size of that same list.
    std::vector<std::string> SoundsSince(size_t before) {
        auto all = MobileServices::instance().PlayedSounds();
        return {all.begin() + static_cast<long>(before), all.end()};
    }
};

// The table pins the limits: a gain of 4 is silent and 5 plays coins, a change of 0 is silent, and
// a loss plays buy from -1 on. The gains come first, 52 in all against 31 spent, so the balance
// does not fall below its start.
TEST_F(Counter, SoundByAmount) {
    const struct {
        int change;
        const char* sound; // "" = none
    } cases[] = {{3, ""}, {4, ""}, {5, "coins"}, {40, "coins"}, {0, ""}, {-1, "buy"}, {-30, "buy"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.change);
        const size_t before = MobileServices::instance().PlayedSounds().size();
        tb->UpdateDiamond(c.change, Income_Type::NONE);
        const auto played = SoundsSince(before);
        if (*c.sound) {
            ASSERT_EQ(played.size(), 1u);
            EXPECT_EQ(played[0], c.sound);
        } else {
            EXPECT_TRUE(played.empty());
        }
        // Lets the effect and the count finish, so one case does not run into the next one's
        // sounds.
        g->StepFor(1);
    }
}

TEST_F(Counter, ShownItShowsThePlusTextThenCountsUpAndCredits) {
    const int start = CoreData::instance->GetDiamonds();
    EXPECT_EQ(tb->diamiondText->text, std::to_string(start)) << "the counter starts at the balance";
    tb->UpdateDiamond(25, Income_Type::NONE);
    EXPECT_TRUE(tb->diamondPlusText->gameObject()->IsActiveSelf());
    EXPECT_EQ(tb->diamondPlusText->text, "+25");
    EXPECT_EQ(CoreData::instance->GetDiamonds(), start) << "credited after the effect";
    // Long enough for the plus text to go and the credit to be made. The counter's own text is
    // checked only after another second, because it is still counting.
    g->StepFor(0.45);
    EXPECT_FALSE(tb->diamondPlusText->gameObject()->IsActiveSelf());
    EXPECT_EQ(CoreData::instance->GetDiamonds(), start + 25);
    EXPECT_EQ(Prefs::Current().GetInt("diamonds", 0), start + 25);
    g->StepFor(1);
    EXPECT_EQ(tb->diamiondText->text, std::to_string(start + 25)) << "the count lands on the balance";
    tb->UpdateDiamond(-7, Income_Type::NONE);
    EXPECT_EQ(tb->diamondPlusText->text, "-7");
    g->StepFor(1.5);
    // 25 gained and 7 spent leave start + 18.
    EXPECT_EQ(tb->diamiondText->text, std::to_string(start + 18));
}

// No frame is stepped between the call and the checks, so the credit has to happen inside
// UpdateDiamond itself when the bar is inactive.
TEST_F(Counter, HiddenItCreditsAtOnce) {
    const int start = CoreData::instance->GetDiamonds();
    tb->gameObject()->SetActive(false);
    tb->UpdateDiamond(9, Income_Type::NONE);
    EXPECT_EQ(Prefs::Current().GetInt("diamonds", 0), start + 9);
    EXPECT_EQ(CoreData::instance->_diamond, start + 9);
}

TEST_F(Counter, TopButtonsOpenTheirDialogsAndTheLeaderboardGetsTheTotal) {
    MobileServices::instance().SetInternetAvailable(false);
    ASSERT_TRUE(g->Tap(tb->gameObject(), "Diamonds/Shop"));
    EXPECT_FALSE(PopupUI::FindOpen("Shop"));
    ASSERT_TRUE(MessagePopup::instance) << "offline, the shop button says why";
    EXPECT_EQ(MessagePopup::instance->text->text, LocalizationManager::Text("NO_INTERNET"));
    // Tap presses a point on the screen rather than calling the button, so the message has to be
    // gone before the shop button is pressed again.
    MessagePopup::instance->Close();
    g->StepFor(0.4);
    MobileServices::instance().SetInternetAvailable(true);
    ASSERT_TRUE(g->Tap(tb->gameObject(), "Diamonds/Shop"));
    EXPECT_TRUE(PopupUI::FindOpen("Shop"));
    tb->ShowShop();
    int shops = 0;
    // The comparison adds 1 for each live popup with that name, so a second shop would show up as
    // 2.
    for (PopupUI* p : PopupUI::Live()) shops += p->popupName == "Shop";
    EXPECT_EQ(shops, 1) << "no second shop over the first";
    PopupUI::FindOpen("Shop")->Close();
    g->StepFor(0.4);
    ASSERT_TRUE(g->Tap(tb->gameObject(), "FreeVideo"));
    EXPECT_TRUE(PopupUI::FindOpen("FreeVideo"));
    // With the same score of 10 on each song the expected total is 10 times the number of songs: 5
    // songs would give 50.
    for (const SongItemModel& s : RemoteFilesData::instance->songList.Songs()) CoreData::SetBestScore(10, s.path);
    auto* games = MobileServices::instance().GamesAs<LocalGames>();
    ASSERT_TRUE(games) << "the boot installs the local leaderboard";
    const int shown = games->shown;
    tb->ShowLeaderBoard();
    const int total = 10 * static_cast<int>(RemoteFilesData::instance->songList.size());
    // The sum is kept as a best score too, under the name Total, and the same number goes to the
    // leaderboard.
    EXPECT_EQ(CoreData::GetBestScore("Total"), total);
    EXPECT_EQ(games->best[Util::leaderboardId], total);
    EXPECT_EQ(games->shown, shown + 1);
}

} // namespace
} // namespace pj
