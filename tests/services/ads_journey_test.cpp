// Rewarded videos, interstitials and the banner on the booted game with the local ad network:
// what each outcome pays, what it leaves on screen, and the requests that must be refused.
#include "tests/services/ads_fixture.h"

#include "data/localization_manager.h"
#include "audio/ground_music.h"
#include "audio/superpowered_sdk.h"
#include "engine/scene_manager.h"
#include "shell/home_manager.h"
#include "tuning/remote_variables.h"
#include "analytics/analytic_helper.h"

namespace pj::test {
namespace {

// Boots the game headless, drives it with taps, clicks and stepped time, and reads the outcome
// from global objects: replayCount for paid revives, the diamond balance, Time::timeScale for the
// pause, the last message shown and the recorded engine events. A rewarded video starts from the
// revive offer or a direct ShowRewardAds call, puts up an ad panel, and pays through a reward
// route or the diamond balance once it has ended. Interstitials and the banner go through the same
// AdsManager but pay nothing. An ad plays only while the test steps time, so the order of steps
// and checks matters.
int CountEngineEvents(const std::string& name) {
    int n = 0;
    for (const auto& e : MobileServices::instance().EngineEvents()) n += e.name == name;
    return n;
}

TEST(RewardedVideo, AWatchedReviveVideoPausesTheGameThenRevivesTheRunOnce) {
    AdsGame g;
    ContinueUI* cu = g.Offer();
    // Offer leaves 5 diamonds, below the price of a revive. The same 5 must still be there at the
    // end of the test.
    ASSERT_FALSE(cu->continueButtonDiamond->gameObject()->IsActiveSelf());
    cu->continueButton->Click();
    // No frame has been stepped since the click, so the panel must have been created within the
    // click itself.
    ASSERT_NE(g.Panel(), nullptr) << "the video shows at once";
    EXPECT_EQ(Time::timeScale, 0.0f) << "the game is paused under the ad";
    EXPECT_EQ(AdsManager::instance->rewardType, VIDEOREWARD::CONTINUE);
    EXPECT_EQ(CountEngineEvents("rad_impression"), 1);
    // Steps until the ad reaches its end, presses its close button and runs two more frames; the
    // checks below see the state after the reward.
    g.WatchAndClose();
    EXPECT_EQ(Time::timeScale, 1.0f);
    EXPECT_EQ(GameController::controller->replayCount, 1);
    EXPECT_FALSE(cu->gameObject()->IsActiveSelf()) << "the offer is hidden";
    EXPECT_TRUE(UIController::ui->gameui->IsActiveSelf()) << "the player taps to resume";
    EXPECT_EQ(CountEngineEvents("rad_finish"), 1);
    EXPECT_EQ(CoreData::instance->GetDiamonds(), 5) << "a video costs nothing";
    // A repeated report from the network finds no video of ours on screen: nothing more is paid.
    MobileServices::instance().Ads().OnRewardedAdCompleted.Invoke("local");
    EXPECT_EQ(GameController::controller->replayCount, 1);
}

TEST(RewardedVideo, VideosThatDoNotPayLeaveNothingWaiting) {
    // Closing early counts as declining the offer, so the run-over panel appears. A failed or
    // silent ad leaves the offer open for another try. The silent case steps one second past
    // kNoAnswerSeconds, since nothing but that limit ends it.
    struct Case {
        LocalAdOutcome outcome;
        double seconds; // how long to step after asking
        const char* message;
        bool offerDeclined; // the run-over panel shows at once
    } cases[] = {
        {LocalAdOutcome::Close, 3, "Rewared video was skipped!", true},
        {LocalAdOutcome::Fail, 3, "VideoError: Can't fill", false},
        {LocalAdOutcome::Silent, AdsManager::kNoAnswerSeconds + 1, "VideoError: Can't fill", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(LocalAdOutcomeName(c.outcome));
        // Booted inside the loop: the fixture's constructor clears the last message and the
        // message counter, so the count of 1 below belongs to this case alone.
        AdsGame g;
        ContinueUI* cu = g.Offer();
        // Must come before the click, which shows the ad at once. The queued outcome is used up by
        // that one ad, so the second video further down plays through and pays.
        g.ads->QueueOutcome(c.outcome);
        cu->continueButton->Click();
        ASSERT_NE(g.Panel(), nullptr);
        g.hb->StepFor(c.seconds);
        EXPECT_EQ(g.Panel(), nullptr) << "no ad is left on screen";
        EXPECT_EQ(Time::timeScale, 1.0f) << "the game is not left paused";
        EXPECT_FALSE(AdsManager::instance->IsBusy());
        EXPECT_EQ(GameController::controller->replayCount, 0) << "nothing was paid";
        EXPECT_EQ(Util::lastMessage, c.message);
        EXPECT_EQ(Util::messagesShown, 1);
        EXPECT_EQ(UIController::ui->gameover->IsActiveSelf(), c.offerDeclined);
        // The player may ask again: a new video is shown and pays.
        if (!c.offerDeclined) {
            cu->continueButton->Click();
            g.WatchAndClose();
            EXPECT_EQ(GameController::controller->replayCount, 1);
        }
    }
}

TEST(RewardedVideo, ARequestWhileAVideoShowsIsRefusedAndTheFirstStillPaysOnce) {
    AdsGame g;
    ContinueUI* cu = g.Offer();
    cu->continueButton->Click();
    // The two extra requests have to arrive in the middle of the first video, not before it has
    // started.
    ASSERT_TRUE(g.StepUntilPhase(AdPanel::Phase::Playing));
    const int diamonds = CoreData::instance->GetDiamonds();
    // One request is willing to wait for a video and the other is not. Both must be dropped
    // without touching rewardType, which decides what the running video pays when it closes.
    AdsManager::instance->ShowRewardAds(VIDEOREWARD::GETDIAMOND, nullptr, true);
    AdsManager::instance->ShowRewardAds(VIDEOREWARD::X2DIAMOND, nullptr, false);
    EXPECT_EQ(AdsManager::instance->rewardType, VIDEOREWARD::CONTINUE) << "the video on screen keeps its purpose";
    EXPECT_FALSE(SceneFader::instance->overlayShown) << "no wait for a second video";
    // Still the first video; a second one would make this 2.
    EXPECT_EQ(g.ads->shownRewarded, 1);
    EXPECT_EQ(Util::messagesShown, 0);
    g.WatchAndClose();
    EXPECT_EQ(GameController::controller->replayCount, 1);
    EXPECT_EQ(CoreData::instance->GetDiamonds(), diamonds) << "the refused diamond video paid nothing";
}

TEST(RewardedVideo, ASceneChangeDuringAVideoDropsTheRewardOfTheScreenThatClosed) {
    AdsGame g;
    ContinueUI* cu = g.Offer();
    cu->continueButton->Click();
    ASSERT_TRUE(g.StepUntilPhase(AdPanel::Phase::Playing));
    // Loading the active scene again destroys the offer and its run while the ad stays up. The new
    // scene has an offer and a controller of its own, which must not receive the old reward.
    SceneManager::LoadScene(SceneManager::GetActiveSceneName()); // the play scene again, fresh
    // Gives the load a few frames to take place before the state is checked.
    g.hb->StepFrames(3);
    ASSERT_NE(g.Panel(), nullptr) << "the ad survives the scene change";
    // With no route left for CONTINUE, the end of the video finds nobody to pay.
    EXPECT_EQ(AdsManager::RewardRouteCount(VIDEOREWARD::CONTINUE), 0) << "the closed offer took its route along";
    g.WatchAndClose();
    // This is the controller of the reloaded scene; the one that Offer used is gone.
    ASSERT_NE(GameController::controller, nullptr);
    EXPECT_EQ(GameController::controller->replayCount, 0) << "the new scene's run was not revived";
    EXPECT_EQ(Time::timeScale, 1.0f);
    EXPECT_FALSE(UIController::ui->continueui->gameObject()->IsActiveSelf());
}

TEST(RewardedVideo, WaitingForAVideoThatNeverLoadsShowsTheOverlayThreeSecondsThenTheMessageOnce) {
    LocalAdSettings none;
    // Given as a setting instead of a queued outcome, so it holds for the retry as well as for the
    // first request.
    none.outcome = LocalAdOutcome::Unavailable;
    AdsGame g(none);
    ContinueUI* cu = g.Offer();
    cu->continueButton->Click();
    EXPECT_TRUE(SceneFader::instance->overlayShown);
    // The two steps bracket the three-second wait: at 2.8 seconds the overlay is still up with no
    // message, and at 2.8 + 0.4 = 3.2 seconds it is gone and the message has been shown.
    g.hb->StepFor(2.8);
    EXPECT_TRUE(SceneFader::instance->overlayShown);
    EXPECT_EQ(Util::messagesShown, 0);
    g.hb->StepFor(0.4);
    EXPECT_FALSE(SceneFader::instance->overlayShown);
    EXPECT_EQ(Util::lastMessage, LocalizationManager::Text("REWARD_VIDEO_UNAVAILABLE"));
    // Long enough for another three-second wait to run out, so a second retry would show up as a
    // second message.
    g.hb->StepFor(5);
    EXPECT_EQ(Util::messagesShown, 1) << "one retry only";
    EXPECT_EQ(g.ads->shownRewarded, 0);
    EXPECT_FALSE(AdsManager::instance->IsBusy());
    // Without waiting, the message comes at once and no overlay shows.
    AdsManager::instance->ShowRewardAds(VIDEOREWARD::GETDIAMOND, nullptr, false);
    EXPECT_FALSE(SceneFader::instance->overlayShown);
    // One message from the wait above plus one from this request.
    EXPECT_EQ(Util::messagesShown, 2);
}

// Routes registered by stand-ins for the screens of later work, recording who was paid.
struct Recorder {
    // Names in the order the routes were called. A route that declines is recorded too, so the
    // list shows who was asked and not just who accepted.
    std::vector<std::string> paid;
    std::vector<uint32_t> ids;
    // Passing false for takes makes the route decline, which sends the reward on to the next rank.
    void Add(VIDEOREWARD purpose, AdsManager::RewardRank rank, const std::string& who, bool takes = true) {
        // The lambda holds a pointer to this Recorder, so the route must be removed before the
        // Recorder goes away.
        ids.push_back(AdsManager::AddRewardRoute(purpose, rank, [this, who, takes](Transform* src) {
            paid.push_back(who + (src ? "+source" : ""));
            return takes;
        }));
    }
    // Routes are registered on AdsManager itself and would outlive the case. Left in place, they
    // would write into a destroyed Recorder and also answer for later cases with the same purpose,
    // such as the three for UNLOCKSONG.
    ~Recorder() {
        for (uint32_t id : ids) AdsManager::RemoveRewardRoute(id);
    }
};

TEST(RewardedVideo, EachPurposeIsPaidToTheScreenThatTakesItFirst) {
    LocalAdSettings quick;
    quick.rewardedSeconds = 0.5f;
    // The ad closes by itself, so the loop below waits for IsBusy to turn false and presses no
    // close button.
    quick.autoCloseSeconds = 0;
    AdsGame g(quick);
    using R = AdsManager::RewardRank;
    // Routes are listed in registration order, paid in the expected call order. In the first case
    // songlist is registered before freevideo, yet Popup outranks Screen, so freevideo takes the
    // reward and neither of the others is asked. GETDIAMOND differs: both routes are called
    // although the first accepts.
    struct Case {
        const char* name;
        VIDEOREWARD purpose;
        bool withSource;
        std::vector<std::tuple<R, std::string, bool>> routes;
        std::vector<std::string> paid;
    } cases[] = {
        {"song unlock goes to the free-video popup first",
         VIDEOREWARD::UNLOCKSONG,
         true,
         {{R::Screen, "songlist", true}, {R::Popup, "freevideo", true}, {R::Fallback, "results", true}},
         {"freevideo+source"}},
        {"else to the song list with the item",
         VIDEOREWARD::UNLOCKSONG,
         true,
         {{R::Screen, "songlist", true}, {R::Fallback, "results", true}},
         {"songlist+source"}},
        {"without an item the song list declines; the results screen takes it",
         VIDEOREWARD::UNLOCKSONG,
         false,
         {{R::Screen, "songlist", false}, {R::Fallback, "results", true}},
         {"songlist", "results"}},
        {"double diamonds to the results screen", VIDEOREWARD::X2DIAMOND, false, {{R::Screen, "results", true}}, {"results"}},
        {"a ball to the popup before the ball list",
         VIDEOREWARD::UNLOCKBALL,
         false,
         {{R::Screen, "balllist", true}, {R::Popup, "freevideo", true}},
         {"freevideo"}},
        {"nobody open: dropped", VIDEOREWARD::UPLOADSONG, false, {}, {}},
        {"diamonds: the popup and the shop both grow their gift",
         VIDEOREWARD::GETDIAMOND,
         false,
         {{R::Screen, "shop", true}, {R::Popup, "freevideo", true}},
         {"freevideo", "shop"}},
        {"the skippable kinds pay nothing", VIDEOREWARD::SKIPABLE, false, {{R::Screen, "any", true}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Lives for one pass of the loop, so its routes are gone before the next case adds its
        // own.
        Recorder rec;
        for (const auto& [rank, who, takes] : c.routes) rec.Add(c.purpose, rank, who, takes);
        const int before = CoreData::instance->GetDiamonds();
        // Any live Transform will do as the source; the recording route only looks at whether it
        // is null and then adds +source to the name.
        Transform* src = c.withSource ? &UIController::ui->gameObject()->transform : nullptr;
        AdsManager::instance->ShowRewardAds(c.purpose, src, false);
        ASSERT_TRUE(g.hb->StepUntil([&] { return !AdsManager::instance->IsBusy(); }, 5));
        g.hb->StepFrames(40); // past the counter's "+N" effect
        EXPECT_EQ(rec.paid, c.paid);
        // Two routes answer the diamond video, but the balance may grow by one bonus only: the
        // routes are told of the reward and do not add diamonds themselves.
        const int bonus = c.purpose == VIDEOREWARD::GETDIAMOND ? RemoteVariables::DiamondsVideoBonus() : 0;
        EXPECT_EQ(CoreData::instance->GetDiamonds(), before + bonus) << "diamonds are credited once, by the ads";
    }
}

TEST(RewardedVideo, AGiftSetByTheShopIsWhatADiamondVideoPays) {
    LocalAdSettings quick;
    quick.rewardedSeconds = 0.2f;
    quick.autoCloseSeconds = 0;
    AdsGame g(quick);
    // Set before the request, and the exact amount the balance must rise by.
    Configuration::instance->diamondsVideoBonus = 35;
    const int before = CoreData::instance->GetDiamonds();
    AdsManager::instance->ShowRewardAds(VIDEOREWARD::GETDIAMOND, nullptr, false);
    ASSERT_TRUE(g.hb->StepUntil([&] { return !AdsManager::instance->IsBusy(); }, 5));
    g.hb->StepFrames(40); // past the counter's "+35" effect
    EXPECT_EQ(CoreData::instance->GetDiamonds(), before + 35);
    // The network reporting the same video again pays nothing more.
    MobileServices::instance().Ads().OnRewardedAdCompleted.Invoke("local");
    // Steps as long as after the first payment, so that a second credit would have reached the
    // balance before it is read.
    g.hb->StepFrames(40);
    EXPECT_EQ(CoreData::instance->GetDiamonds(), before + 35);
    // Adds one for each currency_income event whose item_value is 35. A total of 1 after two
    // completion reports shows that the income was also logged just once.
    int incomes = 0;
    for (const auto& e : MobileServices::instance().EngineEvents())
        if (e.name == "currency_income")
            for (const auto& [k, v] : e.params) incomes += k == "item_value" && v == "35";
    EXPECT_EQ(incomes, 1);
}

TEST(Interstitial, ShowsAtTheRunEndExactlyWhenAnAdMayBeShownAndPausesUntilClosed) {
    // 20 landings of a 20-beat song are three stars (Tutorial_AdsStar is 2): an ad may show;
    // 2 landings are none. The tutorial-ad mark opens the gate for good.
    struct Case {
        int score;
        bool tutorialAd;
        bool shown;
    } cases[] = {{20, false, true}, {2, false, false}, {2, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.score) + (c.tutorialAd ? " tutorial ad" : ""));
        AdsGame g;
        // The tutorial case stands last in the table, so its lasting mark cannot open the gate for
        // the cases before it.
        if (c.tutorialAd) Configuration::SetTutorialAdOn();
        g.hb->Tap(360, 500);
        g.hb->StepFrames(2);
        GameController* gc = GameController::controller;
        // These two give the beat count used above: 10 / 0.5 = 20. A score of 20 is then the full
        // song and a score of 2 a tenth of it.
        Spawner::Intance->fullTime = 10;
        Spawner::Intance->jumpTime = 0.5f;
        gc->replayCount = RemoteVariables::MaxContinue(); // no revive: straight to the run-over panel
        gc->score = c.score;
        // Checks the gate by itself first, so a wrong star count is told apart from an
        // interstitial that fails to appear.
        ASSERT_EQ(Configuration::isAdAvailable(), c.shown);
        gc->GameStop();
        // No frame is stepped after GameStop, so the interstitial has to be requested and shown
        // within that call.
        EXPECT_EQ(g.ads->shownInterstitials, c.shown ? 1 : 0);
        EXPECT_EQ(g.Panel() != nullptr, c.shown);
        // Without an ad there is no panel to watch, and WatchAndClose would fail.
        if (!c.shown) continue;
        EXPECT_EQ(Time::timeScale, 0.0f);
        EXPECT_EQ(CountEngineEvents("fad_impression"), 1);
        g.WatchAndClose();
        EXPECT_EQ(Time::timeScale, 1.0f);
        EXPECT_EQ(CountEngineEvents("VideoNoneSkipable_Loaded"), 1) << "the next one is loaded";
        EXPECT_FALSE(AdsManager::instance->IsBusy());
    }
}

TEST(Interstitial, OneThatNeverAnswersIsTakenDownAfterTheLimit) {
    LocalAdSettings silent;
    silent.outcome = LocalAdOutcome::Silent;
    AdsGame g(silent);
    AdsManager::instance->RequestInterstitialVideo();
    ASSERT_NE(g.Panel(), nullptr);
    // One second short of the limit the silent ad is still up and the game still paused. The 2
    // seconds stepped next end one second past it, when the panel must be gone and time running
    // again.
    g.hb->StepFor(AdsManager::kNoAnswerSeconds - 1);
    EXPECT_NE(g.Panel(), nullptr);
    EXPECT_EQ(Time::timeScale, 0.0f);
    g.hb->StepFor(2);
    EXPECT_EQ(g.Panel(), nullptr);
    EXPECT_EQ(Time::timeScale, 1.0f);
    EXPECT_FALSE(AdsManager::instance->IsBusy());
}

// The network's setting and the allowBanner flag are each switched off in turn, and either one
// alone keeps the banner hidden.
TEST(Banner, ShowsOnlyWhenTheNetworkHasOneAndTheTuningAllowsIt) {
    struct Case {
        bool setting;
        bool allowed;
        bool shown;
    } cases[] = {{false, true, false}, {true, false, false}, {true, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.setting) + std::to_string(c.allowed));
        LocalAdSettings s;
        s.banner = c.setting;
        AdsGame g(s);
        // Has to be set before ShowBanner, which is the call under test.
        AdsManager::instance->allowBanner = c.allowed;
        AdsManager::instance->ShowBanner();
        EXPECT_EQ(g.ads->IsBannerShown(), c.shown);
        EXPECT_EQ(AdsManager::GetBannerStatus(), c.shown ? AdsManager::kBannerShown : AdsManager::kBannerHidden);
        if (c.shown) {
            // The clickable part is the child named Strip, not the banner's root object.
            g.ads->Banner()->Find("Strip")->GetComponent<Button>()->Click();
            EXPECT_EQ(CountEngineEvents("bad_click"), 1);
            AdsManager::instance->HideBanner();
            EXPECT_EQ(AdsManager::GetBannerStatus(), AdsManager::kBannerHidden);
        }
    }
}

} // namespace
} // namespace pj::test

namespace pj::test {
namespace {

TEST(GameActivities, TheHomePreviewStopsUnderAnAdAndResumesWhereItWas) {
    LocalAdSettings s;
    // Outlasts the 0.6 + 1 = 1.6 seconds stepped below, so the ad is still playing during both
    // position checks.
    s.rewardedSeconds = 2;
    AdsGame g(s);
    // The home objects are put together by hand inside the booted play scene; the test does not
    // load a home scene.
    GameObject* home = GameObject::Create("Home");
    home->AddComponent<HomeManager>();
    home->AddComponent<GroundMusic>();
    SuperpoweredSDK* music = SuperpoweredSDK::instance;
    ASSERT_NE(music, nullptr);
    music->SmoothPlay(0);
    g.hb->StepFor(1);
    ASSERT_TRUE(music->IsPlaying());
    AdsManager::instance->ShowRewardAds(VIDEOREWARD::GETDIAMOND, nullptr, false);
    // Leaves time for the music to stop, so that the position read next is a resting one.
    g.hb->StepFor(0.6);
    EXPECT_FALSE(music->IsPlaying()) << "the preview stops under the ad";
    const double at = music->GetPositionAsDouble();
    g.hb->StepFor(1);
    // A full second passes between the two readings, so the tiny tolerance admits no playback at
    // all.
    EXPECT_NEAR(music->GetPositionAsDouble(), at, 1e-6) << "and does not move on";
    g.WatchAndClose();
    g.hb->StepFor(0.6);
    EXPECT_TRUE(music->IsPlaying()) << "it resumes after the ad";
    // Accepts at + 0.25 to at + 0.95, which leaves room for a delay in restarting. Playback from
    // the beginning would read about 0.6 and fail, because more than a second of stepping with
    // music went before the ad stopped it.
    EXPECT_NEAR(music->GetPositionAsDouble(), at + 0.6, 0.35);
    EXPECT_EQ(Time::timeScale, 1.0f);
    // Removes the hand-made object while the game is still alive; g itself is destroyed at the end
    // of the scope.
    Destroy(home);
}

} // namespace
} // namespace pj::test
