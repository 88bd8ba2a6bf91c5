// Desktop run: platform objects, engine, boot, main loop, screenshot.
#include "app/desktop_game.h"

#include "app/headless_game.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/platform/clock.h"
#include "engine/platform/platform_services.h"
#include "engine/time.h"
#include "platform/desktop/desktop_audio_device.h"
#include "platform/desktop/desktop_input.h"
#include "platform/desktop/frame_pacer.h"
#include "platform/desktop/gl_renderer.h"
#include "platform/desktop/sdl_window.h"
#include "platform/desktop/sound_bank.h"
#include "gameplay/autoplay_bot.h"
#include "data/configuration.h"
#include "audio/superpowered_sdk.h"
#include "engine/scene_manager.h"
#include "scenes/boot_splash.h"
#include "scenes/game_boot.h"
#include "mobile/mobile_services.h"
#include "platform/desktop/desktop_services.h"
#include "platform/desktop/store_reachability.h"
#include "scenes/screen_opener.h"
#include "services/local/share_panel.h"

#include <chrono>
#include <cstdio>
#include <filesystem>

namespace pj::app {

namespace {

const auto kProcessStart = std::chrono::steady_clock::now();

double MsSinceStart() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - kProcessStart).count();
}

// The song position, for the log lines around the background.
std::string MusicAt() {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", SuperpoweredSDK::instance ? SuperpoweredSDK::instance->GetPosition() : 0.0);
    return text;
}

void LogStartMark(const char* what) {
    Log::Info(std::string("Display: ") + what + " " + std::to_string(static_cast<int>(MsSinceStart())) + " ms after start");
}

} // namespace

