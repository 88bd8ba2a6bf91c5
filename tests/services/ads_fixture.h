// Fixture for the ads journeys: the game booted headless on a short song, with the local ad
// network under the test's control, and helpers to reach the revive offer and step an ad.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "data/configuration.h"
#include "data/core_data.h"
#include "engine/time.h"
#include "engine/ui/button.h"
#include "gameplay/ball_controller.h"
#include "gameplay/continue_ui.h"
#include "gameplay/game_controller.h"
#include "gameplay/spawner.h"
#include "gameplay/ui_controller.h"
#include "services/ads_manager.h"
#include "services/local/local_ad_service.h"
#include "mobile/mobile_services.h"
#include "shell/scene_fader.h"
#include "shell/util.h"
#include "tests/gameplay/game_fixture.h"

namespace pj::test {

struct AdsGame : Game {
    LocalAdService* ads = nullptr;

    explicit AdsGame(LocalAdSettings settings = {}) : Game("short", 1.0 / 60, true, true, "OPEN", false) {
        auto local = std::make_shared<LocalAdService>(settings);
        ads = local.get();
        MobileServices::instance().SetAds(local);
        Util::lastMessage.clear();
        Util::messagesShown = 0;
        EXPECT_TRUE(hb->StepUntil(
            [] { return GameController::controller && Spawner::Intance && BallController::instance && UIController::ui; }, 10));
        hb->StepFrames(2);
    }

    // Starts the run and ends it above 10 points: the revive offer shows.
    ContinueUI* Offer() {
        hb->Tap(360, 500);
        hb->StepFrames(2);
        EXPECT_EQ(GameController::controller->game, GameStatus::LIVE);
        CoreData::instance->SetDiamonds(5); // fewer than the price: only the video is offered
        GameController::controller->score = 11;
        GameController::controller->GameStop();
        ContinueUI* cu = UIController::ui->continueui;
        EXPECT_TRUE(cu->gameObject()->IsActiveSelf());
        return cu;
    }

    AdPanel* Panel() const { return ads->Panel(); }
    bool StepUntilPhase(AdPanel::Phase phase, double seconds = 10) {
        return hb->StepUntil([&] { return Panel() && Panel()->phase == phase; }, seconds);
    }
    // Plays the ad on screen to its end and presses its close button.
    void WatchAndClose() {
        ASSERT_TRUE(StepUntilPhase(AdPanel::Phase::Done)) << "the ad never reached its end";
        ASSERT_TRUE(Panel()->closeButton->gameObject()->IsActiveInHierarchy());
        Panel()->closeButton->Click();
        hb->StepFrames(2);
    }
};

} // namespace pj::test
