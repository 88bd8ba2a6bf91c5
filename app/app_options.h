// AppOptions: the pondjump command line. Parsing never exits: bad input gives a message and
// `ok == false`, so main decides what to print and the tests can check every case.
// Deliberately no config file: every switch is on the command line.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace pj::app {

struct AppOptions {
    bool ok = true;
    std::string error; // why parsing failed
    bool help = false;
    bool headless = false; // run one game with the autoplay bot and print the result
    std::string screenshot; // PNG path, saved after `after` seconds, then exit
    double after = 3.0;
    int frames = 0; // stop after this many frames (0 = run until closed)
    int fps = 60;
    bool fullscreen = false;
    int width = 540, height = 960;
    bool autoplay = false; // desktop: let the bot play (demos, screenshots)
    std::string song; // song id to play instead of the current one
    std::uint32_t seed = 0;
    int theme = -1; // force the play scene's theme (0..7); -1 = the song's own
    int ball = -1; // choose this ball (stored, as the ball list does); -1 = the stored choice
    std::string dataFolder; // "" = the user's data folder
    std::string assetsFolder; // "" = the assets next to the program's sources
    std::string remote; // song store root (http://, https:// or file://); "" = the built-in store
    std::string language; // interface language name ("Arabic"); "" = the stored or device one
    std::string screen; // open this screen or dialog once home is up (see ScreenNames)
    std::string backend; // a running backend (http:// or https://); "" = the in-process one
    std::string account; // the player's account on --backend (password: PONDJUMP_PASSWORD)
    bool offline = false; // no backend at all: login, records and boards are off
    // The local ad network: what every ad does (watch, close, fail, unavailable, silent) or
    // "none" for no network; "" = the setting. --banner gives it a banner to show.
    std::string ads;
    bool banner = false;
    std::string analyticsUrl; // HTTP collector of analytics batches; "" = the setting
};

// The game's cloud settings from the options and the environment (the account's password
// comes only from PONDJUMP_PASSWORD: a command line is readable by every user).
struct CloudOptionsText {
    bool enabled;
    std::string backendUrl, account, password;
};
CloudOptionsText CloudFromOptions(const AppOptions& options);

AppOptions ParseOptions(const std::vector<std::string>& args);
// The catalogue and song-folder addresses of a --remote store root.
std::string RemoteConfigPath(const std::string& root);
std::string RemoteDataPath(const std::string& root);
// Makes --data and --assets absolute against `cwd`, the working directory at start: the game
// builds file:// addresses from them, which must not depend on where it is later.
void ResolveFolders(AppOptions& options, const std::filesystem::path& cwd);
const char* Usage();

} // namespace pj::app
