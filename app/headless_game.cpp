// Headless run: boots the game with the bot on the headless backend and reports the run.
#include "app/headless_game.h"

#include "scenes/game_boot.h"

#include <cstdio>
#include <filesystem>

namespace pj::app {

// Turns the command-line options into a game run played by the bot, then the run's result into one
// printed line and an exit code. The desktop run also takes its assets folder from here, so both
// modes use the same order: the option, then the source tree's folder if the build defines it,
// else "assets" under the working directory.
std::string AssetsFolder(const AppOptions& options) {
    if (!options.assetsFolder.empty()) {
        return options.assetsFolder;
    }
#ifdef PONDJUMP_SOURCE_DIR
    return std::string(PONDJUMP_SOURCE_DIR) + "/assets";
#else
    return "assets";
#endif
}

int RunHeadless(const AppOptions& options) {
    HeadlessRunOptions run;
    run.game.assetsFolder = AssetsFolder(options);
    run.game.dataFolder = options.dataFolder;
    run.game.songId = options.song;
    // The bot plays here whatever options.autoplay says.
    run.game.autoplay = true;
    run.game.randomSeed = options.seed;
    run.game.configPath = RemoteConfigPath(options.remote);
    run.game.dataPath = RemoteDataPath(options.remote);
    run.game.language = options.language;
    run.game.ball = options.ball;
    {
        const CloudOptionsText c = CloudFromOptions(options);
        run.game.cloud.enabled = c.enabled;
        run.game.cloud.backendUrl = c.backendUrl;
        run.game.cloud.account = c.account;
        run.game.cloud.password = c.password;
    }
    run.game.adsSwitch = options.ads;
    run.game.bannerSwitch = options.banner;
    run.game.analyticsUrl = options.analyticsUrl;
    // Game time per frame: the default 60 fps gives about 0.0167 s.
    run.frameSeconds = 1.0 / options.fps;
    const RunResult r = RunHeadlessGame(run);
    // Tested before the general failure, because an unknown song exits with 2, as bad options do
    // in main, and other failed runs with 1.
    if (r.unknownSong) {
        std::fprintf(stderr, "pondjump: %s\n", r.error.c_str());
        return 2;
    }
    if (!r.ok) {
        std::printf("Run result: failed: %s\n", r.error.c_str());
        return 1;
    }
    std::printf("Run result: score %d, stars %d, landings %d, refused %d, revives %d, music %.2f s, play count %d\n", r.score,
                r.stars, r.landings, r.refused, r.revives, r.musicSeconds, r.playCount);
    return 0;
}

} // namespace pj::app
