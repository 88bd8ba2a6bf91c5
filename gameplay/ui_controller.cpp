// UIController: panels and the progress bar.
#include "gameplay/ui_controller.h"

#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "gameplay/game_controller.h"
#include "gameplay/spawner.h"

namespace pj {

// Registers for the run events, which hide the start panel on a start and show it again on a
// revive. The progress bar is driven separately: SetRoadPercent, called from Spawner::Hit,
// recomputes it from the score and the song's timing.
void UIController::Start() {
    if (GameController::controller) GameController::controller->addSubcriber(this);
}

void UIController::OnDestroy() {
    // A newer controller may already have taken ui in its Awake; it must not be cleared by the old
    // one.
    if (ui == this) ui = nullptr;
}

bool UIController::BackKeyGoesHome() {
    GameController* gc = GameController::controller;
    bool panelShown = ui && ui->gameui && ui->gameui->IsActiveInHierarchy();
    bool overShown = ui && ui->gameover && ui->gameover->IsActiveInHierarchy();
    return (gc && gc->game != GameStatus::DIE) || panelShown || overShown;
}

void UIController::gameStart() {
    if (gameui) gameui->SetActive(false);
}

void UIController::gameContinue() {
    if (gameui) gameui->SetActive(true);
}

void UIController::SetRoadPercent() {
    Spawner* sp = Spawner::Intance;
    GameController* gc = GameController::controller;
    if (!sp || !gc || !(sp->jumpTime > 0) || !(sp->fullTime > 0)) return;
    // The song's length in hops maps to 240 units: with 120 s and 0.5 s hops, a score of 80 gives
    // p = 80, which lights the first star and fills 80/290 of the bar.
    float p = static_cast<float>(gc->score) / (sp->fullTime / sp->jumpTime) * 240.0f;
    if (roadPercentFill) roadPercentFill->fillAmount = p / 290.0f;
    if (roadPercentStars[0] && p > 79) roadPercentStars[0]->SetActive(true);
    if (roadPercentStars[1] && p > 159) roadPercentStars[1]->SetActive(true);
    if (roadPercentStars[2] && p >= 239) roadPercentStars[2]->SetActive(true);
    if (roadPercentPin && p <= 290) roadPercentPin->anchoredPosition.y = p;
}

// SetRoadPercent only ever switches stars on, so a new run needs this to clear them.
void UIController::ResetSetRoadPercent() {
    if (roadPercent) roadPercent->SetActive(true);
    if (roadPercentFill) roadPercentFill->fillAmount = 0;
    if (roadPercentPin) roadPercentPin->anchoredPosition.y = 0;
    for (GameObject* s : roadPercentStars)
        if (s) s->SetActive(false);
}

void UIController::HideRoadPercent() {
    if (roadPercent) roadPercent->SetActive(false);
}

} // namespace pj
