// AudioCalibration: the dialog in which the player taps along with a click track (a disc
// flashes on each click too). After CalibrationMath::kMinTaps taps the offset is worked out
// (see calibration_math.h), stored as the player's audio offset and shown in ms; Reset puts
// it back to 0. Clicks and taps are timed on the engine's unscaled clock.
#pragma once

#include <vector>

#include "shell/calibration_math.h"
#include "shell/popup_ui.h"

namespace pj {

class Text;
class Image;

class AudioCalibration : public PopupUI {
public:
    float interval = 0.6f; // seconds between clicks (100 bpm)
    float leadIn = 1.2f; // seconds before the first click
    int taps = CalibrationMath::kMinTaps;
    Text* status = nullptr; // taps left, or the verdict
    Text* value = nullptr; // the stored offset, "12 ms"
    Image* flash = nullptr;
    GameObject* tapArea = nullptr;

    void OnEnable() override;
    void Update() override;

    void StartRun();
    void Reset();
    bool running() const { return running_; }
    const std::vector<float>& errorsMs() const { return errors_; }

private:
    void ShowValue();
    void ShowLeft();
    void Finish();
    bool running_ = false;
    double start_ = 0; // unscaled time of the first click
    int clicksPlayed_ = 0;
    std::vector<float> errors_;
};

} // namespace pj
