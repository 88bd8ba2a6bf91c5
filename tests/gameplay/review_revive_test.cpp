// The revive offer's two choices on the built scene: diamonds charge the price and bring the
// start panel back, keeping the speed the song had reached; a video stops the countdown and
// waits for the ad.
#include <gtest/gtest.h>

#include "data/core_data.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"
#include "gameplay/ball_controller.h"
#include "gameplay/ball_physical_controller.h"
#include "gameplay/continue_ui.h"
#include "gameplay/game_controller.h"
#include "gameplay/spawner.h"
#include "gameplay/ui_controller.h"
#include "tests/gameplay/game_fixture.h"

namespace pj::test {
namespace {

bool SceneUp() { return GameController::controller && Spawner::Intance && BallController::instance && UIController::ui; }

struct Offer : Game {
    ContinueUI* cu = nullptr;
    Offer() : Game("short", 1.0 / 60, true, true, "OPEN", false) {
        EXPECT_TRUE(hb->StepUntil(SceneUp, 10));
        hb->StepFrames(2);
        hb->Tap(360, 500);
        hb->StepFrames(2);
        EXPECT_EQ(GameController::controller->game, GameStatus::LIVE);
        CoreData::instance->SetDiamonds(100);
        GameController::controller->score = 11;
        GameController::controller->GameStop();
        cu = UIController::ui->continueui;
        EXPECT_TRUE(cu->gameObject()->IsActiveSelf());
    }
    static std::string ContinueType() {
        std::string type = "<none>";
        for (const auto& e : MobileServices::instance().EngineEvents())
            if (e.name == "Continue")
                for (const auto& [k, v] : e.params)
                    if (k == "Type") type = v;
        return type;
    }
};

TEST(ReviveOffer, DiamondsChargeThePriceAndKeepTheSpeedReached) {
    Offer o;
    BallPhysicalController* ph = BallController::instance->ph;
    ph->timeScaleRoot = 1.1f; // as after an endless lap
    ph->UpdateTimeScale(1.1f);
    ASSERT_TRUE(o.cu->continueButtonDiamond->gameObject()->IsActiveSelf());
    const int price = o.cu->priceContinue;
    EXPECT_TRUE(price == 20 || price == 30 || price == 50);
    EXPECT_EQ(o.cu->priceText->text, std::to_string(price));
    o.cu->continueButtonDiamond->Click();
    o.hb->StepFor(0.5); // the top bar shows "-price" first, then credits
    EXPECT_EQ(CoreData::instance->GetDiamonds(), 100 - price);
    EXPECT_EQ(Prefs::Current().GetInt("diamonds", 0), 100 - price);
    EXPECT_EQ(Offer::ContinueType(), "Diamond");
    EXPECT_FALSE(o.cu->gameObject()->IsActiveSelf());
    EXPECT_TRUE(UIController::ui->gameui->IsActiveSelf()) << "the player taps to resume";
    o.hb->StepFor(3.5);
    EXPECT_FALSE(UIController::ui->gameover->IsActiveSelf()) << "the countdown was stopped";
    o.hb->Tap(360, 500);
    o.hb->StepFrames(2);
    EXPECT_EQ(GameController::controller->game, GameStatus::LIVE);
    EXPECT_GE(ph->timeScale, 1.1f) << "a continue keeps the time scale";
    EXPECT_EQ(BallController::instance->perfectCount, 0);
}

TEST(ReviveOffer, VideoChoiceStopsTheCountdownAndWaitsForTheAd) {
    Offer o;
    o.cu->continueButton->Click();
    EXPECT_EQ(Offer::ContinueType(), "Video");
    std::string shown = o.cu->countDownText->text;
    o.hb->StepFor(4);
    EXPECT_EQ(o.cu->countDownText->text, shown) << "the countdown stopped";
    EXPECT_EQ(CoreData::instance->GetDiamonds(), 100) << "a video costs nothing";
    // Declining afterwards (the ad was skipped) still leads to the run-over panel.
    o.cu->Cancel();
    EXPECT_FALSE(o.cu->gameObject()->IsActiveSelf());
    EXPECT_TRUE(UIController::ui->gameover->IsActiveSelf());
}

} // namespace
} // namespace pj::test
