// UIController: the play screen's panels (start, run over, revive, pause) and the song
// progress bar with its three stars. Follows the run events: a start hides the start panel,
// a revive shows it again so the player taps to resume.
#pragma once

#include <array>

#include "engine/component.h"
#include "gameplay/game_subscriber.h"

namespace pj {

class ContinueUI;
class PauseUI;
class Image;
class RectTransform;

class UIController : public Component, public GameSubscriber {
public:
    static inline UIController* ui = nullptr;

    GameObject* gameui = nullptr;
    GameObject* gameover = nullptr;
    ContinueUI* continueui = nullptr;
    PauseUI* pauseui = nullptr;
    GameObject* roadPercent = nullptr;
    Image* roadPercentFill = nullptr;
    RectTransform* roadPercentPin = nullptr;
    std::array<GameObject*, 3> roadPercentStars{};

    void Awake() override { ui = this; }
    void Start() override;
    void OnDestroy() override;

    void gameStart() override;
    void gameContinue() override;
    void gameOver() override {}
    void onGame() override {}
    void offGame() override {}

    void SetRoadPercent();
    void ResetSetRoadPercent();
    void HideRoadPercent();

    // The back key in the play scene (with a run controller) goes home while the run is on or
    // the start or run-over panel shows; otherwise it declines the revive offer.
    static bool BackKeyGoesHome();
};

} // namespace pj
