// ScreenOpener: a long-lived component that waits for its scene, then opens the screen.
#include "scenes/screen_opener.h"

#include <algorithm>

#include "data/localization_manager.h"
#include "economy/achievement_obj.h"
#include "economy/achievement_pop_up.h"
#include "engine/component.h"
#include "engine/game_object.h"
#include "engine/scene_manager.h"
#include "scenes/popups.h"
#include "mobile/mobile_services.h"
#include "data/core_data.h"
#include "gameplay/continue_ui.h"
#include "gameplay/game_controller.h"
#include "gameplay/spawner.h"
#include "gameplay/ui_controller.h"
#include "shell/home_manager.h"
#include "shell/loading_screen.h"
#include "shell/popup_ui.h"
#include "shell/scene_fader.h"
#include "shell/util.h"

#include "social/core_user.h"

namespace pj {

namespace {

const char* const kTabs[] = {"Home", "Home.Balls", "Home.Themes", "Home.Challenges", "Home.Settings"};

class ScreenOpener : public Component {
public:
    std::string screen;
    void Start() override { StartRoutine(Run()); }

private:
    Routine Run() {
        if (screen == "Loading") {
            co_await Wait::Until([] { return LoadingScreen::instance != nullptr; });
            LoadingScreen::instance->minLoadingTime = 1e6f;
            co_return;
        }
        co_await Wait::Until([] { return HomeManager::instance != nullptr; });
        co_await Wait::Realtime(0.5f);
        // "<screen>.LoggedIn": the player logs in first (the device's own account).
        if (screen.ends_with(".LoggedIn")) {
            screen.resize(screen.size() - std::string_view(".LoggedIn").size());
            if (CoreUser::instance) {
                CoreUser::instance->FacebookLogin();
                co_await Wait::Until([] {
                    return !CoreUser::instance || CoreUser::instance->loginState == CoreUser::LoginState::Failed ||
                           (CoreUser::instance->user && CoreUser::instance->loadedFriend);
                });
                co_await Wait::Realtime(1.2f); // the gift counted in
            }
        }
        HomeManager* home = HomeManager::instance;
        if (!home) co_return;
        // The day's gift opens over home by itself; a shot of another screen goes without it.
        if (screen != "DailyGift")
            if (PopupUI* gift = PopupUI::FindOpen("DailyGift")) Destroy(gift->gameObject());
        for (int i = 0; i < HomeManager::kTabs; ++i)
            if (screen == kTabs[i]) {
                home->ChangeContentTo(i);
                co_return;
            }
        if (screen == "Results" || screen == "Revive") {
            // What the end of a run looks like: the current song played to at least two stars
            // with a few diamonds picked up, a new best; "Revive" stops at the revive offer. The
            // results screen pays and stores it as for any run, so take this look on a data
            // folder of its own (as tools/shell_shots.sh does).
            const std::string song = CoreData::instance ? CoreData::instance->GetCurrentSong().path : "";
            Util::GoToGamePlay(song);
            co_await Wait::Until([] { return GameController::controller && Spawner::Intance && UIController::ui; });
            co_await Wait::Realtime(0.3f);
            GameController* gc = GameController::controller;
            Spawner* sp = Spawner::Intance;
            UIController* ui = UIController::ui;
            if (!gc || !sp || !ui || !ui->gameover || !ui->continueui || !(sp->jumpTime > 0)) co_return;
            gc->score = std::max(static_cast<int>(0.65f * sp->fullTime / sp->jumpTime) + 1, CoreData::GetBestScore(song) + 12);
            gc->diamond = 4;
            gc->game = GameStatus::DIE;
            ui->gameui->SetActive(false);
            (screen == "Results" ? ui->gameover : ui->continueui->gameObject())->SetActive(true);
            co_return;
        }
        if (screen == "Fader") {
            // What a download looks like: the tips over home and the bar part way.
            home->ShowTips(2);
            if (SceneFader* f = SceneFader::instance) {
                f->canvasShown = true;
                f->imgAlpha = 0;
                f->loadingBarShown = true;
                f->loadingFill = 0;
                f->ShowProgress(0.37f);
            }
            co_return;
        }
        MobileServices::instance().SetInternetAvailable(true); // the shop opens only with a network
        if (screen == "MessagePopup") Util::ShowMessage(LocalizationManager::Text("DOWNLOAD_FAILED"), 1);
        else if (GameObject* o = Util::ShowPopUp(screen); o && screen == "AchievementPopUp")
            // As a check opens it: for a reached challenge.
            if (auto* p = o->GetComponent<AchievementPopUp>()) p->SetObj(AchievementObj::GetByType(AchievementType::SCORE_250));
    }
};

} // namespace

const std::vector<std::string>& ScreenNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> n = {"Loading"};
        for (const char* t : kTabs) n.push_back(t);
        n.push_back("Fader");
        n.push_back("LeaderBoard");
        for (const char* s : {"Home.LoggedIn", "LeaderBoard.LoggedIn"}) n.push_back(s);
        n.push_back("Results");
        n.push_back("Revive");
        for (const std::string& d : DialogNames()) n.push_back(d);
        return n;
    }();
    return names;
}

bool IsScreenName(const std::string& name) {
    const auto& n = ScreenNames();
    return std::find(n.begin(), n.end(), name) != n.end();
}

void OpenScreenWhenReady(const std::string& name) {
    GameObject* o = GameObject::Create("ScreenOpener");
    DontDestroyOnLoad(o);
    o->AddComponent<ScreenOpener>()->screen = name;
}

} // namespace pj
