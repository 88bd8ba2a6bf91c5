// The home screen: tabs with cross-faded backgrounds, the rate prompt rule, the daily-gift hook,
// the achievements badge, the settings switches, and Play.
#include <gtest/gtest.h>

#include "data/configuration.h"
#include "data/core_data.h"
#include "engine/prefs.h"
#include "engine/ui/graphic.h"
#include "tuning/remote_variables.h"
#include "shell/popup_ui.h"
#include "shell/scene_fader.h"
#include "shell/setting_list.h"
#include "tests/shell/shell_fixture.h"

namespace pj {
namespace {

using test::ShellGame;
using test::ShellOptions;
using test::TempDir;

// Boots to home with these settings stored first (a fresh folder each time).
struct Home {
    // Declared before the game so that it is destroyed after it: the game still uses the folder
    // while shutting down.
    TempDir data;
    std::unique_ptr<ShellGame> g;
    // The hook writes into the same preferences file that the game will use. The file is closed
    // again before the game is built, so the boot finds the values already stored, as after an
    // earlier run.
    explicit Home(std::function<void()> before = nullptr) {
        ShellOptions o;
        o.firstLaunch = false;
        if (before) {
            Prefs::Open((data.path / "prefs.sqlite").string());
            before();
            Prefs::Close();
        }
        g = std::make_unique<ShellGame>(data.path, o);
    }
};

TEST(HomeScreen, RatePromptOpensOnlyAfterEnoughRunsAndUntilPostponedTwice) {
    const int enough = 5; // the tuning value's default
    const struct {
        int rateLater;
        int playCount;
        bool opens;
    } cases[] = {{0, enough, true}, {1, enough + 3, true}, {0, enough - 1, false}, {2, 50, false}, {99, 50, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.rateLater) + " later, " + std::to_string(c.playCount) + " runs");
        Home h([&] {
            Prefs::Current().SetInt("RateLater", c.rateLater);
            Prefs::Current().SetInt("PlayCount", c.playCount);
        });
        ASSERT_TRUE(h.g->WaitForHome());
        ASSERT_EQ(RemoteVariables::PlayCountToRate(), enough);
        EXPECT_EQ(PopupUI::FindOpen("RateUs") != nullptr, c.opens);
        // The default of -1 tells a missing key from a stored 0, so the count must really have
        // been written back as 0 when the prompt opened.
        EXPECT_EQ(Prefs::Current().GetInt("PlayCount", -1), c.opens ? 0 : c.playCount) << "opening resets the count";
        if (!c.opens) continue;
        EXPECT_EQ(Configuration::instance->GetCurrentLocation(), "RATE_US");
        ASSERT_TRUE(h.g->Tap(PopupUI::FindOpen("RateUs")->gameObject(), "Window/Later"));
        // In the second case this goes from 1 to 2, the value at which the fourth case no longer
        // opens the prompt.
        EXPECT_EQ(Prefs::Current().GetInt("RateLater", 0), c.rateLater + 1);
    }
}

TEST(HomeScreen, DailyGiftOpensWhenTheGiftsSayOneIsClaimable) {
    // Day 0 is a real day and must open the dialog. Only a negative number means that there is
    // nothing to claim.
    for (int day : {-1, 0, 3}) {
        SCOPED_TRACE(day);
        Home h; // the boot registers the gifts' own hook: this one stands in for it
        // The order matters: set before the boot, the hook would be overwritten by the boot's own,
        // and set after home is up, it would come too late for the dialog.
        HomeManager::dailyGiftActiveDay = [day] { return day; };
        ASSERT_TRUE(h.g->WaitForHome());
        EXPECT_EQ(PopupUI::FindOpen("DailyGift") != nullptr, day >= 0);
    }
    // The hook is static and outlives each Home, so it is left answering "nothing to claim" for
    // the tests that follow.
    HomeManager::dailyGiftActiveDay = [] { return -1; };
}

TEST(HomeScreen, TabsCrossFadeTheirBackgroundsAndIgnoreTapsMidway) {
    Home h;
    ASSERT_TRUE(h.g->WaitForHome());
    HomeManager* home = HomeManager::instance;
    ASSERT_TRUE(home->TabShown(0));
    ASSERT_TRUE(h.g->TapHome("TabBar/TabSettings"));
    EXPECT_TRUE(home->onTransition);
    EXPECT_TRUE(home->bg1->gameObject()->IsActiveSelf() && home->bg2->gameObject()->IsActiveSelf()) << "both while fading";
    // Backgrounds are indexed by tab, and settings is tab 4. The incoming picture is on the second
    // image, while the first still shows the old tab.
    EXPECT_EQ(home->bg2->sprite, home->bgs[4]);
    // Both values are taken from the same frame in the middle of the fade. One image gains what
    // the other loses, so together they stay near 1.
    const float a2 = home->bg2->color.a, a1 = home->bg1->color.a;
    EXPECT_GT(a2, 0);
    EXPECT_LT(a2, 1);
    EXPECT_NEAR(a1 + a2, 1, 0.05f);
    ASSERT_TRUE(h.g->TapHome("TabBar/TabBalls")) << "a tap during the fade";
    // This is long enough for the fade to end. Settings being shown afterwards also proves that
    // the tap on the balls tab was not kept and carried out later.
    h.g->StepFor(0.4);
    EXPECT_TRUE(home->TabShown(4)) << "the tap mid-fade was ignored";
    EXPECT_FALSE(home->bg1->gameObject()->IsActiveSelf());
    EXPECT_TRUE(home->tabButtons[4]->transform.GetChild(0)->gameObject()->IsActiveSelf()) << "highlight moves";
    EXPECT_FALSE(home->tabButtons[0]->transform.GetChild(0)->gameObject()->IsActiveSelf());
    EXPECT_EQ(Configuration::instance->GetCurrentLocation(), "SETTINGS");
    for (int tab = 0; tab < HomeManager::kTabs; ++tab) EXPECT_EQ(home->panels[tab]->IsActiveSelf(), tab == 4) << tab;
    ASSERT_TRUE(h.g->TapHome("TabBar/TabBalls"));
    h.g->StepFor(0.4);
    EXPECT_TRUE(home->TabShown(1));
    EXPECT_EQ(Configuration::instance->GetCurrentLocation(), "BALL_LIST");
    // The two images take turns: the first change left the first image hidden, so it now brings in
    // the background of tab 1.
    EXPECT_EQ(home->bg1->sprite, home->bgs[1]) << "the hidden one takes the next tab";
}

TEST(HomeScreen, AchievementsBadgeShowsWhileAShareIsOpenOrNobodyIsLoggedIn) {
    Home h;
    ASSERT_TRUE(h.g->WaitForHome());
    const struct {
        bool share, loggedIn, shown;
    } cases[] = {{false, false, true}, {true, false, true}, {true, true, true}, {false, true, false}};
    // The badge shows when a share is open or when nobody is logged in. Only the last case, no
    // share and a logged-in player, hides it.
    for (const auto& c : cases) {
        HomeManager::socialShareAvailable = [c] { return c.share; };
        HomeManager::playerLoggedIn = [c] { return c.loggedIn; };
        // The hooks are swapped while home is running, so one frame must be enough for the badge
        // to follow them.
        h.g->hb->Step();
        EXPECT_EQ(HomeManager::instance->achievementBadge->IsActiveSelf(), c.shown) << c.share << c.loggedIn;
    }
    HomeManager::socialShareAvailable = [] { return false; };
    HomeManager::playerLoggedIn = [] { return false; };
}

TEST(HomeScreen, SettingsSwitchesFlipStoreAndRedrawInTheLanguage) {
    Home h;
    ASSERT_TRUE(h.g->WaitForHome());
    ASSERT_TRUE(h.g->TapHome("TabBar/TabSettings"));
    h.g->StepFor(0.4);
    auto* list = HomeManager::instance->panels[4]->GetComponent<SettingList>();
    EXPECT_EQ(list->music.text->text, LocalizationManager::Text("ON"));
    ASSERT_TRUE(h.g->TapHome("Panels/Settings/ScrollView/Music"));
    // The default is 1, so reading 0 proves that the switch was stored. The same tap must also
    // reach the live configuration and the row's text and pictures, which are checked next.
    EXPECT_EQ(Prefs::Current().GetInt("music", 1), 0);
    EXPECT_FALSE(Configuration::instance->musicIsOn);
    EXPECT_EQ(list->music.text->text, LocalizationManager::Text("OFF"));
    EXPECT_TRUE(list->music.off->IsActiveSelf());
    EXPECT_FALSE(list->music.image->IsEnabled());
    ASSERT_TRUE(h.g->TapHome("Panels/Settings/ScrollView/Sound"));
    EXPECT_EQ(Prefs::Current().GetInt("sound", 1), 0);
    EXPECT_EQ(list->sound.text->text, LocalizationManager::Text("OFF"));
    EXPECT_EQ(list->versionText->text, "V" + Util::appVersion);
    ASSERT_TRUE(h.g->TapHome("Panels/Settings/ScrollView/Credit"));
    EXPECT_TRUE(PopupUI::FindOpen("Credit"));
}

TEST(HomeScreen, PlayStartsTheCurrentSongInItsThemeScene) {
    Home h;
    ASSERT_TRUE(h.g->WaitForHome());
    // Copied before the tap, so the theme is looked up below for the song that was current when
    // Play was pressed.
    const std::string song = CoreData::instance->GetCurrentSong().path;
    EXPECT_EQ(HomeManager::instance->songName->text, CoreData::instance->GetCurrentSong().name);
    ASSERT_TRUE(h.g->TapHome("Panels/HomePanel/Play"));
    EXPECT_TRUE(SceneFader::instance->isAnimated);
    SceneFader::instance->FadeTo("Home", ""); // a second request while one runs is ignored
    // Searching backwards from position 0 is a "starts with" test, so any theme scene ends the
    // wait. Had the request for Home been taken, no theme scene would come and the wait would run
    // out.
    ASSERT_TRUE(h.g->StepUntil([] { return SceneManager::GetActiveSceneName().rfind("Theme", 0) == 0; }, 10));
    EXPECT_EQ(SceneManager::GetActiveSceneName(), "Theme" + std::to_string(CoreData::GetSelectedTheme(song)));
}

} // namespace
} // namespace pj
