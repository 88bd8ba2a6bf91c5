// The in-game overlays at their edges: the pause dimming fades in from clear on real time,
// both ways out of a pause bring the music back as the music setting says, the revive price
// of each A/B case against a balance one short, equal and one over, a video choice that
// waits for a video rather than giving up at once, and a hidden progress bar coming back
// empty at the next preparation.
#include <gtest/gtest.h>

#include <string>

#include "audio/superpowered_sdk.h"
#include "data/configuration.h"
#include "data/core_data.h"
#include "data/localization_manager.h"
#include "engine/prefs.h"
#include "engine/time.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "gameplay/ball_controller.h"
#include "gameplay/continue_ui.h"
#include "gameplay/game_controller.h"
#include "gameplay/pause_ui.h"
#include "gameplay/spawner.h"
#include "gameplay/ui_controller.h"
#include "mobile/mobile_services.h"
#include "services/local/local_ad_service.h"
#include "shell/util.h"
#include "tests/gameplay/game_fixture.h"

namespace pj::test {
namespace {

bool SceneUp() { return GameController::controller && Spawner::Intance && BallController::instance && UIController::ui; }

// The play scene up, no bot; Start() taps the start panel.
struct Overlays : Game {
    Overlays() : Game("short", 1.0 / 60, true, true, "OPEN", false) {
        EXPECT_TRUE(hb->StepUntil(SceneUp, 10));
        hb->StepFrames(2);
    }
    ~Overlays() {
        Time::timeScale = 1;
        if (GameController::controller) GameController::controller->game = GameStatus::DIE;
    }
    bool Start() {
        hb->Tap(360, 500);
        hb->StepFrames(2);
        return GameController::controller->game == GameStatus::LIVE;
    }
    // What the run controller does when the tutorial pauses.
    PauseUI* Pause() {
        SuperpoweredSDK::instance->SmoothStop(0.5f);
        Time::timeScale = 0;
        PauseUI* pu = UIController::ui->pauseui;
        pu->gameObject()->SetActive(true);
        return pu;
    }
};

TEST(PauseOverlay, TheDimmingFadesInFromClearOnRealTime) {
    Overlays o;
    ASSERT_TRUE(o.Start());
    PauseUI* pu = UIController::ui->pauseui;
    const float dim = pu->overlay->color.a; // the scene's dimming, before any showing
    ASSERT_GT(dim, 0.1f);
    o.Pause();
    EXPECT_EQ(pu->overlay->color.a, 0.0f) << "the track is not blacked out when the pause begins";
    EXPECT_TRUE(pu->pauseText->IsActiveSelf());
    EXPECT_FALSE(pu->countDownText->gameObject()->IsActiveSelf());
    o.hb->StepFor(0.25); // the game's time stands still; the fade runs on real time
    EXPECT_NEAR(pu->overlay->color.a, dim * 0.5f, 0.05f);
    o.hb->StepFor(0.3);
    EXPECT_NEAR(pu->overlay->color.a, dim, 1e-3f);
}

TEST(PauseOverlay, BothWaysOutBringTheMusicBackAsTheSettingSays) {
    // Resume fades the music in over 0.5 s, the countdown over 1 s; music off stays silent.
    struct Case {
        bool countdown;
        bool musicOn;
        float volume;
    } cases[] = {{false, true, 1}, {false, false, 0}, {true, true, 1}, {true, false, 0}};
    for (const Case& c : cases) {
        Overlays o;
        const std::string what = std::string(c.countdown ? "countdown" : "resume") + (c.musicOn ? ", music on" : ", music off");
        if (c.musicOn) Configuration::instance->SetMusicOn();
        else Configuration::instance->SetMusicOff();
        ASSERT_TRUE(o.Start()) << what;
        PauseUI* pu = o.Pause();
        o.hb->StepFor(0.6);
        ASSERT_EQ(SuperpoweredSDK::instance->GetVolume(), 0.0f) << what << ": the pause faded the music out";
        if (c.countdown) {
            pu->CountDown();
            ASSERT_TRUE(o.hb->StepUntil([pu] { return !pu->gameObject()->IsActiveSelf(); }, 2.5)) << what;
        } else {
            pu->Resume();
            EXPECT_FALSE(pu->gameObject()->IsActiveSelf()) << what;
        }
        EXPECT_EQ(Time::timeScale, 1.0f) << what;
        o.hb->StepFor(0.6);
        if (c.countdown && c.musicOn) {
            EXPECT_GT(SuperpoweredSDK::instance->GetVolume(), 0.3f) << what << ": fading in";
            EXPECT_LT(SuperpoweredSDK::instance->GetVolume(), 0.9f) << what << ": over a whole second";
            o.hb->StepFor(0.5);
        }
        EXPECT_EQ(SuperpoweredSDK::instance->GetVolume(), c.volume) << what;
        EXPECT_TRUE(SuperpoweredSDK::instance->IsPlaying()) << what;
        Configuration::instance->SetMusicOn();
    }
}

TEST(ReviveOffer, TheDiamondButtonNeedsABalanceOfAtLeastThePriceOfEachCase) {
    struct Case {
        int abCase;
        int price;
    } cases[] = {{1, 20}, {2, 30}, {3, 50}};
    for (const Case& c : cases) {
        Game g("short", 1.0 / 60, true, true, "OPEN", false);
        Prefs::Current().SetInt("ABTest_opReborn_Diamond", c.abCase); // before the play scene is made
        ASSERT_TRUE(g.hb->StepUntil(SceneUp, 10));
        ContinueUI* cu = UIController::ui->continueui;
        GameController::controller->game = GameStatus::DIE;
        for (int balance : {c.price - 1, c.price, c.price + 1}) {
            CoreData::instance->SetDiamonds(balance);
            cu->gameObject()->SetActive(false);
            cu->gameObject()->SetActive(true);
            EXPECT_EQ(cu->priceContinue, c.price) << "case " << c.abCase;
            EXPECT_EQ(cu->priceText->text, std::to_string(c.price));
            EXPECT_EQ(cu->continueButtonDiamond->gameObject()->IsActiveSelf(), balance >= c.price)
                << balance << " diamonds against a price of " << c.price;
            EXPECT_TRUE(cu->continueButton->gameObject()->IsActiveSelf()) << "the video is always offered";
        }
        cu->gameObject()->SetActive(false);
    }
}

TEST(ReviveOffer, AVideoChoiceWaitsForAVideoBeforeSayingThereIsNone) {
    struct Case {
        bool readyDuringWait;
    } cases[] = {{true}, {false}};
    for (const Case& c : cases) {
        Overlays o;
        ASSERT_TRUE(o.Start());
        GameController* gc = GameController::controller;
        gc->score = 11;
        gc->GameStop();
        ContinueUI* cu = UIController::ui->continueui;
        ASSERT_TRUE(cu->gameObject()->IsActiveSelf());
        auto* ads = MobileServices::instance().AdsAs<LocalAdService>();
        ASSERT_TRUE(ads) << "the boot installs the local ad network";
        ads->settings.outcome = LocalAdOutcome::Unavailable; // no video at the tap
        ads->settings.rewardedSeconds = 0.5f;
        ads->settings.autoCloseSeconds = 0.1f;
        ASSERT_FALSE(MobileServices::instance().IsRewardAdsReady());
        const int messages = Util::messagesShown;
        cu->continueButton->Click();
        EXPECT_EQ(Util::messagesShown, messages) << "no video at the tap: the offer waits for one";
        if (c.readyDuringWait) ads->settings.outcome = LocalAdOutcome::Watch; // one loads during the wait
        o.hb->StepFor(3.1);
        if (c.readyDuringWait) {
            EXPECT_EQ(ads->shownRewarded, 1);
            o.hb->StepFor(1.5); // the video plays to its end and closes
            EXPECT_EQ(gc->replayCount, 1) << "the watched video revives";
            EXPECT_FALSE(cu->gameObject()->IsActiveSelf());
            EXPECT_TRUE(UIController::ui->gameui->IsActiveSelf());
            EXPECT_EQ(Util::messagesShown, messages);
        } else {
            EXPECT_EQ(ads->shownRewarded, 0);
            EXPECT_EQ(gc->replayCount, 0);
            EXPECT_EQ(Util::messagesShown, messages + 1);
            EXPECT_EQ(Util::lastMessage, LocalizationManager::Text("REWARD_VIDEO_UNAVAILABLE"));
        }
    }
}

TEST(ProgressBar, AHiddenBarComesBackEmptyAtTheNextPreparation) {
    Overlays o;
    UIController* ui = UIController::ui;
    Spawner* sp = Spawner::Intance;
    GameController* gc = GameController::controller;
    gc->score = static_cast<int>(sp->fullTime / sp->jumpTime); // every beat: three stars
    ui->SetRoadPercent();
    for (GameObject* star : ui->roadPercentStars) ASSERT_TRUE(star->IsActiveSelf());
    ui->HideRoadPercent();
    EXPECT_FALSE(ui->roadPercent->IsActiveSelf());
    gc->GamePrepare(); // a replay
    EXPECT_TRUE(ui->roadPercent->IsActiveSelf());
    EXPECT_EQ(ui->roadPercentFill->fillAmount, 0.0f);
    EXPECT_EQ(ui->roadPercentPin->anchoredPosition.y, 0.0f);
    for (GameObject* star : ui->roadPercentStars) EXPECT_FALSE(star->IsActiveSelf());
}

} // namespace
} // namespace pj::test
