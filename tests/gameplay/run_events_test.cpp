// The run events' subscriber list holds still during a broadcast: a subscriber that tries to
// join from inside one is refused with a log line, and every broadcast reaches the list as it
// was when it began.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/log.h"
#include "gameplay/ball_controller.h"
#include "gameplay/game_controller.h"
#include "gameplay/game_subscriber.h"
#include "gameplay/spawner.h"
#include "gameplay/ui_controller.h"
#include "tests/gameplay/game_fixture.h"

namespace pj::test {
namespace {

bool SceneUp() { return GameController::controller && Spawner::Intance && BallController::instance && UIController::ui; }

struct Counter : GameSubscriber {
    int events = 0;
    void gameStart() override { ++events; }
    void gameContinue() override { ++events; }
    void gameOver() override { ++events; }
    void onGame() override { ++events; }
    void offGame() override { ++events; }
};

// Tries to bring `late` in from its first offGame handler.
struct Joiner : Counter {
    GameSubscriber* late = nullptr;
    void offGame() override {
        Counter::offGame();
        if (late) GameController::controller->addSubcriber(late);
        late = nullptr;
    }
};

TEST(RunEvents, ASubscriberJoiningDuringABroadcastIsRefusedAndTheBroadcastReachesTheListAsItWas) {
    Counter late; // outlive the scene that holds them
    Joiner joiner;
    Game g("short", 1.0 / 60, true, true, "OPEN", false);
    ASSERT_TRUE(g.hb->StepUntil(SceneUp, 10));
    g.hb->StepFrames(2);
    GameController* gc = GameController::controller;
    gc->addSubcriber(&joiner); // outside a broadcast: taken
    const size_t listed = gc->gameSubcribers.size();
    joiner.late = &late;
    LogCapture cap;
    g.hb->StepFrames(3); // idle frames broadcast offGame
    EXPECT_EQ(joiner.events, 3);
    EXPECT_EQ(late.events, 0);
    EXPECT_EQ(gc->gameSubcribers.size(), listed);
    EXPECT_TRUE(cap.Contains("Pondjump GameController.addSubcriber ex:"));
    std::erase(gc->gameSubcribers, &joiner);
}

} // namespace
} // namespace pj::test
