// BackKey: the order in which the back key closes things.
#include "shell/back_key.h"

#include "data/configuration.h"
#include "gameplay/continue_ui.h"
#include "gameplay/game_controller.h"
#include "gameplay/ui_controller.h"
#include "shell/home_manager.h"
#include "shell/popup_ui.h"
#include "shell/scene_fader.h"
#include "shell/util.h"

namespace pj {

void BackKey::Install() { Configuration::backKeyHandler = [] { Handle(); }; }

void BackKey::Handle() {
    if (SceneFader::instance && SceneFader::instance->isAnimated) return;
    // Each closes with its own Close (the message popup's does what its func says).
    static const char* const kDialogs[] = {"ExitPopUp", "MessagePopup", "Shop",      "FreeVideo",
                                           "LanguageSelection", "Tips", "LeaderBoard", "DailyGift",
                                           "Challenge", "Credit"};
    for (const char* name : kDialogs)
        if (PopupUI* p = PopupUI::FindOpen(name)) {
            p->Close();
            return;
        }
    if (HomeManager* home = HomeManager::instance) {
        // An open tab goes back to the song; a tab's own screen (later work) may close itself.
        for (int tab : {4, 1, 2, 3})
            if (home->TabShown(tab)) {
                home->ShowHome_Click();
                return;
            }
        Util::ShowPopUp("ExitPopUp");
        return;
    }
    GameController* gc = GameController::controller;
    if (!gc) return;
    UIController* ui = UIController::ui;
    const bool panelShown = ui && ui->gameui && ui->gameui->activeInHierarchy();
    const bool overShown = ui && ui->gameover && ui->gameover->activeInHierarchy();
    if (gc->game != GameStatus::DIE || panelShown || overShown) {
        if (SceneFader::instance) SceneFader::instance->FadeTo("Home", "");
    } else if (ui && ui->continueui && ui->continueui->gameObject()->activeInHierarchy()) {
        ui->continueui->Cancel();
    }
}

} // namespace pj
