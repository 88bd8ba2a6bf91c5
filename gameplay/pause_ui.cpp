// PauseUI: resume and countdown.
#include "gameplay/pause_ui.h"

#include "audio/superpowered_sdk.h"
#include "data/configuration.h"
#include "engine/time.h"
#include "engine/tween.h"
#include "engine/ui/graphic.h"

namespace pj {

static void MusicVolumeBySetting() {
    bool on = Configuration::instance ? Configuration::instance->musicIsOn : true;
    if (SuperpoweredSDK::instance) SuperpoweredSDK::instance->SetVolume(on ? 1.0f : 0.0f);
}

void PauseUI::Awake() {
    if (overlay) overlayAlpha_ = overlay->color.a;
}

void PauseUI::OnEnable() {
    if (pauseText) pauseText->SetActive(true);
    if (countDownText) countDownText->gameObject()->SetActive(false);
    if (overlay) {
        // Fade to the scene's dimming, not to opaque: the player must still see the track.
        overlay->color.a = 0;
        Tween::Alpha(overlay, overlayAlpha_, 0.5f).SetIgnoreTimeScale(true);
    }
}

void PauseUI::Resume() {
    gameObject()->SetActive(false);
    Time::timeScale = 1;
    MusicVolumeBySetting();
    if (SuperpoweredSDK::instance) SuperpoweredSDK::instance->SmoothPlay(0.5f);
}

void PauseUI::CountDown() {
    if (!pauseText || !pauseText->IsActiveSelf()) return;
    StartRoutine(CountDownRoutine());
}

Routine PauseUI::CountDownRoutine() {
    pauseText->SetActive(false);
    if (countDownText) {
        countDownText->gameObject()->SetActive(true);
        countDownText->text = "2";
    }
    co_await Wait::Realtime(1);
    if (countDownText) countDownText->text = "1";
    co_await Wait::Realtime(1);
    if (countDownText) countDownText->text = "0";
    co_await Wait::NextFrame();
    if (pauseText) pauseText->SetActive(true);
    // The overlay fade outlives the panel's routines: start it before hiding the panel.
    if (overlay) Tween::Alpha(overlay, 0, 0.5f).SetIgnoreTimeScale(true);
    Time::timeScale = 1;
    MusicVolumeBySetting();
    if (SuperpoweredSDK::instance) SuperpoweredSDK::instance->SmoothPlay(1.0f);
    gameObject()->SetActive(false); // ends this routine, which is done
}

} // namespace pj
