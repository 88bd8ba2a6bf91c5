// BackKey: the dialog and home-screen steps of the back key.
#include "shell/back_key.h"

#include <cstdint>
#include <vector>

#include "data/configuration.h"
#include "shell/home_manager.h"
#include "shell/popup_ui.h"
#include "shell/util.h"

namespace pj {

namespace {
std::vector<uint32_t>& Ids() {
    static std::vector<uint32_t> ids;
    return ids;
}
} // namespace

void BackKey::Install() {
    Uninstall();
    static const struct {
        BackKeyStep step;
        const char* dialog;
    } kDialogs[] = {{BackKeyStep::ExitPrompt, "ExitPopUp"},
                    {BackKeyStep::MessagePopup, "MessagePopup"},
                    {BackKeyStep::Shop, "Shop"},
                    {BackKeyStep::FreeVideo, "FreeVideo"},
                    {BackKeyStep::LanguageSelection, "LanguageSelection"},
                    {BackKeyStep::Tips, "Tips"},
                    {BackKeyStep::LeaderBoard, "LeaderBoard"},
                    {BackKeyStep::DailyGift, "DailyGift"},
                    {BackKeyStep::Challenge, "Challenge"},
                    {BackKeyStep::Credit, "Credit"}};
    HandlerChain<BackKeyStep>& chain = Configuration::BackKeyHandlers();
    for (const auto& d : kDialogs)
        Ids().push_back(chain.Add(d.step, [name = d.dialog] {
            PopupUI* p = PopupUI::FindOpen(name);
            if (!p) return false;
            p->Close(); // the message popup's own close does what its func says
            return true;
        }));
    Ids().push_back(chain.Add(BackKeyStep::HomeScreen, [] {
        HomeManager* home = HomeManager::instance;
        if (!home) return false;
        // An open tab goes back to the song; a tab's own screen (later work) may close itself.
        for (int tab : {4, 1, 2, 3})
            if (home->TabShown(tab)) {
                home->ShowHome_Click();
                return true;
            }
        Util::ShowPopUp("ExitPopUp");
        return true;
    }));
}

void BackKey::Uninstall() {
    for (uint32_t id : Ids()) Configuration::BackKeyHandlers().Remove(id);
    Ids().clear();
}

} // namespace pj
