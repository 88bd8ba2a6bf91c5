// servicesdemo: the local mobile services' panels over the play scene, each saved as a PNG.
//   servicesdemo --out DIR [--width 540 --height 960] [--language Arabic]
// Deliberately a tool, not a test: its output is for looking at.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "data/configuration.h"
#include "data/localization_manager.h"
#include "engine/engine.h"
#include "engine/ui/button.h"
#include "gameplay/game_controller.h"
#include "gameplay/spawner.h"
#include "platform/desktop/desktop_input.h"
#include "platform/desktop/gl_renderer.h"
#include "platform/desktop/sdl_window.h"
#include "scenes/game_boot.h"
#include "services/ads_manager.h"
#include "services/local/local_ad_service.h"
#include "services/local/share_panel.h"
#include "mobile/mobile_services.h"

// Boots the game in a real window, steps it at a fixed rate, and opens the banner, rewarded,
// interstitial and share panels one after another, saving pictures as it goes. The window comes
// first, then the renderer on its GL context, then the engine that uses both. The step, until and
// shot helpers carry the rest: advance frames, wait for a state, save what is drawn. Each panel is
// closed or hidden before the next ad opens, so the order of the blocks matters. Exit status is 0
// only when every picture was saved.
int main(int argc, char** argv) {
    using namespace pj;
    using namespace pj::desktop;
    std::string out = ".";
    std::string language;
    SdlWindow::Options wo;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // An option given last without its value fails every test below and ends in the usage
        // text.
        const bool more = i + 1 < argc;
        if (a == "--out" && more) out = argv[++i];
        else if (a == "--width" && more) wo.width = std::atoi(argv[++i]);
        else if (a == "--height" && more) wo.height = std::atoi(argv[++i]);
        else if (a == "--language" && more) language = argv[++i];
        else {
            std::fprintf(stderr, "usage: servicesdemo --out DIR [--width W --height H] [--language NAME]\n");
            return 2;
        }
    }
    std::error_code ec;
    std::filesystem::create_directories(out, ec);
    // The process id in the name keeps runs that overlap from sharing saved data. The folder is
    // cleared first, so leftovers under a reused id cannot affect the pictures.
    const std::string data =
        (std::filesystem::temp_directory_path() / ("pj-servicesdemo-" + std::to_string(::getpid()))).string();
    std::filesystem::remove_all(data, ec);
    SdlWindow window;
    std::string error;
    if (!window.Open(wo, error)) {
        std::fprintf(stderr, "servicesdemo: %s (run under xvfb-run)\n", error.c_str());
        return 1;
    }
    GlRenderer renderer;
    if (!renderer.Init(window.Gl(), error)) {
        std::fprintf(stderr, "servicesdemo: %s\n", error.c_str());
        return 1;
    }
    renderer.SetViewport(window.DrawableWidth(), window.DrawableHeight());
    DesktopInput input(window);
    DesktopPlatformServices services(std::string(PONDJUMP_SOURCE_DIR) + "/assets/package", data);
    Engine engine(EnginePlatform{nullptr, &renderer, &input, nullptr, &services});

    GameOptions game;
    game.assetsFolder = std::string(PONDJUMP_SOURCE_DIR) + "/assets";
    game.dataFolder = data;
    game.skipTutorial = true;
    game.songId = "fur_elise.mp3"; // straight into a run, past the home screen
    game.randomSeed = 7;
    ServicesConfig config;
    config.ads.banner = true;
    config.analyticsFiles = false;
    game.services = config;
    BootGame(engine, game);
    if (!language.empty()) Configuration::SetLanguageID(language);

    // Advances the game in frames of 1/60 s of game time, with no waiting here, so the durations
    // below are game seconds and not wall-clock time. Window events are pumped before each frame.
    auto step = [&](double seconds) {
        for (double t = 0; t < seconds; t += 1.0 / 60) {
            window.PumpEvents();
            engine.Step(1.0 / 60);
        }
    };
    // Steps one frame at a time until the condition holds or the time is used up, and returns the
    // condition's final value. A limit of 2 means about 120 frames.
    auto until = [&](const std::function<bool()>& done, double seconds) {
        for (double t = 0; t < seconds && !done(); t += 1.0 / 60) step(1.0 / 60);
        return done();
    };
    // Counts only pictures that were really saved; the exit status at the end depends on it.
    int saved = 0;
    auto shot = [&](const char* name) {
        const std::string path = out + "/" + name + ".png";
        if (!renderer.SavePng(path)) {
            std::fprintf(stderr, "servicesdemo: cannot save %s\n", path.c_str());
            return;
        }
        ++saved;
        std::printf("%s\n", path.c_str());
    };
    // Both objects have to exist before the play scene can be used, and booting takes some frames,
    // so up to 30 game seconds are allowed.
    if (!until([] { return GameController::controller && Spawner::Intance; }, 30)) {
        std::fprintf(stderr, "servicesdemo: the play scene did not open\n");
        return 1;
    }
    step(0.5);
    auto* ads = MobileServices::instance().AdsAs<LocalAdService>();
    AdsManager* manager = AdsManager::instance;
    // The rest of the run drives the local ad panels directly, so it cannot go on with another ad
    // service or without the manager.
    if (!ads || !manager) return 1;

    manager->allowBanner = true;
    manager->ShowBanner();
    step(0.2);
    shot("banner");
    manager->HideBanner();

    manager->ShowRewardAds(VIDEOREWARD::GETDIAMOND, nullptr, false);
    // Waits for the countdown to begin, so the 1.2 s that follow land inside it. The panel pointer
    // is tested on each call because the panel may not exist yet.
    until([&] { return ads->Panel() && ads->Panel()->phase == AdPanel::Phase::Playing; }, 2);
    step(1.2);
    shot("rewarded_countdown");
    // The result of the wait is not checked: if the phase is not reached within 10 s, the picture
    // shows whatever is on screen then.
    until([&] { return ads->Panel() && ads->Panel()->phase == AdPanel::Phase::Done; }, 10);
    step(0.1);
    shot("rewarded_earned");
    // Closes through the panel's own button, as a player would, and then gives the game a second
    // before the next ad is requested.
    if (ads->Panel()) ads->Panel()->closeButton->Click();
    step(1);

    manager->ShowInterstitialVideo(VIDEOREWARD::SKIPABLE_ENDGAME);
    until([&] { return ads->Panel() && ads->Panel()->phase == AdPanel::Phase::Playing; }, 2);
    step(0.8);
    shot("interstitial_countdown");
    until([&] { return ads->Panel() && ads->Panel()->phase == AdPanel::Phase::Done; }, 10);
    step(0.1);
    shot("interstitial_close");
    if (ads->Panel()) ads->Panel()->closeButton->Click();
    step(0.3);

    MobileServices::instance().ShareNative("I scored 464 on Für Elise in Pondjump!", "https://pondjump.example/app");
    step(0.2);
    shot("share");
    // Copying changes what the panel shows, so the same panel gives two pictures, before and
    // after.
    if (SharePanel* s = SharePanel::Current()) s->Copy();
    step(0.2);
    shot("share_copied");
    std::filesystem::remove_all(data, ec);
    // Seven is the number of shot calls above: one banner, two rewarded, two interstitial and two
    // share. It must change when a picture is added or removed.
    return saved == 7 ? 0 : 1;
}
