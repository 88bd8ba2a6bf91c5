// Boots the game on an engine: registers the play scenes and prefabs, creates the long-lived
// objects (tuning, stores, music, fader, ads, analytics) and enters the first scene. Also the
// headless runner that plays one whole run with the autoplay bot and returns what happened.
// Deliberately no window, renderer or audio device here: the caller's engine brings those.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "scenes/cloud_boot.h"
#include "services/local/services_setup.h"

namespace pj {

class Engine;
class BotPointer;
class AutoplayBot;

struct GameOptions {
    // Folder with the shipped data: scenes/*.json, package/, remote/ (default: <repo>/assets).
    std::string assetsFolder;
    // The app's private data folder: prefs database, downloaded song files. Created if missing.
    std::string dataFolder;
    // Remote store addresses (catalogue file, song folder); empty = the scene values.
    std::string configPath;
    std::string dataPath;
    // Play this song id (catalogue path or local audio path) instead of the current song.
    std::string songId;
    // Attach the autoplay bot: it steers through the pointer, as a player would. Its presses
    // go to `botPointer`; on the desktop pass an AutoplayInput (gameplay/autoplay_bot.h) that
    // wraps the window's input and was given to the Engine as its input.
    bool autoplay = false;
    BotPointer* botPointer = nullptr;
    int botStopAfterLandings = 0; // the bot lets the ball fall after this many (0 = never)
    int botRevivesWithDiamonds = 1; // revive offers the bot takes by paying diamonds
    // Interface language to choose (stored as the player's choice); "" = the stored or device one.
    std::string language;
    // Not the first launch: skip the tutorial run (the intro flag is turned off first).
    bool skipTutorial = false;
    // 0 = seed the random source from the OS; any other value makes the run repeatable.
    std::uint32_t randomSeed = 0;
    // Choose this ball before the first run, stored as the ball list stores a choice (nothing is
    // unlocked); -1 keeps the stored choice. A number with no ball is a boot error.
    int ball = -1;
    // The backend: in-process by default, or a running server (--backend URL).
    CloudOptions cloud;
    // The mobile-services providers; unset = what the settings store says (local ads that
    // play to the end, no banner, analytics files in the data folder).
    std::optional<ServicesConfig> services;
    // Command-line overrides of the settings for this run (see ApplyAdsSwitch); "" / false = none.
    std::string adsSwitch;
    bool bannerSwitch = false;
    std::string analyticsUrl;
};

// Registers everything and enters the current song's play scene on first launch (the tutorial
// run) or the play scene of `songId` when given. Returns at once; the caller steps the engine.
// Returns the bot when one was attached (it lives as long as the game). A data folder that
// cannot be written, or a damaged settings file, is told to the player on screen; the game
// still plays (see scenes/boot_storage.h).
AutoplayBot* BootGame(Engine& engine, const GameOptions& options);

// Why the boot stopped before opening any scene, for the caller to report; "" while all is
// well. Set once the catalogue is in, when `songId` names no catalogue or imported song.
const std::string& BootError();

struct RunResult {
    bool ok = false; // false: the run could not start (see error)
    std::string error;
    bool unknownSong = false; // the song asked for does not exist (BootError)
    int score = 0; // landings of the last attempt
    int stars = 0;
    int landings = 0; // accepted landings over the whole run, revives included
    int refused = 0; // hops refused as off schedule
    int revives = 0;
    int playCount = 0; // the "PlayCount" setting after the run
    double musicSeconds = 0; // music time when the run ended
};

struct HeadlessRunOptions {
    GameOptions game;
    double frameSeconds = 1.0 / 60.0;
    double maxSeconds = 600.0; // safety cap on simulated time
    int stopAfterLandings = 0; // 0 = play until the song's end plus one endless lap
};

// Builds a headless engine, boots the game with the bot, taps start and plays until the run is
// over (the bot stops steering after the stop point, the ball falls, the revive is declined).
RunResult RunHeadlessGame(const HeadlessRunOptions& options);

} // namespace pj
