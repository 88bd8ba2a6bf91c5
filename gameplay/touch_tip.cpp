// TouchTip: fade-in, then the run-over panel.
#include "gameplay/touch_tip.h"

#include "engine/tween.h"
#include "engine/ui/graphic.h"
#include "gameplay/ui_controller.h"

namespace pj {

void TouchTip::Awake() {
    Graphic* parts[3] = {overlay, title, text};
    for (int i = 0; i < 3; ++i)
        if (parts[i]) alpha_[i] = parts[i]->color.a;
}

void TouchTip::OnEnable() { StartRoutine(Show()); }

Routine TouchTip::Show() {
    // Each part fades in to the alpha the scene gave it: a dimming overlay stays see-through.
    Graphic* parts[3] = {overlay, title, text};
    for (int i = 0; i < 3; ++i)
        if (parts[i]) {
            parts[i]->color.a = 0;
            Tween::Alpha(parts[i], alpha_[i], 2);
        }
    co_await Wait::Seconds(3);
    if (UIController::ui && UIController::ui->gameover) UIController::ui->gameover->SetActive(true);
    Destroy(gameObject());
}

} // namespace pj
