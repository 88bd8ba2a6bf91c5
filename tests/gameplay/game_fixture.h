// Test fixture for whole-game tests: a fresh data folder holding a catalogue and a test song,
// a headless backend, the boot, and the process-wide state reset between tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "data/remote_files_data.h"
#include "engine/file_system.h"
#include "engine/prefs.h"
#include "gameplay/autoplay_bot.h"
#include "tuning/remote_variables.h"
#include "platform/headless/headless_backend.h"
#include "scenes/game_boot.h"
#include "scenes/headless_bot_pointer.h"
#include "analytics/analytic_helper.h"
#include "mobile/mobile_services.h"
#include "tuning/remote_config.h"

namespace pj::test {

inline std::string FixtureDir() { return std::string(PONDJUMP_SOURCE_DIR) + "/tests/gameplay/fixtures"; }

inline void ResetProcessState() {
    RemoteVariables::ResetForTests();
    RemoteConfig::instance().ResetForTests();
    MobileServices::instance().ResetForTests();
    AnalyticHelper::ResetForTests();
    Prefs::Close();
}

// A data folder with "songconfig.json" naming `song` (copied from the fixtures as
// <song>.mp3 / <song>.bin unless told otherwise).
struct SongFolder {
    std::string dir;
    explicit SongFolder(const std::string& song, bool withNotes = true, bool withAudio = true, const std::string& type = "OPEN",
                        float bmp = 120) {
        static int n = 0;
        dir = (std::filesystem::temp_directory_path() / ("pj-game-" + std::to_string(::getpid()) + "-" + std::to_string(n++)))
                  .string();
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        std::string mp3 = song + ".mp3";
        if (withAudio) std::filesystem::copy_file(FixtureDir() + "/" + mp3, dir + "/" + mp3);
        if (withNotes) std::filesystem::copy_file(FixtureDir() + "/" + song + ".bin", dir + "/" + song + ".bin");
        std::string cat = "[{\"path\":\"" + mp3 + "\",\"name\":\"" + song + "\",\"bmp\":" + std::to_string(bmp) +
                          ",\"startTime\":1.0,\"diamonds\":0,\"type\":\"" + type + "\",\"version\":0}]";
        FILE* f = std::fopen((dir + "/songconfig.json").c_str(), "w");
        std::fputs(cat.c_str(), f);
        std::fclose(f);
    }
    ~SongFolder() { std::filesystem::remove_all(dir); }
};

// Stores the new challenge's status (2 = received), as the challenges would: with it reached,
// the track lays out decoy rows. Call after the boot and before the play scene is built.
inline void StoreNewChallenge(int status = 2) { Prefs::Current().SetInt("achie_UNLOCK_SONG_5", status); }

struct Game {
    SongFolder folder;
    std::unique_ptr<HeadlessBackend> hb;
    std::unique_ptr<HeadlessBotPointer> pointer;
    AutoplayBot* bot = nullptr;

    explicit Game(const std::string& song, double frame = 1.0 / 60, bool withNotes = true, bool withAudio = true,
                  const std::string& type = "OPEN", bool autoplay = true, std::uint32_t seed = 777, int ball = -1)
        : folder(song, withNotes, withAudio, type) {
        ResetProcessState();
        HeadlessOptions ho;
        ho.frameTime = frame;
        ho.dataPath = folder.dir;
        hb = std::make_unique<HeadlessBackend>(ho);
        pointer = std::make_unique<HeadlessBotPointer>(hb->input());
        GameOptions go;
        go.dataFolder = folder.dir;
        go.configPath = "file://" + folder.dir + "/songconfig.json";
        go.dataPath = "file://" + folder.dir;
        go.songId = song + ".mp3";
        go.skipTutorial = true;
        go.autoplay = autoplay;
        go.botPointer = pointer.get();
        go.randomSeed = seed;
        go.ball = ball;
        bot = BootGame(hb->engine(), go);
    }
    ~Game() {
        hb.reset();
        ResetProcessState();
    }
};

} // namespace pj::test
