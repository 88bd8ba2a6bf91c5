// TouchTip: fade-in, then the run-over panel.
#include "gameplay/touch_tip.h"

#include "engine/tween.h"
#include "engine/ui/graphic.h"
#include "gameplay/ui_controller.h"

namespace pj {

void TouchTip::OnEnable() { StartRoutine(Show()); }

Routine TouchTip::Show() {
    for (Graphic* g : {static_cast<Graphic*>(overlay), static_cast<Graphic*>(title), static_cast<Graphic*>(text)})
        if (g) {
            g->color.a = 0;
            Tween::Alpha(g, 1, 2);
        }
    co_await Wait::Seconds(3);
    if (UIController::ui && UIController::ui->gameover) UIController::ui->gameover->SetActive(true);
    Destroy(gameObject());
}

} // namespace pj
