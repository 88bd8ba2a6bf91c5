// Test fixture for the social layer: the whole game booted headless on a data folder of its own
// (a "device"), with its cloud part pointed at a real backend on loopback (tests/cloud's
// TestBackend: ana and bob are friends, eve a stranger) or at the in-process one, and
// stepped with real time between frames so the server can answer.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "data/configuration.h"
#include "data/core_data.h"
#include "data/remote_files_data.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/prefs.h"
#include "engine/scene_manager.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text_language.h"
#include "platform/headless/headless_backend.h"
#include "scenes/game_boot.h"
#include "shell/home_manager.h"
#include "social/core_user.h"
#include "tests/cloud/cloud_fixture.h"
#include "tests/gameplay/game_fixture.h"

namespace pj::test {

// Every engine log line of the test, for the "no token in any log" checks.
struct LogCapture {
    std::vector<std::string> lines;
    LogCapture() {
        Log::SetSink([this](LogLevel, std::string_view line) { lines.emplace_back(line); });
    }
    ~LogCapture() { Log::SetSink(nullptr); }
    std::string Joined() const {
        std::string all;
        for (const std::string& l : lines) all += l + "\n";
        return all;
    }
};

struct Device {
    std::unique_ptr<HeadlessBackend> hb;

    // `backendUrl` empty: the in-process backend in the device's data folder.
    Device(const std::string& dataFolder, const std::string& backendUrl, const std::string& account, const std::string& password,
           double configPollSeconds = 300) {
        ResetProcessState();
        Text::interfaceLanguage = "en";
        HeadlessOptions ho;
        ho.dataPath = dataFolder;
        hb = std::make_unique<HeadlessBackend>(ho);
        GameOptions go;
        go.dataFolder = dataFolder;
        go.language = "English";
        go.skipTutorial = true;
        go.randomSeed = 4242;
        go.cloud.enabled = true;
        go.cloud.backendUrl = backendUrl;
        go.cloud.account = account;
        go.cloud.password = password;
        go.cloud.configPollSeconds = configPollSeconds;
        BootGame(hb->engine(), go);
        // Today's daily gift is taken already, so home opens with no gift dialog over the strip.
        Configuration::SetDailyGift(0, Configuration::DateTimeText(Configuration::Now()));
    }
    ~Device() {
        hb.reset();
        Text::interfaceLanguage = "en";
        ResetProcessState();
    }

    // Frames with a short sleep between them, so the loopback server has real time to answer.
    template <class F>
    bool StepUntilServed(F pred, double seconds = 20) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!pred() && std::chrono::steady_clock::now() < end) {
            hb->Step();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return pred();
    }
    void Serve(double seconds) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < end) {
            hb->Step();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    // Until no request is in flight and the handlers have run (a few frames more).
    void Settle(double seconds = 10) {
        StepUntilServed([] { return WebRequest::ActiveCount() == 0; }, seconds);
        for (int i = 0; i < 5; ++i) hb->Step();
    }
    bool WaitForHome() {
        if (!StepUntilServed([] { return SceneManager::GetActiveSceneName() == "Home" && HomeManager::instance; }, 20))
            return false;
        Serve(0.3);
        return true;
    }
    static CoreUser& User() { return *CoreUser::instance; }
    // A login as a player would: the login button, then until a state is reached and the
    // friend load (if any) is done.
    bool LogIn() {
        if (!CoreUser::instance) return false;
        CoreUser::instance->FacebookLogin();
        const bool done = StepUntilServed([] {
            const CoreUser& u = *CoreUser::instance;
            return u.loginState == CoreUser::LoginState::Failed ||
                   (u.loginState == CoreUser::LoginState::LoggedIn && u.loadedFriend);
        });
        Settle();
        // A first login backs the record up again once the gift is counted in: that write
        // belongs to the login, not to what a test does next.
        StepUntilServed([] { return !CoreUser::instance || !CoreUser::instance->GiftBackupPending(); }, 10);
        Settle();
        return done && CoreUser::instance->user != nullptr;
    }
    bool Tap(GameObject* o) {
        if (!o || !o->IsActiveInHierarchy()) return false;
        const Rect r = o->GetComponent<RectTransform>()->ScreenRect();
        hb->PressAt(r.center().x, r.center().y);
        hb->Step();
        hb->Release();
        hb->Step();
        return true;
    }
    // The catalogue's songs in order (the shipped store).
    static std::vector<std::string> SongIds() {
        std::vector<std::string> ids;
        if (RemoteFilesData::instance)
            for (const auto& s : RemoteFilesData::instance->songList.Songs()) ids.push_back(s.path);
        return ids;
    }
};

} // namespace pj::test
