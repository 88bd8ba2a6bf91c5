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
#include "shell/home_manager.h"
#include "shell/loading_screen.h"
#include "shell/popup_ui.h"
#include "shell/scene_fader.h"
#include "shell/util.h"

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
