// TopBar: the diamond counter (animated count, income reports, sounds), the run's score and
// the buttons along the top (shop, free video, leaderboard).
#pragma once

#include "model/analytic_types.h"
#include "engine/component.h"
#include "gameplay/run_hud.h"

namespace pj {

class Text;
class Animator;

// The run reaches it as its RunHud (the run sits below the screens).
class TopBar : public Component, public RunHud {
public:
    static inline TopBar* instance = nullptr;

    Text* diamiondText = nullptr;
    GameObject* diamondContainer = nullptr;
    Text* scoreTextWhite = nullptr;
    Text* scoreTextBlack = nullptr;
    int updateAmount = 0; // diamonds the counting animation has still to show
    int updateAmountFrame = 1; // diamonds it shows per frame
    int updateSign = 1; // +1 counting up, -1 down
    Text* diamondPlusText = nullptr;
    Animator* diamondPlusAnim = nullptr;
    Animator* scorePlusAnim = nullptr;
    Animator* highScoreAnim = nullptr;
    GameObject* scoreContainer = nullptr;

    void Awake() override;
    void OnDestroy() override;
    void Update() override;

    void UpdateDiamond(int change, Income_Type type) override;
    void UpdateScore(int score) override;
    void ToggleDiamond(bool on);
    void ToggleScore(bool on);
    void GamePrepare() override;
    void ShowShop();
    void ShowFreeVideo();
    void ShowLeaderBoard();
    // The counter shows the stored balance (when a scene is built).
    void Start() override;

private:
    Routine PlusEffect(int change);
    void StartCounting(int change);
    int shown_ = 0;
};

} // namespace pj
