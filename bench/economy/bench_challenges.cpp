// What refreshing the shipped challenge list costs (every kind, forced, as the catalogue load
// and each showing of the achievements tab do) for catalogues of 8 to 10,000 songs, with a
// settings store on disk holding a best score, stars and a state for every song.
// Run with --benchmark_repetitions=5 --benchmark_report_aggregates_only=true for medians.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "analytics/analytic_helper.h"
#include "data/configuration.h"
#include "data/core_data.h"
#include "data/remote_files_data.h"
#include "economy/achievement_obj.h"
#include "engine/file_system.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/prefs.h"
#include "mobile/mobile_services.h"
#include "platform/headless/headless_backend.h"
#include "scenes/challenge_screens.h"
#include "tuning/remote_config.h"
#include "tuning/remote_variables.h"

namespace {

namespace fs = std::filesystem;

// Setup, seeding and teardown all sit outside the timed loop, so the reported time is that of
// UpdateAchievement alone, for a catalogue of range(0) songs.
void BM_RefreshChallenges(benchmark::State& state) {
    const int songs = static_cast<int>(state.range(0));
    pj::Log::SetMinLevel(pj::LogLevel::Error);
    // The process id in the name keeps benchmarks running side by side out of each other's store.
    const fs::path dir = fs::temp_directory_path() / ("pj-bench-challenges-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    // The library may call this function several times, for each size and while it settles the
    // iteration count. These services are reached through statics that outlive a call, so they are
    // reset before the new store is opened.
    pj::RemoteVariables::ResetForTests();
    pj::RemoteConfig::instance().ResetForTests();
    pj::MobileServices::instance().ResetForTests();
    pj::AnalyticHelper::ResetForTests();
    pj::Prefs::Close();
    pj::HeadlessOptions ho;
    ho.dataPath = dir.string();
    {
        // The backend belongs to this inner block, so it is destroyed before the store is closed
        // and its folder deleted.
        auto hb = std::make_unique<pj::HeadlessBackend>(ho);
        pj::Prefs::Open((dir / "prefs.sqlite").string());
        pj::GameObject::Create("RV")->AddComponent<pj::RemoteVariables>();
        hb->StepFor(1.1);
        pj::GameObject::Create("Configuration")->AddComponent<pj::Configuration>();
        auto* files = pj::GameObject::Create("Files")->AddComponent<pj::RemoteFilesData>();
        auto* core = pj::GameObject::Create("CoreData")->AddComponent<pj::CoreData>();
        hb->StepFrames(2);
        core->ballGradient.resize(20);
        for (int i = 0; i < songs; ++i) {
            pj::SongItemModel s;
            s.path = "song_" + std::to_string(i) + ".mp3";
            // Songs 0, 3, 6 and so on are OPEN, the rest LOCK; the stars below use the same
            // remainder, so OPEN songs get 0 and LOCK songs 1 or 2.
            s.type = i % 3 ? "LOCK" : "OPEN";
            files->songList.Put(s);
            pj::CoreData::SetBestScore(i % 240, s.path); // below every score target: full walks
            pj::CoreData::SetBestStars(i % 3, s.path);
            // The stored state can differ from the type: song 5 is LOCK in the list but OPEN in
            // the store.
            if (i % 5 == 0) pj::Prefs::Current().SetString(s.path, "OPEN");
        }
        auto text = pj::FileSystem::ReadAllText(std::string(PONDJUMP_SOURCE_DIR) + "/assets/scenes/challenges.json");
        std::string error;
        if (!text || !pj::ParseChallengeList(*text, &error)) {
            state.SkipWithError("no challenge list");
            return;
        }
        pj::AchievementObj::Install();
        for (auto _ : state) {
            pj::CoreData::instance->UpdateAchievement();
            benchmark::DoNotOptimize(pj::AchievementObj::List().front().status);
        }
        state.counters["songs"] = songs;
        // The list is static too, so it is emptied before the next call builds its own.
        pj::AchievementObj::List().clear();
    }
    pj::Prefs::Close();
    fs::remove_all(dir);
}
BENCHMARK(BM_RefreshChallenges)->Arg(8)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
