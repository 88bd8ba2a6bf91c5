// AudioCalibration: the click track, the taps and the verdict.
#include "shell/audio_calibration.h"

#include <cmath>
#include <string>

#include "audio/sound_manager.h"
#include "data/audio_offset.h"
#include "data/localization_manager.h"
#include "engine/platform/input.h"
#include "engine/time.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "shell/calibration_math.h"

namespace pj {

namespace {
// Runs a tap-along test and turns its result into the stored audio offset. StartRun empties the
// taps and puts the first click a lead-in ahead; Update then plays the clicks, fades the flash and
// collects tap errors until there are enough for Finish to judge. All of Update hangs on running_,
// so Reset, Finish and a fresh opening of the dialog end a run by clearing it.
std::string Fill(std::string text, const std::string& value) {
    if (const size_t at = text.find("{0}"); at != std::string::npos) text.replace(at, 3, value);
    return text;
}
} // namespace

void AudioCalibration::OnEnable() {
    PopupUI::OnEnable();
    running_ = false;
    ShowValue();
    if (status) status->text = LocalizationManager::Text("CALIBRATE");
}

void AudioCalibration::ShowValue() {
    if (value)
        value->text = Fill(LocalizationManager::Text("MS_X"), std::to_string(static_cast<int>(std::lround(AudioOffset::Ms()))));
}

void AudioCalibration::ShowLeft() {
    if (status)
        status->text = Fill(LocalizationManager::Text("CALIBRATE_DESC"), std::to_string(taps - static_cast<int>(errors_.size())));
}

void AudioCalibration::StartRun() {
    if (SoundManager::instance) SoundManager::instance->PlayGameButton();
    errors_.clear();
    clicksPlayed_ = 0;
    start_ = Time::unscaledTimeAsDouble + leadIn;
    running_ = true;
    ShowLeft();
}

void AudioCalibration::Reset() {
    if (SoundManager::instance) SoundManager::instance->PlayGameButton();
    running_ = false;
    AudioOffset::Reset();
    ShowValue();
    if (status) status->text = LocalizationManager::Text("CALIBRATE");
}

void AudioCalibration::Update() {
    if (!running_) return;
    const double now = Time::unscaledTimeAsDouble;
    // A click at each beat that has come, and the flash fading after it.
    while (start_ + clicksPlayed_ * static_cast<double>(interval) <= now) {
        // Each click's time is computed from start_ and the count, so frame timing does not add up
        // to drift; after a long frame the loop plays every click that came due.
        ++clicksPlayed_;
        if (SoundManager::instance) SoundManager::instance->PlaySingleSound("click");
    }
    if (flash) {
        // Time since the latest click; 0.05 s after it the alpha is 1 - 0.05 / 0.15, about 0.67.
        // Before the first click the 1.0 gives an alpha of 0.
        const double since = clicksPlayed_ > 0 ? now - (start_ + (clicksPlayed_ - 1) * static_cast<double>(interval)) : 1.0;
        flash->color.a = static_cast<float>(std::fmax(0.0, 1.0 - since / 0.15));
    }
    // Taps count from the first click; only a press inside the tap area (not a button).
    if (Input::GetPointerDown() && now > start_ - interval * 0.5) {
        // With no tap area, or one without a RectTransform, a press anywhere counts. The test
        // above opens half an interval before the first click, 0.3 s by default, so an early tap
        // is still measured against that click.
        bool inside = true;
        if (tapArea)
            if (auto* rt = tapArea->GetComponent<RectTransform>()) inside = rt->ScreenRect().Contains(Input::PointerPosition());
        if (inside) {
            errors_.push_back(static_cast<float>(1000.0 * CalibrationMath::TapError(now, start_, interval)));
            ShowLeft();
        }
    }
    if (static_cast<int>(errors_.size()) >= taps) Finish();
}

void AudioCalibration::Finish() {
    running_ = false;
    const CalibrationResult r = CalibrationMath::Compute(errors_);
    if (!r.ok) {
        // An uneven run leaves the stored offset as it was.
        if (status) status->text = LocalizationManager::Text("CALIBRATE_UNEVEN");
        return;
    }
    AudioOffset::SetMs(r.offsetMs);
    ShowValue();
    if (status) status->text = LocalizationManager::Text("AUDIO_OFFSET");
}

} // namespace pj
