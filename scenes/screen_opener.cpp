// ScreenOpener: a long-lived component that waits for its scene, then opens the screen.
#include "scenes/screen_opener.h"

#include <algorithm>

#include "data/localization_manager.h"
#include "engine/component.h"
#include "engine/game_object.h"
#include "engine/scene_manager.h"
#include "scenes/popups.h"
#include "mobile/mobile_services.h"
#include "shell/home_manager.h"
#include "shell/loading_screen.h"
#include "shell/scene_fader.h"
#include "shell/util.h"

namespace pj {

namespace {

// Opens one screen by name once the game is ready for it. OpenScreenWhenReady creates an object
// whose routine waits for the loading screen or for home, then switches tab, dresses up the fader
// or opens a dialog. The order of this table matters: the position of a name is the tab index
// given to ChangeContentTo.
const char* const kTabs[] = {"Home", "Home.Balls", "Home.Themes", "Home.Challenges", "Home.Settings"};

class ScreenOpener : public Component {
public:
    std::string screen;
    void Start() override { StartRoutine(Run()); }

private:
    Routine Run() {
        if (screen == "Loading") {
            co_await Wait::Until([] { return LoadingScreen::instance != nullptr; });
            // A minimum this long keeps the loading screen up instead of letting it move on to
            // home.
            LoadingScreen::instance->minLoadingTime = 1e6f;
            co_return;
        }
        co_await Wait::Until([] { return HomeManager::instance != nullptr; });
        co_await Wait::Realtime(0.5f);
        // Fetched after the pause, not before, because home may have gone away during that half
        // second.
        HomeManager* home = HomeManager::instance;
        if (!home) co_return;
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
        // The message popup has no text of its own, so it is opened through ShowMessage with a
        // sample message.
        if (screen == "MessagePopup") Util::ShowMessage(LocalizationManager::Text("DOWNLOAD_FAILED"), 1);
        else Util::ShowPopUp(screen);
    }
};

} // namespace

// Tab names come from the same table the routine searches, and dialogs from DialogNames, so a
// dialog added there is accepted here too.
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
    // The routine has to outlive scene changes, since the screen it waits for may belong to a
    // later scene.
    DontDestroyOnLoad(o);
    // The name is set after AddComponent returns, so this counts on Start running later than that.
    o->AddComponent<ScreenOpener>()->screen = name;
}

} // namespace pj
