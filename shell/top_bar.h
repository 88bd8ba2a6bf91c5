// TopBar: the diamond counter (animated count, income reports, sounds), the run's score and
// the buttons along the top (shop, free video, leaderboard).
#pragma once

#include "engine/component.h"
#include "services/analytic_types.h"

namespace pj {

class Text;
class Animator;

class TopBar : public Component {
public:
    static inline TopBar* instance = nullptr;

    Text* diamiondText = nullptr;
    GameObject* diamondContainer = nullptr;
    Text* scoreTextWhite = nullptr;
    Text* scoreTextBlack = nullptr;
    int updateAmount = 0;
    int updateAmountFrame = 1;
    int updateSign = 1;
    Text* diamondPlusText = nullptr;
    Animator* diamondPlusAnim = nullptr;
    Animator* scorePlusAnim = nullptr;
    Animator* highScoreAnim = nullptr;
    GameObject* scoreContainer = nullptr;

    void Awake() override { instance = this; }
    void OnDestroy() override;
    void Update() override;

    void UpdateDiamond(int change, Income_Type type);
    void UpdateScore(int score);
    void ToggleDiamond(bool on);
    void ToggleScore(bool on);
    void GamePrepare();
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
