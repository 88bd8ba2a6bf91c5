// The local providers of the small services: the share sheet and what it copies, the social
// network that stays logged out and answers on a later frame, the leaderboard, push messages,
// and the switches that choose the providers.
#include <gtest/gtest.h>

#include "engine/prefs.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"
#include "platform/headless/headless_backend.h"
#include "services/local/local_services.h"
#include "services/local/services_setup.h"
#include "services/local/share_panel.h"
#include "mobile/mobile_services.h"

namespace pj::test {
namespace {

// The constructor and the destructor both reset the shared MobileServices, so no provider or
// pending callback carries over between tests. The headless backend is a member, so it exists
// before the providers are installed and goes away only after the destructor's reset has run.
struct Services {
    HeadlessBackend hb;
    Services() {
        MobileServices::instance().ResetForTests();
        ServicesConfig c;
        c.analyticsFiles = false;
        InstallServices(c);
    }
    ~Services() { MobileServices::instance().ResetForTests(); }
};

TEST(LocalShare, TheSheetShowsTextAndLinkAndCopiesBothToTheClipboard) {
    Services s;
    std::string clipboard;
    // The hook is static but captures this test's local string by reference, so it is cleared at
    // the end of the test. Otherwise a later copy would write into a dead variable.
    SharePanel::clipboard = [&](const std::string& t) {
        clipboard = t;
        return true;
    };
    MobileServices::instance().ShareNative("I scored 464!", "https://example.org/app");
    SharePanel* panel = SharePanel::Current();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->messageText->text, "I scored 464!");
    EXPECT_EQ(panel->linkText->text, "https://example.org/app");
    EXPECT_FALSE(panel->copiedText->gameObject()->IsActiveSelf());
    panel->copyButton->Click();
    EXPECT_EQ(clipboard, "I scored 464!\nhttps://example.org/app");
    EXPECT_TRUE(panel->copiedText->gameObject()->IsActiveSelf());
    // A second share replaces the sheet; closing leaves none.
    MobileServices::instance().ShareTwitter("", "https://example.org/app");
    // The old pointer is only compared as an address here. The sheet it pointed to has been
    // replaced and must not be read through it any more.
    ASSERT_NE(SharePanel::Current(), panel);
    SharePanel::Current()->closeButton->Click();
    EXPECT_EQ(SharePanel::Current(), nullptr);
    SharePanel::clipboard = nullptr;
}

TEST(LocalSocial, StaysLoggedOutAndAnswersOnALaterFrameNeverInsideTheCall) {
    Services s;
    SocialService& social = MobileServices::instance().Social();
    int logins = 0;
    SocialService::LoginResult login;
    // The calls are counted as well as the result kept, so an answer that came twice would fail
    // the check for exactly one.
    social.Login({"public_profile", "email"}, [&](const SocialService::LoginResult& r) {
        ++logins;
        login = r;
    });
    EXPECT_EQ(logins, 0) << "a caller shows its overlay after asking";
    // Frames pass only when the test steps them, so the zero above proves the callback did not run
    // inside Login. Two frames leave room for the deferred answer without fixing which one carries
    // it.
    s.hb.StepFrames(2);
    EXPECT_EQ(logins, 1);
    EXPECT_FALSE(login.loggedIn);
    EXPECT_FALSE(social.IsLoggedIn());
    EXPECT_TRUE(social.AccessToken().empty());
    std::string graphError;
    // The string starts empty, so finding text in it proves both that the callback ran and that it
    // reported an error.
    social.GraphRequest("/me/friends", [&](const SocialService::GraphResult& r) { graphError = r.error; });
    s.hb.StepFrames(2);
    EXPECT_FALSE(graphError.empty());

    // The link share is the share sheet: closed without copying is a cancel, copied is a share.
    struct Case {
        bool copy;
        bool cancelled;
    } cases[] = {{false, true}, {true, false}};
    // The flag starts as false, which is also what the copied case expects. The answer count is
    // what shows that the callback ran in that case.
    for (const Case& c : cases) {
        int answers = 0;
        bool cancelled = false;
        social.ShareLink("https://example.org/app", [&](const SocialService::ShareResult& r) {
            ++answers;
            cancelled = r.cancelled;
        });
        ASSERT_NE(SharePanel::Current(), nullptr);
        if (c.copy) SharePanel::Current()->Copy();
        // Both cases close the sheet, and the answer is checked only after that. What differs is
        // whether Copy came first, so Copy followed by Close must still give one answer, not two.
        SharePanel::Current()->Close();
        s.hb.StepFrames(2);
        EXPECT_EQ(answers, 1);
        EXPECT_EQ(cancelled, c.cancelled);
    }
}

TEST(LocalGames, KeepsTheBestScorePerBoardAndPushDeliversMessages) {
    Services s;
    MobileServices& ms = MobileServices::instance();
    // The lower score comes second on purpose: 120 then 80 must leave 120, where a plain overwrite
    // would leave 80. The other board has its own entry and stays at 40.
    ms.SetLeaderBoard("Total", 120);
    ms.SetLeaderBoard("Total", 80);
    ms.SetLeaderBoard("fur_elise", 40);
    ms.ShowLeaderBoard();
    auto* games = ms.GamesAs<LocalGames>();
    ASSERT_NE(games, nullptr);
    EXPECT_EQ(games->best.at("Total"), 120);
    EXPECT_EQ(games->best.at("fur_elise"), 40);
    EXPECT_EQ(games->shown, 1);
    std::string received;
    ms.Push().Subscribe([](const std::string&) {}, [&](const std::string& id) { received = id; });
    // Deliver is called on the local provider's own type. The cast is to a reference, so a
    // different installed provider would throw and fail the test instead of giving a null pointer.
    dynamic_cast<LocalPush&>(ms.Push()).Deliver("reminder-2");
    s.hb.StepFrames(2);
    EXPECT_EQ(received, "reminder-2");
}

TEST(ServicesSetup, TheSettingsChooseTheAdNetworkAndTheSwitchOverridesThem) {
    // Prefs is shared by the whole process, so it is closed at both ends to keep these settings
    // apart from other tests.
    Prefs::Close();
    Prefs::Current().SetString("services_ad_outcome", "fail");
    Prefs::Current().SetInt("services_ad_banner", 1);
    ServicesConfig c = ReadServicesSettings();
    EXPECT_TRUE(c.localAds);
    EXPECT_EQ(c.ads.outcome, LocalAdOutcome::Fail);
    EXPECT_TRUE(c.ads.banner);
    // The config still holds Fail from the settings, so reading Silent afterwards shows that the
    // switch wins. "none" works on another field: it turns the local ads off. An unknown word is
    // reported by a false return.
    EXPECT_TRUE(ApplyAdsSwitch("silent", c));
    EXPECT_EQ(c.ads.outcome, LocalAdOutcome::Silent);
    EXPECT_TRUE(ApplyAdsSwitch("none", c));
    EXPECT_FALSE(c.localAds);
    EXPECT_FALSE(ApplyAdsSwitch("sometimes", c));
    Prefs::Current().SetString("services_ad_outcome", "sometimes");
    EXPECT_EQ(ReadServicesSettings().ads.outcome, LocalAdOutcome::Watch) << "an unknown setting keeps the default";
    Prefs::Current().SetString("services_ads", "none");
    EXPECT_FALSE(ReadServicesSettings().localAds);
    Prefs::Close();
}

} // namespace
} // namespace pj::test
