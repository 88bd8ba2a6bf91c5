// DeathTrigger: the volume under the track. The ball falling into it ends the run at once;
// hitting its solid part (an obstacle) bounces the ball back and ends the run 2 s later.
#pragma once

#include "engine/component.h"
#include "gameplay/game_subscriber.h"

namespace pj {

class Collider;
struct Collision;

class DeathTrigger : public Component, public GameSubscriber {
public:
    void Start() override;
    void OnTriggerEnter(Collider& other) override;
    void OnCollisionEnter(const Collision& collision) override;

    void gameStart() override {}
    void gameContinue() override {}
    void gameOver() override {}
    void onGame() override {}
    void offGame() override {}

private:
    Routine StopLater();
};

} // namespace pj
