// ContinueUI: the revive offer after a fall: pay diamonds (price from an A/B test) or watch a
// video, within a 3-2-1-0 countdown that declines on its own.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/component.h"

namespace pj {

class Button;
class Text;

class ContinueUI : public Component {
public:
    Button* continueButton = nullptr;
    Button* continueButtonDiamond = nullptr;
    Button* cancelButton = nullptr;
    Text* countDownText = nullptr;
    Text* continueText = nullptr;
    Text* priceText = nullptr;
    std::vector<GameObject*> countDownParts; // kept for the scene; the countdown is text only
    int priceContinue = 20; // diamonds a revive costs (20, 30 or 50 by the A/B test)
    RoutineHandle ie;

    void Awake() override;
    void Start() override;
    void OnEnable() override;
    // While the offer shows, a watched CONTINUE video revives the run and a skipped one declines.
    void OnDisable() override;

    void Cancel();
    void ContinueVideo();
    void ContinueDiamond();

private:
    Routine CountDown();
    bool bound_ = false;
    uint32_t backKeyHandler_ = 0;
    uint32_t rewardRoute_ = 0;
    uint32_t skipListener_ = 0;
};

} // namespace pj
