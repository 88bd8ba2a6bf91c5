// The ad controller on the built play scene: a watched revive video continues the run through
// the run's reward route, a failed or skipped video says so (a skip also declines the offer),
// a wait for a video shows the fader's overlay for 3 s; a reward whose screen has gone is
// dropped; each tuning refresh decides whether banners may show.
#include <gtest/gtest.h>

#include "data/localization_manager.h"
#include "engine/prefs.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"
#include "gameplay/ball_controller.h"
#include "gameplay/continue_ui.h"
#include "gameplay/game_controller.h"
#include "gameplay/spawner.h"
#include "gameplay/ui_controller.h"
#include "services/ads_manager.h"
#include "shell/scene_fader.h"
#include "shell/util.h"
#include "tests/gameplay/game_fixture.h"
#include "tuning/remote_config.h"
#include "tuning/remote_variables.h"

namespace pj::test {
namespace {

bool SceneUp() { return GameController::controller && Spawner::Intance && BallController::instance && UIController::ui; }

// The revive offer is up: a run of 11 points has just fallen.
struct Offer : Game {
    ContinueUI* cu = nullptr;
    Offer() : Game("short", 1.0 / 60, true, true, "OPEN", false) {
        EXPECT_TRUE(hb->StepUntil(SceneUp, 10));
        hb->StepFrames(2);
        hb->Tap(360, 500);
        hb->StepFrames(2);
        GameController::controller->score = 11;
        GameController::controller->GameStop();
        cu = UIController::ui->continueui;
        EXPECT_TRUE(cu->gameObject()->IsActiveSelf());
    }
};

TEST(AdsManager, TheReviveVideosOutcomeReachesTheRunAndThePlayer) {
    using Outcome = MobileServices::RewardOutcome;
    struct Case {
        const char* name;
        Outcome outcome;     // what the wrapper reports for the shown video
        bool adapterSkip;    // the network adapter reports a skip instead
        bool continued;      // the run was revived (start panel up to resume)
        bool offerUp;
        bool runOver;        // the run-over panel shows
        const char* message; // "" = none
    } cases[] = {
        {"watched: the run continues", Outcome::Completed, false, true, false, false, ""},
        {"failed: the offer stays", Outcome::Failed, false, false, true, false, "VideoError: Can't fill"},
        {"wrapper skip: nothing happens", Outcome::Skipped, false, false, true, false, ""},
        {"adapter skip: the offer declines", Outcome::None, true, false, false, true, "Rewared video was skipped!"},
    };
    for (const Case& c : cases) {
        Offer o;
        MobileServices::instance().rewardAdsReady = true;
        MobileServices::instance().rewardOutcome = c.outcome;
        Util::lastMessage.clear();
        o.cu->continueButton->Click();
        if (c.adapterSkip) AdsManager::instance->RewardedVideoAdSkipped();
        o.hb->Step();
        EXPECT_EQ(GameController::controller->replayCount, c.continued ? 1 : 0) << c.name;
        EXPECT_EQ(UIController::ui->gameui->IsActiveSelf(), c.continued) << c.name;
        EXPECT_EQ(o.cu->gameObject()->IsActiveSelf(), c.offerUp) << c.name;
        EXPECT_EQ(UIController::ui->gameover->IsActiveSelf(), c.runOver) << c.name;
        EXPECT_EQ(Util::lastMessage, c.message) << c.name;
    }
}

TEST(AdsManager, AWaitForAVideoShowsTheOverlayThreeSecondsThenSaysItIsUnavailable) {
    Offer o;
    int shownBefore = MobileServices::instance().rewardAdsShown;
    Util::lastMessage.clear();
    o.cu->continueButton->Click();
    EXPECT_TRUE(SceneFader::instance->overlayShown);
    o.hb->StepFor(2.9);
    EXPECT_TRUE(SceneFader::instance->overlayShown);
    EXPECT_EQ(Util::lastMessage, "");
    o.hb->StepFor(0.2);
    EXPECT_FALSE(SceneFader::instance->overlayShown);
    EXPECT_EQ(Util::lastMessage, LocalizationManager::Text("REWARD_VIDEO_UNAVAILABLE"));
    o.hb->StepFor(4);
    EXPECT_EQ(MobileServices::instance().rewardAdsShown, shownBefore) << "no third try";
}

TEST(AdsManager, ARewardWhoseScreenHasGoneIsDropped) {
    Offer o;
    MobileServices::instance().rewardAdsReady = true;
    MobileServices::instance().rewardOutcome = MobileServices::RewardOutcome::None; // the reward comes later
    o.cu->continueButton->Click();
    EXPECT_EQ(AdsManager::RewardRoutes(VIDEOREWARD::CONTINUE).Count(), 1);
    Destroy(GameController::controller->gameObject()); // the play screen closes meanwhile
    o.hb->Step();
    EXPECT_EQ(AdsManager::RewardRoutes(VIDEOREWARD::CONTINUE).Count(), 0);
    AdsManager::instance->RewardedVideoAdRewardedEvent(); // nothing left to pay: no crash, no effect
    EXPECT_EQ(GameController::controller, nullptr);
}

TEST(AdsManager, EachTuningRefreshDecidesWhetherBannersShow) {
    struct Case {
        const char* activeBanner; // "" = no refresh yet
        bool adsBeforeRefresh;
        bool shows;
    } cases[] = {
        {"", true, true}, {"1", true, true}, {"0", true, false}, {"1", false, true}, {"0", false, false},
    };
    for (const Case& c : cases) {
        ResetProcessState();
        HeadlessBackend hb;
        GameObject::Create("RV")->AddComponent<RemoteVariables>();
        AdsManager* ads = nullptr;
        auto makeAds = [&] { ads = GameObject::Create("Ads")->AddComponent<AdsManager>(); };
        if (c.adsBeforeRefresh) makeAds();
        if (*c.activeBanner) RemoteConfig::instance().SetValues({{"ActiveBanner", c.activeBanner}});
        if (!ads) makeAds();
        ads->ShowBanner();
        EXPECT_EQ(MobileServices::instance().bannerShown, c.shows) << c.activeBanner << " " << c.adsBeforeRefresh;
        ResetProcessState();
    }
}

} // namespace
} // namespace pj::test
