// Shared set-up of the gameplay benchmarks: the process-wide game state reset, and a fresh data
// folder holding the 3-minute test song (MP3 + note file) with a one-song catalogue.
// Deliberately no backend: each benchmark makes its own with the frame time it measures.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "engine/prefs.h"
#include "tuning/remote_variables.h"
#include "analytics/analytic_helper.h"
#include "mobile/mobile_services.h"
#include "tuning/remote_config.h"

namespace pj::bench {

inline void ResetGameState() {
    RemoteVariables::ResetForTests();
    RemoteConfig::instance().ResetForTests();
    MobileServices::instance().ResetForTests();
    AnalyticHelper::ResetForTests();
    Prefs::Close();
}

// Returns the folder; `tag` keeps concurrent benchmark programs apart.
inline std::string MakeLongSongFolder(const std::string& tag) {
    std::string dir = (std::filesystem::temp_directory_path() / ("pj-" + tag + "-" + std::to_string(::getpid()))).string();
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    std::string fx = std::string(PONDJUMP_SOURCE_DIR) + "/tests/gameplay/fixtures/";
    std::filesystem::copy_file(fx + "long.mp3", dir + "/long.mp3");
    std::filesystem::copy_file(fx + "long.bin", dir + "/long.bin");
    if (FILE* f = std::fopen((dir + "/songconfig.json").c_str(), "w")) {
        std::fputs("[{\"path\":\"long.mp3\",\"name\":\"long\",\"bmp\":120,\"startTime\":0,\"type\":\"OPEN\",\"version\":0}]", f);
        std::fclose(f);
    }
    return dir;
}

} // namespace pj::bench
