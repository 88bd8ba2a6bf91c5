// PauseUI: the pause panel (tutorial pause) with an instant resume and a 2-1-0 countdown.
// Runs on real time: the engine's time scale is 0 while it is shown.
#pragma once

#include "engine/component.h"

namespace pj {

class Text;
class Image;

class PauseUI : public Component {
public:
    Text* countDownText = nullptr;
    GameObject* pauseText = nullptr;
    Image* overlay = nullptr;

    void Awake() override;
    void OnEnable() override;
    void Resume();
    void CountDown();

private:
    Routine CountDownRoutine();
    float overlayAlpha_ = 1; // the scene's dimming, read before the first fade
};

} // namespace pj
