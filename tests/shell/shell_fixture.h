// Test fixture for the shell: the whole game booted headless on a data folder of the test's
// own, driven through the scripted pointer as a player would (taps land on a button's rect),
// with the process-wide state reset between tests.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>
#include <memory>
#include <string>

#include "data/configuration.h"
#include "data/localization_manager.h"
#include "engine/game_object.h"
#include "engine/scene_manager.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text_language.h"
#include "gameplay/autoplay_bot.h"
#include "platform/headless/headless_backend.h"
#include "scenes/game_boot.h"
#include "scenes/headless_bot_pointer.h"
#include "shell/home_manager.h"
#include "shell/message_popup.h"
#include "shell/util.h"
#include "tests/gameplay/game_fixture.h"

namespace pj::test {

// A fresh folder under the temp directory, removed at the end.
struct TempDir {
    std::filesystem::path path;
    TempDir() {
        static int n = 0;
        path = std::filesystem::temp_directory_path() / ("pj-shell-" + std::to_string(::getpid()) + "-" + std::to_string(n++));
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
    }
    ~TempDir() { std::filesystem::remove_all(path); }
};

struct ShellOptions {
    bool firstLaunch = true;
    bool autoplay = false;
    int botStopAfter = 0;
    std::string configPath, dataPath; // "" = the shipped store
    std::string language = "English";
    double frame = 1.0 / 60;
    // Today's daily gift is taken already, so home opens with no gift dialog over it.
    bool dailyGiftTaken = true;
};

struct ShellGame {
    std::unique_ptr<HeadlessBackend> hb;
    std::unique_ptr<HeadlessBotPointer> pointer;
    AutoplayBot* bot = nullptr;

    ShellGame(const std::filesystem::path& data, const ShellOptions& o = {}) {
        ResetProcessState();
        Text::interfaceLanguage = "en";
        HeadlessOptions ho;
        ho.frameTime = o.frame;
        ho.dataPath = data.string();
        hb = std::make_unique<HeadlessBackend>(ho);
        pointer = std::make_unique<HeadlessBotPointer>(hb->input());
        GameOptions go;
        go.dataFolder = data.string();
        go.configPath = o.configPath;
        go.dataPath = o.dataPath;
        go.language = o.language;
        go.skipTutorial = !o.firstLaunch;
        go.autoplay = o.autoplay;
        go.botPointer = o.autoplay ? pointer.get() : nullptr;
        go.botStopAfterLandings = o.botStopAfter;
        go.botRevivesWithDiamonds = 0;
        go.randomSeed = 4242;
        bot = BootGame(hb->engine(), go);
        if (o.dailyGiftTaken) Configuration::SetDailyGift(0, Configuration::DateTimeText(Configuration::Now()));
    }
    ~ShellGame() {
        hb.reset();
        Text::interfaceLanguage = "en";
        ResetProcessState();
    }

    template <class F>
    bool StepUntil(F pred, double seconds = 10) {
        return hb->StepUntil(pred, seconds);
    }
    void StepFor(double seconds) { hb->StepFor(seconds); }
    // Steps frames with a short sleep between them, so a loopback server has real time to
    // answer (a frame takes none); gives up after `seconds` of real time.
    template <class F>
    bool StepUntilServed(F pred, double seconds = 20) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!pred() && std::chrono::steady_clock::now() < end) {
            hb->Step();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return pred();
    }

    // A tap on the middle of the object's rect: press, a frame, release, a frame.
    bool Tap(GameObject* o) {
        if (!o || !o->IsActiveInHierarchy()) return false;
        const Rect r = o->GetComponent<RectTransform>()->ScreenRect();
        hb->PressAt(r.center().x, r.center().y);
        hb->Step();
        hb->Release();
        hb->Step();
        return true;
    }
    bool Tap(GameObject* root, const std::string& path) { return root && Tap(root->Find(path)); }
    bool TapHome(const std::string& path) { return HomeManager::instance && Tap(HomeManager::instance->gameObject(), path); }

    bool AtHome() const { return SceneManager::GetActiveSceneName() == "Home" && HomeManager::instance; }
    bool WaitForHome(double seconds = 10) {
        // Home is up and its start-up (tab switches, dialogs sliding in) has settled.
        if (!StepUntil([&] { return AtHome(); }, seconds)) return false;
        StepFor(0.5);
        return true;
    }
};

} // namespace pj::test