int RunDesktop(const AppOptions& options) {
    using namespace pj::desktop;
    SdlWindow window;
    SdlWindow::Options wo;
    wo.width = options.width;
    wo.height = options.height;
    wo.fullscreen = options.fullscreen;
    std::string error;
    if (!window.Open(wo, error)) {
        std::fprintf(stderr, "pondjump: no window: %s\n  (run 'pondjump --headless' on machines without a display)\n",
                     error.c_str());
        return 3;
    }
    if (window.IsOffscreen() && options.screenshot.empty() && options.frames == 0) {
        // Nobody could see or touch an offscreen game that runs until closed.
        std::fprintf(stderr, "pondjump: no display to show the game on.\n"
                             "  Run 'pondjump --headless' to play a run without a window, or add --screenshot FILE\n"
                             "  (or --frames N) to draw offscreen.\n");
        return 3;
    }
    // The player sees the game's colour at once, not a black window while shaders compile.
    const Color splash = BootSplash::Background();
    window.ShowColor(splash.r, splash.g, splash.b);
    LogStartMark("first visible frame (the title colour)");

    GlRenderer renderer;
    if (!renderer.Init(window.Gl(), error)) {
        std::fprintf(stderr, "pondjump: cannot draw: %s\n  (run 'pondjump --headless' instead)\n", error.c_str());
        return 3;
    }
    renderer.SetViewport(window.DrawableWidth(), window.DrawableHeight());
    DesktopAudioDevice audio;
    DesktopInput windowInput(window);
    // With --autoplay the bot's presses go through this wrapper; the mouse still works until
    // the bot takes over.
    AutoplayInput botInput(&windowInput);
    Input& input = options.autoplay ? static_cast<Input&>(botInput) : windowInput;
    const std::string assets = AssetsFolder(options);
    DesktopPlatformServices services(assets + "/package", options.dataFolder);
    SteadyClock clock;

    Engine engine({.audio = &audio, .renderer = &renderer, .input = &input, .clock = &clock, .services = &services});
    Time::targetFrameRate = options.fps;
    // The title and loading look, drawn before the boot's heavy work (scene values, the settings
    // store, the effects synthesised below) and kept until the first scene is up.
    BootSplash::Create();
    engine.Step(0);
    window.Swap();
    LogStartMark("title shown");

    RegisterSynthEffects(audio.Output().Rate());
    GameOptions game;
    game.assetsFolder = assets;
    game.dataFolder = services.DataPath();
    game.songId = options.song;
    game.autoplay = options.autoplay;
    game.botPointer = options.autoplay ? &botInput : nullptr;
    game.randomSeed = options.seed;
    game.configPath = RemoteConfigPath(options.remote);
    game.dataPath = RemoteDataPath(options.remote);
    game.language = options.language;
    game.ball = options.ball;
    {
        const CloudOptionsText c = CloudFromOptions(options);
        game.cloud.enabled = c.enabled;
        game.cloud.backendUrl = c.backendUrl;
        game.cloud.account = c.account;
        game.cloud.password = c.password;
    }
    game.adsSwitch = options.ads;
    game.bannerSwitch = options.banner;
    game.analyticsUrl = options.analyticsUrl;
    BootGame(engine, game);
    // The share sheet copies to the system clipboard.
    SharePanel::clipboard = [](const std::string& text) { return DesktopServices::SetClipboardText(text); };
    if (!options.screen.empty()) OpenScreenWhenReady(options.screen);
    // Network-gated buttons (the shop, ...) ask whether the song store can be reached.
    StoreReachability reachability(options.remote.empty() ? std::string("file://") : options.remote);
    MobileServices::instance().SetInternetProbe([&reachability] { return reachability.Available(); });
    if (options.theme >= 0 && Configuration::instance != nullptr) {
        Configuration::instance->forceTheme = options.theme;
    }
    // The game asks the services layer for named effects; here they are our synthesised ones.
    MobileServices::instance().sfxPlayer = [&audio](const std::string& name) { PlayEffect(audio, name); };
    MobileServices::instance().deviceModel = services.DeviceModel();
    if (!services.Country().empty()) {
        MobileServices::instance().deviceCountry = services.Country();
    }

    FramePacer pacer(Time::targetFrameRate);
    int pacedFps = Time::targetFrameRate;
    double dt = 1.0 / std::max(1, Time::targetFrameRate);
    double elapsed = 0;
    int frame = 0;
    int exitCode = 0;
    bool background = false;
    bool sceneShown = false;
    bool homeShown = false;
    auto awaySince = std::chrono::steady_clock::now();
    while (window.PumpEvents() && !Application::IsQuitRequested()) {
        // Hidden or minimised: held as a phone holds an app in the background (no frames, no
        // music, no time), and resumed where it was.
        if (window.IsInBackground() != background) {
            background = !background;
            if (background) {
                engine.SetApplicationPaused(true);
                awaySince = std::chrono::steady_clock::now();
                Log::Info("App: in the background at music " + MusicAt() + " s; the game is held");
            } else {
                const double secondsAway = std::chrono::duration<double>(std::chrono::steady_clock::now() - awaySince).count();
                // Read while the music is still held: where it resumes from, whatever the first
                // frame after costs.
                Log::Info("App: back after " + std::to_string(secondsAway) + " s in the background, music at " + MusicAt() +
                          " s");
                pacer.Restart();
                dt = 1.0 / std::max(1, Time::targetFrameRate);
                engine.SetApplicationPaused(false);
            }
        }
        if (background) {
            window.WaitForEvent(250);
            continue;
        }
        renderer.SetViewport(window.DrawableWidth(), window.DrawableHeight());
        engine.Step(dt);
        if (!BootError().empty()) {
            std::fprintf(stderr, "pondjump: %s\n", BootError().c_str());
            exitCode = 2;
            break;
        }
        ++frame;
        elapsed += dt;
        if (frame == 1) LogStartMark("first game frame drawn");
        if (!sceneShown && !SceneManager::GetActiveSceneName().empty()) {
            sceneShown = true;
            LogStartMark(("first scene (" + SceneManager::GetActiveSceneName() + ") drawn").c_str());
        }
        if (!homeShown && SceneManager::GetActiveSceneName() == "Home") {
            homeShown = true;
            LogStartMark("home screen drawn");
        }
        if (!options.screenshot.empty() && elapsed >= options.after) {
            std::error_code ec;
            const auto parent = std::filesystem::path(options.screenshot).parent_path();
            if (!parent.empty()) {
                std::filesystem::create_directories(parent, ec);
            }
            exitCode = renderer.SavePng(options.screenshot) ? 0 : 1;
            break;
        }
        window.Swap();
        if (options.frames > 0 && frame >= options.frames) {
            break;
        }
        if (Time::targetFrameRate != pacedFps) { // game code may change the target
            pacedFps = Time::targetFrameRate;
            pacer.SetTarget(pacedFps);
        }
        dt = pacer.Wait();
    }
    MobileServices::instance().sfxPlayer = nullptr; // the device goes away with this scope
    MobileServices::instance().SetInternetAvailable(false); // the probe goes with this frame
    SharePanel::clipboard = nullptr;
    AnalyticsBackends::instance().Flush();
    return exitCode;
}

} // namespace pj::app
