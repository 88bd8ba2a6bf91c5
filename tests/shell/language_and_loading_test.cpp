// The language dialog (buttons named by column, the chosen marker, a choice stored and loaded
// with the reading direction) and the loading screen (its wait, the retry of the catalogue,
// home built in the background).
#include <gtest/gtest.h>

#include "data/configuration.h"
#include "data/remote_files_data.h"
#include "engine/prefs.h"
#include "engine/scene_manager.h"
#include "engine/ui/graphic.h"
#include "tuning/remote_variables.h"
#include "services/local_config_source.h"
#include "shell/language_selection.h"
#include "shell/loading_screen.h"
#include "shell/scene_fader.h"
#include "tests/shell/shell_fixture.h"

namespace pj {
namespace {

using test::ShellGame;
using test::ShellOptions;
using test::TempDir;

// German is stored before the boot, so the dialog has to open with that button marked. The test
// then chooses the same language, which changes nothing, and after it Arabic, which must move the
// marker, load the texts and mirror the layout.
TEST(LanguageSelection, MarksTheStoredLanguageAndAChoiceLoadsItRightToLeftWhereItReadsSo) {
    TempDir data;
    ShellOptions o;
    o.firstLaunch = false;
    o.language = "German";
    ShellGame g(data.path, o);
    ASSERT_TRUE(g.WaitForHome());
    ASSERT_TRUE(Util::ShowPopUp("LanguageSelection"));
    g.StepFor(0.4);
    LanguageSelection* ls = LanguageSelection::instance;
    ASSERT_TRUE(ls);
    GameObject* german = ls->langContainer->Find("German");
    GameObject* arabic = ls->langContainer->Find("Arabic");
    ASSERT_TRUE(german && arabic);
    EXPECT_FALSE(german->Find("Deactive")->IsActiveSelf());
    EXPECT_TRUE(arabic->Find("Deactive")->IsActiveSelf());
    // The marker is a single object that is moved under the chosen button, so its parent tells
    // which language is marked.
    EXPECT_EQ(ls->langActive->transform.Parent(), &german->transform);
    EXPECT_EQ(ls->langText->text, "Deutsch");
    EXPECT_EQ(Configuration::instance->GetCurrentLocation(), "LANGUAGE_SELECTION");

    // The chosen one again: only the button sound.
    const size_t sounds = MobileServices::instance().PlayedSounds().size();
    ASSERT_TRUE(g.Tap(german));
    EXPECT_EQ(MobileServices::instance().PlayedSounds().size(), sounds + 1);
    EXPECT_EQ(LocalizationManager::instance->currentLanguage, "German");

    // The stored choice, the loaded language and the text direction change within the tap itself.
    // Only the labels lag behind, which is why they are checked after a wait.
    ASSERT_TRUE(g.Tap(arabic));
    EXPECT_EQ(Configuration::GetLanguageID(), "Arabic");
    EXPECT_EQ(LocalizationManager::instance->currentLanguage, "Arabic");
    // Text uses the short code "ar", while the stored choice and the localization manager use the
    // column name "Arabic".
    EXPECT_EQ(Text::interfaceLanguage, "ar");
    EXPECT_TRUE(german->Find("Deactive")->IsActiveSelf());
    EXPECT_FALSE(arabic->Find("Deactive")->IsActiveSelf());
    EXPECT_EQ(ls->langActive->transform.Parent(), &arabic->transform);
    g.StepFor(0.3); // labels follow the change 0.25 s later
    Text* settingsLabel = HomeManager::instance->gameObject()->Find("TabBar/TabSettings/Text")->GetComponent<Text>();
    EXPECT_EQ(settingsLabel->text, LocalizationManager::Text("SETTINGS"));
    // Without this the check above could pass with both sides still in English.
    EXPECT_NE(settingsLabel->text, "Settings");
    // Start-side layout follows: the first tab now sits at the right.
    const float homeX = HomeManager::instance->tabButtons[0]->GetComponent<RectTransform>()->ScreenRect().center().x;
    const float settingsX = HomeManager::instance->tabButtons[4]->GetComponent<RectTransform>()->ScreenRect().center().x;
    EXPECT_GT(homeX, settingsX);
}

TEST(LanguageSelection, AChoiceKeepsANewerDownloadedTable) {
    TempDir data;
    ShellOptions o;
    o.firstLaunch = false;
    ShellGame g(data.path, o);
    ASSERT_TRUE(g.WaitForHome());
    // A downloaded table, newer than the built-in one, with its own text.
    std::string table = LocalizationManager::BuiltInTableText();
    const std::string from = "Choose your language";
    ASSERT_NE(table.find(from), std::string::npos);
    // The new text has no comma, so the row keeps its columns. Only the text differs from the
    // built-in table, which lets the last check tell which of the two was loaded.
    table.replace(table.find(from), from.size(), "Pick a language (newer table)");
    ASSERT_TRUE(RemoteFilesData::SaveFile(table, "localization.csv"));
    // Saving the file is not enough: the stored version is what marks the downloaded table as
    // newer than the built-in one.
    Configuration::SetLanguageVersion("99.0");
    ASSERT_TRUE(Util::ShowPopUp("LanguageSelection"));
    g.StepFor(0.4);
    // Choosing the current language again only plays the button sound. Going to French first makes
    // the choice of English a real change that loads a table.
    ASSERT_TRUE(g.Tap(LanguageSelection::instance->langContainer->Find("French")));
    ASSERT_TRUE(g.Tap(LanguageSelection::instance->langContainer->Find("English")));
    EXPECT_EQ(LocalizationManager::Text("SELECT_LANGUAGE"), "Pick a language (newer table)");
}

TEST(LoadingScreen, TheLocalConfigurationAnswersAtOnceSoTheWaitIsTheMinimumOnly) {
    TempDir data;
    ShellOptions o;
    o.firstLaunch = false;
    ShellGame g(data.path, o);
    // Checked before the first step, so the values must have arrived during construction and not
    // in a later frame.
    EXPECT_TRUE(RemoteVariables::loaded()) << "filled during the boot, not a second later";
    g.hb->Step();
    ASSERT_EQ(SceneManager::GetActiveSceneName(), "Loading");
    const float min = LoadingScreen::instance->minLoadingTime;
    double t = 0;
    // The condition adds a sixtieth of a second each time it is asked, so the wait is counted in
    // simulated frames and does not depend on how fast the machine runs.
    ASSERT_TRUE(g.StepUntil([&] {
        t += 1.0 / 60;
        return g.AtHome();
    }));
    EXPECT_GE(t, min);
    EXPECT_LT(t, min + 0.25) << "home follows the minimum time, without a forced refresh or a fade-in";
    EXPECT_FALSE(SceneFader::instance->canvasShown);
}

TEST(LoadingScreen, WithoutACatalogueItAsksTheStoreAgainEachLoadingTimeAndAQuarter) {
    // One folder stands for the device and the other for the remote store. Nothing is written to
    // the store, so the song configuration requested from it is not there.
    TempDir data, store;
    ShellOptions o;
    o.firstLaunch = false;
    o.configPath = "file://" + (store.path / "songconfig.json").string();
    o.dataPath = "file://" + store.path.string();
    // No package catalogue either: the copy shipped in the assets is kept away.
    ShellGame g(data.path, o);
    // The built-in catalogue is static, so it is saved here and put back below, both to let this
    // test's retry succeed and to leave it in place for later tests.
    const std::string shipped = RemoteFilesData::builtInCatalogue;
    RemoteFilesData::builtInCatalogue.clear();
    // The boot may already have filled the list, and a catalogue in memory would let home open
    // without any retry.
    RemoteFilesData::instance->songList = {};
    const float min = LoadingScreen::instance ? LoadingScreen::instance->minLoadingTime : 0.3f;
    g.hb->Step();
    ASSERT_TRUE(LoadingScreen::instance);
    // With a minimum of 0.3 s a retry comes every 0.55 s. This steps 2.25 s, just past the fourth
    // retry at 2.2 s and well before a fifth at 2.75 s.
    g.StepFor(4 * (min + 0.25) + 0.05);
    EXPECT_FALSE(g.AtHome()) << "nothing to show yet";
    EXPECT_EQ(LoadingScreen::instance->catalogueRetries, 4);
    EXPECT_EQ(Configuration::instance->GetCurrentLocation(), "LOADING_GAME");
    // A retry reads the catalogue the device has: once there is one, home follows.
    RemoteFilesData::builtInCatalogue = shipped;
    EXPECT_TRUE(g.WaitForHome(3));
    // The loading screen must be gone once home is up, and its instance pointer must be cleared
    // with it.
    EXPECT_EQ(LoadingScreen::instance, nullptr);
}

TEST(LocalConfigSource, ReadsAFlatObjectOfTextsNumbersAndFlags) {
    const struct {
        const char* json;
        bool ok;
        // Values are kept as texts whatever their type in the file: the number 7.5 becomes "7.5"
        // and true becomes "1".
        LocalConfigSource::Values values;
    } cases[] = {
        {R"({"BallSpeed": 7.5, "Block_Total": 12, "ActiveBanner": true, "Distance_MinMax1": "2:5"})",
         true,
         {{"ActiveBanner", "1"}, {"BallSpeed", "7.5"}, {"Block_Total", "12"}, {"Distance_MinMax1", "2:5"}}},
        {"{}", true, {}},
        {R"([1, 2])", false, {}},
        {R"({"a": {"nested": 1}})", false, {}},
        {R"({"a": null})", false, {}},
        {R"({"a": 1,)", false, {}},
        {"", false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        // The map starts with an entry that no case expects, so Parse must empty it when it
        // succeeds with "{}" as well as when it fails.
        LocalConfigSource::Values v{{"left", "over"}};
        std::string error;
        EXPECT_EQ(LocalConfigSource::Parse(c.json, v, &error), c.ok) << error;
        EXPECT_EQ(v, c.values) << "nothing half-read is kept";
        // The message and the result must agree: a failure always gives a reason, and a success
        // leaves the message empty.
        EXPECT_EQ(error.empty(), c.ok);
    }
}

} // namespace
} // namespace pj
