// DailyGift: the five-step streak dialog. Steps 1-4 pay the diamonds written on their tile,
// step 5 gives a random ball the player lacks (150 diamonds when every ball is owned) and keeps
// the dialog open on it. While nothing is claimable it counts down to local midnight.
// Deliberately no date rules of its own: GiftClock decides which step is claimable.
#pragma once

#include <array>
#include <ctime>
#include <functional>
#include <string>

#include "engine/color.h"
#include "shell/popup_ui.h"

namespace pj {

class Text;

class DailyGift : public PopupUI {
public:
    static inline DailyGift* instance = nullptr;
    static constexpr int kSteps = 5;
    static constexpr int kAllBallsDiamonds = 150;

    // Step tiles; each has a child "diamond" (a Text with its amount) and a child "Image".
    std::array<GameObject*, kSteps> days{};
    Color receivedColor = Color(0.3f, 0.34f, 0.5f, 1); // a taken step's tile
    GameObject* diamonEffect = nullptr; // highlight of the claimable tile
    GameObject* claimBtn = nullptr; // its sibling "Close" shows after step 5
    // Makes the ball picture shown on step 5's tile (an Image; its first child's particles play).
    std::function<GameObject*(Transform* parent)> ballPreview;
    Text* countDownText = nullptr;
    int activedDay = -1;
    int rewardedBall = -1; // the ball step 5 gave, -1 before

    static int GetActiveDay();
    void Claim();

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    // "hh : mm : ss" to the local midnight after `now`.
    static std::string CountDown(std::time_t now);

private:
    void Prepare();
    void ReceivedDay(int index);
};

} // namespace pj
