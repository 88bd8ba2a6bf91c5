// Dialog behaviour shared by every popup: the show and hide routines of both kinds, what Close
// records, destroy or keep on close; and the message popup's button actions.
#include <gtest/gtest.h>

#include "data/configuration.h"
#include "engine/tween.h"
#include "engine/ui/graphic.h"
#include "gameplay/continue_ui.h"
#include "gameplay/ui_controller.h"
#include "shell/popup_ui.h"
#include "shell/scene_fader.h"
#include "tests/shell/shell_fixture.h"

namespace pj {
namespace {

using test::ShellGame;
using test::ShellOptions;
using test::TempDir;

// Boots the whole game headless to the home screen, opens one dialog at a time and steps simulated
// frames to see what its show and hide routines have done so far. Open goes through
// Util::ShowPopUp and returns the PopupUI, whose position, alpha and activity the tests read at
// the start, partway through and after the routine. The results are also read from process-wide
// state such as Configuration::instance, PopupUI::Live() and MessagePopup::instance, which
// ShellGame resets when it is built and destroyed.
struct Popups : ::testing::Test {
    // Declared before g because members are destroyed in reverse order: the game shuts down before
    // its data folder is removed.
    TempDir data;
    std::unique_ptr<ShellGame> g;
    void SetUp() override {
        ShellOptions o;
        o.firstLaunch = false;
        g = std::make_unique<ShellGame>(data.path, o);
        ASSERT_TRUE(g->WaitForHome());
    }
    // A dialog opened by name with the given routine kind.
    PopupUI* Open(const std::string& name, PopupAnimation type, bool destroyOnClose = true) {
        GameObject* o = Util::ShowPopUp(name);
        if (!o) return nullptr;
        PopupUI* p = o->GetComponent<PopupUI>();
        p->destroyOnClose = destroyOnClose;
        // A mismatch is reported but the dialog is still returned, so the caller's own checks run
        // as well.
        EXPECT_EQ(p->type, type) << name << " is built with the other routine";
        return p;
    }
};

TEST_F(Popups, SlideDownMovesTheWindowFromMoveYAndFadesTheBackdropIn) {
    PopupUI* p = Open("RateUs", PopupAnimation::SLIDEDOWN);
    ASSERT_TRUE(p && p->panel && p->bg);
    // No frame has been stepped since Open, so these are the starting values of the routine.
    EXPECT_FLOAT_EQ(p->panel->anchoredPosition.y, p->moveY);
    EXPECT_FLOAT_EQ(p->bg->color.a, 0);
    // Three frames of 1/60 s, a sixth of a 0.3 s slide. The 0.3 s stepped further down then passes
    // its end with a little to spare.
    g->StepFor(0.05);
    const float early = p->panel->anchoredPosition.y;
    EXPECT_LT(early, p->moveY * 0.5f) << "ease-out: most of the way in the first sixth";
    EXPECT_GT(early, 0);
    g->StepFor(0.3);
    EXPECT_NEAR(p->panel->anchoredPosition.y, 0, 0.5f);
    EXPECT_NEAR(p->bg->color.a, p->bgAlpha, 1e-3f);
    EXPECT_EQ(Configuration::instance->GetCurrentLocation(), "RATE_US");
    p->Close();
    g->StepFor(0.05);
    EXPECT_LT(p->panel->anchoredPosition.y, p->moveY * 0.1f) << "ease-in: it leaves slowly at first";
    g->StepFor(0.3);
    // The dialog has been destroyed by now, so p must not be used any more; the checks go through
    // the static lists instead.
    EXPECT_FALSE(PopupUI::FindOpen("RateUs"));
    EXPECT_TRUE(PopupUI::Live().empty()) << "destroyed on close";
    EXPECT_EQ(Configuration::instance->current_popup, LOCATION_NAME::POPUP_CLOSE);
    EXPECT_EQ(Configuration::instance->GetCurrentLocation(), "HOME");
}

TEST_F(Popups, FadeInHidesTheWindowOnCloseAndAKeptDialogIsOnlyDeactivated) {
    PopupUI* p = Open("ExitPopUp", PopupAnimation::FADEIN, false);
    ASSERT_TRUE(p);
    EXPECT_FLOAT_EQ(p->panel->anchoredPosition.y, 0) << "a fade does not move";
    g->StepFor(0.35);
    // Taken after the opening has settled, so the difference below counts only what Close plays.
    const int clicks = static_cast<int>(MobileServices::instance().PlayedSounds().size());
    p->Close();
    EXPECT_FALSE(p->panel->gameObject()->IsActiveSelf()) << "the window goes at once";
    EXPECT_EQ(static_cast<int>(MobileServices::instance().PlayedSounds().size()), clicks + 1) << "the button sound";
    p->Close(); // a second close while closing changes nothing
    g->StepFor(0.35);
    // With destroyOnClose off the object outlives its close, which is why p may still be read and
    // activated again below.
    ASSERT_EQ(PopupUI::Live().size(), 1u) << "kept";
    EXPECT_FALSE(p->gameObject()->IsActiveSelf());
    p->gameObject()->SetActive(true);
    EXPECT_TRUE(p->IsOpen()) << "shown again, it opens again";
    EXPECT_TRUE(p->panel->gameObject()->IsActiveSelf());
}

// Both halves start from tab 4 and tap the same button, so the tab shown at the end depends on
// func alone: 1 leads to tab 0, 0 stays on tab 4.
TEST_F(Popups, MessageButtonDoesWhatItsFuncSays) {
    // func 1 on the home screen: home again (the tab shown is the song's).
    HomeManager::instance->ChangeContentTo(4);
    g->StepFor(0.4);
    Util::ShowMessage("one", 1);
    g->StepFor(0.4);
    // Tap returns false for a missing or inactive object, so this also proves that the button is
    // there and shown.
    ASSERT_TRUE(g->Tap(MessagePopup::instance->gameObject(), "Window/Ok"));
    g->StepFor(0.4);
    EXPECT_TRUE(HomeManager::instance->TabShown(0));
    EXPECT_EQ(Configuration::instance->GetCurrentLocation(), "HOME");
    // func 0: nothing but closing.
    HomeManager::instance->ChangeContentTo(4);
    g->StepFor(0.4);
    Util::ShowMessage("zero", 0);
    g->StepFor(0.4);
    ASSERT_TRUE(g->Tap(MessagePopup::instance->gameObject(), "Window/Ok"));
    g->StepFor(0.4);
    EXPECT_TRUE(HomeManager::instance->TabShown(4));
    EXPECT_FALSE(MessagePopup::instance);
}

TEST(MessagePopup, TheStoresSaveFailuresOpenItForTheWholeProcess) {
    TempDir data;
    ShellOptions o;
    o.firstLaunch = false;
    ShellGame g(data.path, o);
    ASSERT_TRUE(g.WaitForHome());
    // The event is raised directly, so no file has to fail for the message to open.
    RemoteFilesData::OnTextFileError().Invoke("cannot save the table");
    ASSERT_TRUE(MessagePopup::instance);
    EXPECT_EQ(MessagePopup::instance->text->text, "cannot save the table");
    EXPECT_EQ(MessagePopup::instance->func, 0);
    // Through a scene change the listening goes on.
    SceneFader::instance->FadeTo("Home", "");
    ASSERT_TRUE(g.WaitForHome());
    RemoteFilesData::OnLocalSongError().Invoke("cannot import");
    ASSERT_TRUE(MessagePopup::instance);
    // The text differs from the first message, so one left over from before the scene change could
    // not pass here.
    EXPECT_EQ(MessagePopup::instance->text->text, "cannot import");
}

} // namespace
} // namespace pj
