// A player's way through the app shell, headless and through the pointer: a fresh install
// loads, plays the tutorial run and comes home; a second launch opens home without it; a song
// that is not on the device downloads from nginx with a moving bar and plays; a download that
// fails shows the localised message and its button leads home; the back key walks its list of
// dialogs and home tabs and ends in the exit prompt, which quits.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "data/configuration.h"
#include "data/core_data.h"
#include "data/remote_files_data.h"
#include "engine/platform/platform_services.h"
#include "engine/prefs.h"
#include "engine/scene_manager.h"
#include "engine/ui/graphic.h"
#include "gameplay/game_controller.h"
#include "gameplay/spawner.h"
#include "gameplay/ui_controller.h"
#include "scenes/popups.h"
#include "shell/popup_ui.h"
#include "shell/scene_fader.h"
#include "tests/shell/shell_fixture.h"
#include "tests/support/fault_server.h"
#include "tests/support/nginx_server.h"

namespace pj {
namespace {

using test::ShellGame;
using test::ShellOptions;
using test::TempDir;
namespace fs = std::filesystem;

// Reads in binary so the served bytes equal those on disk. A file that cannot be opened gives an
// empty string, not an error.
std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// True only with both objects alive and a scene name that begins with "Theme". The null checks
// matter because it is polled during loading.
bool InPlayScene() {
    return GameController::controller && Spawner::Intance && SceneManager::GetActiveSceneName().rfind("Theme", 0) == 0;
}
// Safe to poll before any play scene exists, since each pointer is checked before it is used.
bool RunOverShown() {
    return UIController::ui && UIController::ui->gameover && UIController::ui->gameover->IsActiveInHierarchy();
}

TEST(ShellJourney, FreshInstallPlaysTheTutorialThenComesHomeAndTheNextLaunchOpensHome) {
    // Declared outside the inner block so that the directory survives the first game. The block's
    // end destroys that game, and the second one starts from what it left behind.
    TempDir data;
    {
        ShellOptions o;
        o.autoplay = true;
        o.botStopAfter = 6;
        ShellGame g(data.path, o);
        // A single step, since the loading scene has to be checked before the game moves on to the
        // tutorial.
        g.hb->Step();
        EXPECT_EQ(SceneManager::GetActiveSceneName(), "Loading") << "the loading screen is the first scene";
        ASSERT_TRUE(g.StepUntil(InPlayScene, 15)) << "the first launch goes into the tutorial run";
        EXPECT_TRUE(Configuration::instance->isTutorial);
        EXPECT_FALSE(Configuration::IntroIsOn()) << "the intro is over once the tutorial starts";
        EXPECT_FALSE(HomeManager::instance) << "no home screen on the way in";
        ASSERT_TRUE(g.StepUntil(RunOverShown, 60)) << "the bot lets the ball fall after 6 landings";
        // The back key leads home from the results screen (its home button: results_journey_test).
        g.hb->PressBack();
        ASSERT_TRUE(g.WaitForHome());
        EXPECT_EQ(Configuration::instance->GetCurrentLocation(), "HOME");
        EXPECT_EQ(Prefs::Current().GetInt("PlayCount", 0), 1);
    }
    // Built without options, so no first launch is switched off here: opening home has to follow
    // from the data the first game stored.
    ShellGame again(data.path);
    // Waits for either outcome, so a launch that wrongly enters the tutorial fails on the next
    // check with its message instead of running into the time limit.
    ASSERT_TRUE(again.StepUntil([&] { return again.AtHome() || InPlayScene(); }, 15));
    EXPECT_TRUE(again.AtHome()) << "a second launch opens home, not the tutorial";
    EXPECT_FALSE(Configuration::instance->isTutorial);
}

// The shipped store copied for nginx, with one song that is not in the package.
struct HttpStore {
    // Declared before the server so that it is destroyed after it, and nginx never loses its root
    // while running.
    TempDir dir;
    std::unique_ptr<test::NginxServer> nginx;
    explicit HttpStore(const std::string& rate) {
        // A temporary directory is commonly private to its owner, and nginx may serve from another
        // user. The mode set here is 0755: full access for the owner, read and enter for the
        // others.
        fs::permissions(dir.path, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read |
                                      fs::perms::others_exec);
        fs::copy(fs::path(PONDJUMP_SOURCE_DIR) / "assets/remote", dir.path, fs::copy_options::recursive);
        // Copied files keep the permissions of their source, so read is added on everything.
        // Directories also get execute, without which their contents cannot be reached. The add
        // option leaves existing bits in place.
        for (const auto& e : fs::recursive_directory_iterator(dir.path))
            fs::permissions(e.path(),
                            fs::perms::others_read | fs::perms::group_read |
                                (e.is_directory() ? fs::perms::others_exec | fs::perms::group_exec : fs::perms::none),
                            fs::perm_options::add);
        test::NginxOptions no;
        no.root = dir.path.string();
        // Slows the transfer, so the download lasts over several frames and the bar can be sampled
        // between its ends.
        no.limitRate = rate;
        nginx = std::make_unique<test::NginxServer>(no);
    }
};

TEST(ShellJourney, ASongNotOnTheDeviceDownloadsFromHomeWithAMovingBarAndPlays) {
    // Skips instead of failing on a machine without nginx, before the store is copied.
    if (test::NginxServer::Binary().empty()) GTEST_SKIP() << "nginx is not installed";
    HttpStore store("1m");
    ASSERT_TRUE(store.nginx->Start()) << store.nginx->error();
    TempDir data;
    ShellOptions o;
    o.firstLaunch = false;
    // Both the catalogue and the songs come from the local server, so the test needs no outside
    // network.
    o.configPath = store.nginx->Url("/songconfig.json");
    o.dataPath = store.nginx->Url("");
    ShellGame g(data.path, o);
    // The Served variant is used wherever progress depends on answers from the server.
    ASSERT_TRUE(g.StepUntilServed([&] { return g.AtHome(); }));
    g.StepFor(0.5);
    // A catalogue song that only the store has becomes the current song, as the song list would.
    const std::string song = "fur_elise.mp3";
    // These two checks set the stage: the song has to be in the catalogue and absent from the
    // device, otherwise Play would have nothing to download and the bar would prove nothing.
    ASSERT_TRUE(RemoteFilesData::instance->songList.Contains(song));
    ASSERT_FALSE(fs::exists(data.path / song));
    CoreData::SetCurrentSong(song);
    // Shows home again after the song was changed underneath it, so that Play acts on the new one.
    HomeManager::instance->ShowHome();
    ASSERT_TRUE(g.TapHome("Panels/HomePanel/Play"));
    // Filled once per poll while the bar is shown, so it holds the bar's course in order, repeats
    // included.
    std::vector<float> fills;
    bool tipsShown = false;
    ASSERT_TRUE(g.StepUntilServed(
        [&] {
            SceneFader* f = SceneFader::instance;
            if (f->loadingBarShown) {
                fills.push_back(f->loadingFill);
                // Stays true once the tips were seen, because they may be gone again by the time
                // the play scene is reached.
                tipsShown = tipsShown || PopupUI::FindOpen("Tips");
                EXPECT_TRUE(f->loadingBar->IsActiveInHierarchy()) << "the bar is on the screen, not only in the state";
            }
            return InPlayScene();
        },
        30));
    // An empty or single-entry list counts as sorted, so a minimum of samples is required first.
    // Equal neighbours are allowed: 0.1, 0.1, 0.6, 1.0 passes, while 0.4, 0.3 fails. The first
    // sample below a half shows that the bar did not start near its end.
    ASSERT_GE(fills.size(), 3u);
    EXPECT_TRUE(std::is_sorted(fills.begin(), fills.end())) << "the bar only moves forward";
    EXPECT_LT(fills.front(), 0.5f);
    EXPECT_FLOAT_EQ(fills.back(), 1.0f);
    EXPECT_EQ(SceneFader::instance->percentText, "100%");
    EXPECT_TRUE(tipsShown) << "the player waits on the tips";
    EXPECT_TRUE(fs::exists(data.path / song));
    EXPECT_EQ(SceneManager::GetActiveSceneName(), "Theme" + std::to_string(CoreData::GetSelectedTheme(song)));
}

TEST(ShellJourney, AFailedDownloadShowsTheLocalisedMessageWhoseButtonLeadsHome) {
    test::FaultServer server;
    ASSERT_TRUE(server.Start());
    const std::string catalogue = ReadFile(fs::path(PONDJUMP_SOURCE_DIR) / "assets/remote/songconfig.json");
    // The catalogue is served properly so that home opens as usual. Only the song fails, under
    // both of its file names, so neither can rescue the download.
    server.Serve("/songconfig.json", test::FaultServer::Route::File(catalogue, "application/json"));
    server.Serve("/fur_elise.bin", test::FaultServer::Route::Status(404));
    server.Serve("/fur_elise.mp3", test::FaultServer::Route::Status(404));
    TempDir data;
    ShellOptions o;
    o.firstLaunch = false;
    o.language = "German";
    o.configPath = server.Url("/songconfig.json");
    o.dataPath = server.Url("");
    ShellGame g(data.path, o);
    ASSERT_TRUE(g.StepUntilServed([&] { return g.AtHome(); }));
    g.StepFor(0.5);
    CoreData::SetCurrentSong("fur_elise.mp3");
    ASSERT_TRUE(g.TapHome("Panels/HomePanel/Play"));
    // Waits for the dialog to be open and not merely created, since its text and function are read
    // next.
    ASSERT_TRUE(g.StepUntilServed([] { return MessagePopup::instance && MessagePopup::instance->IsOpen(); }, 15));
    const std::string expected = LocalizationManager::Text("DOWNLOAD_FAILED");
    EXPECT_NE(expected, "DOWNLOAD FAILED") << "the table's German text, not the key";
    EXPECT_EQ(MessagePopup::instance->text->text, expected);
    EXPECT_EQ(MessagePopup::instance->func, 1);
    EXPECT_FALSE(SceneFader::instance->canvasShown) << "the fader has stepped aside";
    // Lets the dialog finish opening before its button is tapped.
    g.StepFor(0.4);
    ASSERT_TRUE(g.Tap(MessagePopup::instance->gameObject(), "Window/Ok"));
    g.StepFor(0.5);
    EXPECT_FALSE(MessagePopup::instance) << "the message closed and went away";
    EXPECT_TRUE(g.AtHome());
    EXPECT_EQ(Configuration::instance->GetCurrentLocation(), "HOME");
    EXPECT_FALSE(InPlayScene());
}

TEST(ShellJourney, TheBackKeyWalksItsListThenTheHomeTabsThenTheExitPrompt) {
    TempDir data;
    ShellOptions o;
    o.firstLaunch = false;
    ShellGame g(data.path, o);
    ASSERT_TRUE(g.WaitForHome());
    MobileServices::instance().SetInternetAvailable(true);
    // Opened in the reverse of the order the key closes them, so each press shows the order.
    const std::vector<std::string> order = {"MessagePopup", "Shop",      "FreeVideo", "LanguageSelection",
                                            "Tips",         "DailyGift", "Challenge", "Credit"};
    // Credit opens first and MessagePopup last. Each call is asserted, because a dialog that
    // failed to open would make the closing order below meaningless.
    for (auto it = order.rbegin(); it != order.rend(); ++it) ASSERT_TRUE(Util::ShowPopUp(*it)) << *it;
    g.StepFor(0.4);
    for (const std::string& name : order) {
        ASSERT_TRUE(PopupUI::FindOpen(name)) << name;
        g.hb->PressBack();
        g.StepFor(0.4);
        EXPECT_FALSE(PopupUI::FindOpen(name)) << name << " closes with that press";
        // Everything further down the list must survive this press. At Tips, that is DailyGift,
        // Challenge and Credit. This shows that one press closes one dialog only.
        for (const std::string& later : order)
            if (std::find(order.begin(), order.end(), later) > std::find(order.begin(), order.end(), name)) {
                EXPECT_TRUE(PopupUI::FindOpen(later)) << later << " stays open while " << name << " closes";
            }
    }
    // The home tabs: settings, then the song again.
    ASSERT_TRUE(g.TapHome("TabBar/TabSettings"));
    g.StepFor(0.4);
    ASSERT_TRUE(HomeManager::instance->TabShown(4));
    // With no dialog open, the key goes from tab 4 to tab 0 and must not bring up the exit prompt
    // on the same press.
    g.hb->PressBack();
    g.StepFor(0.4);
    EXPECT_TRUE(HomeManager::instance->TabShown(0));
    EXPECT_FALSE(PopupUI::FindOpen("ExitPopUp"));
    // Nothing left: the exit prompt; back closes it; again and Yes quits.
    g.hb->PressBack();
    g.StepFor(0.4);
    PopupUI* exitPrompt = PopupUI::FindOpen("ExitPopUp");
    ASSERT_TRUE(exitPrompt);
    g.hb->PressBack();
    g.StepFor(0.4);
    EXPECT_FALSE(PopupUI::FindOpen("ExitPopUp")) << "the exit prompt is first in the list";
    // The prompt is opened a second time because the previous press closed it. The pointer is
    // fetched again, as the old one belonged to the closed dialog.
    g.hb->PressBack();
    g.StepFor(0.4);
    exitPrompt = PopupUI::FindOpen("ExitPopUp");
    ASSERT_TRUE(exitPrompt);
    // Checked just before the tap, so the quit request can only come from Yes and not from the
    // back presses.
    EXPECT_FALSE(Application::IsQuitRequested());
    ASSERT_TRUE(g.Tap(exitPrompt->gameObject(), "Window/Yes"));
    EXPECT_TRUE(Application::IsQuitRequested());
}

TEST(ShellJourney, EveryNamedDialogOpensAndClosesThroughItsOwnButton) {
    TempDir data;
    ShellOptions o;
    o.firstLaunch = false;
    ShellGame g(data.path, o);
    ASSERT_TRUE(g.WaitForHome());
    MobileServices::instance().SetInternetAvailable(true);
    for (const std::string& name : DialogNames()) {
        SCOPED_TRACE(name);
        // MessagePopup goes through ShowMessage because it needs a text. The comma expression
        // shows it first and then takes its object, so both branches yield the dialog to test.
        GameObject* dialog = name == "MessagePopup" ? (Util::ShowMessage("hello", 0), MessagePopup::instance->gameObject())
                                                    : Util::ShowPopUp(name);
        ASSERT_TRUE(dialog);
        g.StepFor(0.4);
        PopupUI* popup = dialog->GetComponent<PopupUI>();
        ASSERT_TRUE(popup && popup->IsOpen());
        EXPECT_EQ(popup->popupName, name);
        // A dialog whose location is POPUP_CLOSE is left out of this check, as that value also
        // means that no popup is current.
        if (popup->location != LOCATION_NAME::POPUP_CLOSE) {
            EXPECT_EQ(Configuration::instance->GetCurrentLocation(), LocationName(popup->location));
        }
        // Its own way out: Close, else OK, else No, else Later; the credits close on any touch.
        bool tapped = false;
        // Tries the buttons in this order and stops at the first successful tap. A dialog with
        // both Close and Ok is closed by Close, and buttons that are absent or hidden are passed
        // over.
        for (const char* button : {"Window/Close", "Window/Ok", "Window/No", "Window/Later"})
            if (!tapped && dialog->Find(button) && dialog->Find(button)->IsActiveInHierarchy()) tapped = g.Tap(dialog, button);
        if (!tapped) tapped = g.Tap(dialog, "Window");
        ASSERT_TRUE(tapped);
        g.StepFor(0.4);
        EXPECT_FALSE(PopupUI::FindOpen(name)) << "closed";
        // The current popup has to be reset after every dialog, so the next round starts from a
        // home screen with nothing open.
        EXPECT_EQ(Configuration::instance->current_popup, LOCATION_NAME::POPUP_CLOSE);
    }
    EXPECT_TRUE(g.AtHome());
}

} // namespace
} // namespace pj
