// Test fixture for the economy's screens: the game booted headless on a data folder of the
// test's own (settings stored before the boot), a clock the test sets, and taps through the
// scripted pointer on the home screen's tabs and dialogs.
#pragma once

#include <ctime>
#include <functional>
#include <memory>

#include "data/configuration.h"
#include "data/core_data.h"
#include "economy/diamond_wallet.h"
#include "engine/prefs.h"
#include "engine/scene_manager.h"
#include "gameplay/ball_controller.h"
#include "gameplay/game_controller.h"
#include "gameplay/spawner.h"
#include "mobile/mobile_services.h"
#include "services/local/local_ad_service.h"
#include "shell/popup_ui.h"
#include "tests/shell/shell_fixture.h"

namespace pj::test {

// The clock the gifts read; a test moves it.
inline std::time_t fakeNow = 0;
// A local date-time.
inline std::time_t Local(int y, int mo, int d, int h = 12, int mi = 0, int s = 0) {
    std::tm tm{};
    tm.tm_year = y - 1900;
    tm.tm_mon = mo - 1;
    tm.tm_mday = d;
    tm.tm_hour = h;
    tm.tm_min = mi;
    tm.tm_sec = s;
    tm.tm_isdst = -1;
    return std::mktime(&tm);
}
inline std::time_t DaysLater(std::time_t t, int days) {
    std::tm tm{};
    localtime_r(&t, &tm);
    tm.tm_mday += days;
    tm.tm_isdst = -1;
    return std::mktime(&tm);
}

struct ClockGuard {
    std::time_t (*saved)() = Configuration::Now;
    explicit ClockGuard(std::time_t start) {
        fakeNow = start;
        Configuration::Now = [] { return fakeNow; };
    }
    ~ClockGuard() { Configuration::Now = saved; }
};

struct EconomyOptions {
    bool dailyGiftTaken = true;
    std::function<void()> before; // writes settings before the boot
};

// One launch of the game on `data`, landed on the home screen.
struct Shop {
    std::unique_ptr<ShellGame> g;
    Shop(const std::filesystem::path& data, const EconomyOptions& e = {}) {
        if (e.before) {
            Prefs::Open((data / "prefs.sqlite").string());
            e.before();
            Prefs::Close();
        }
        ShellOptions o;
        o.firstLaunch = false;
        o.dailyGiftTaken = e.dailyGiftTaken;
        DiamondWallet::Reset();
        g = std::make_unique<ShellGame>(data, o);
        MobileServices::instance().SetInternetAvailable(true); // the shop opens only with a network
        // The local ad network, quick: a video plays a tenth of a second and closes at its end.
        LocalAdSettings quick;
        quick.rewardedSeconds = 0.1f;
        quick.autoCloseSeconds = 0;
        quick.closeEarlyAfter = 0.05f;
        auto local = std::make_shared<LocalAdService>(quick);
        ads = local.get();
        MobileServices::instance().SetAds(local);
    }
    LocalAdService* ads = nullptr;
    // A rewarded video asked for now has played and paid (loading, playing, closing).
    void WatchVideo() { g->StepFor(1.0); }
    bool Home() { return g->WaitForHome(); }
    bool Tap(const std::string& path) { return g->TapHome(path); }
    bool Tap(GameObject* o) { return g->Tap(o); }
    bool TapIn(const char* dialog, const std::string& path) {
        PopupUI* p = PopupUI::FindOpen(dialog);
        return p && g->Tap(p->gameObject(), path);
    }
    GameObject* At(const std::string& path) {
        return HomeManager::instance ? HomeManager::instance->gameObject()->Find(path) : nullptr;
    }
    // Lets the top bar's counter credit what it was asked (it waits 0.4 s).
    void Settle(double seconds = 0.8) { g->StepFor(seconds); }
    static int Diamonds() { return CoreData::instance->GetDiamonds(); }
    bool InRun() {
        return g->StepUntil([] { return GameController::controller && Spawner::Intance && BallController::instance; }, 15);
    }
    // The prefab of the character the run's ball wears ("" for none).
    static std::string RunCharacter() {
        if (!BallController::instance) return "";
        for (Transform* c : BallController::instance->transform().Children())
            if (c->gameObject()->PrefabName().rfind("Prefabs/BallCharacter", 0) == 0) return c->gameObject()->PrefabName();
        return "";
    }
};

} // namespace pj::test
