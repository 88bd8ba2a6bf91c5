// Play-scene benchmarks, headless: one frame of a running play scene (engine step with the
// whole game logic, the bot steering through the pointer) and the creation of the play scene
// (note file decryption and generation, timing, the tile pool), with the song already loaded.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

#include "audio/superpowered_sdk.h"
#include "engine/log.h"
#include "engine/prefs.h"
#include "engine/scene_manager.h"
#include "gameplay/autoplay_bot.h"
#include "gameplay/ball_controller.h"
#include "gameplay/ball_physical_controller.h"
#include "gameplay/game_controller.h"
#include "tuning/remote_variables.h"
#include "gameplay/spawner.h"
#include "gameplay/ui_controller.h"
#include "platform/headless/headless_backend.h"
#include "scenes/game_boot.h"
#include "scenes/headless_bot_pointer.h"
#include "bench/gameplay/long_song_world.h"
#include "analytics/analytic_helper.h"
#include "mobile/mobile_services.h"
#include "tuning/remote_config.h"

using namespace pj;

namespace {

struct World {
    std::string dir;
    std::unique_ptr<HeadlessBackend> hb;
    std::unique_ptr<HeadlessBotPointer> pointer;
    AutoplayBot* bot = nullptr;

    World() {
        Log::SetSink([](LogLevel, std::string_view) {});
        bench::ResetGameState();
        dir = bench::MakeLongSongFolder("bench");
        HeadlessOptions ho;
        ho.dataPath = dir;
        hb = std::make_unique<HeadlessBackend>(ho);
        pointer = std::make_unique<HeadlessBotPointer>(hb->input());
        GameOptions go;
        go.dataFolder = dir;
        go.configPath = "file://" + dir + "/songconfig.json";
        go.dataPath = "file://" + dir;
        go.songId = "long.mp3";
        go.skipTutorial = true;
        go.autoplay = true;
        go.botPointer = pointer.get();
        go.botStopAfterLandings = 1 << 30;
        bot = BootGame(hb->engine(), go);
        hb->StepUntil([] { return GameController::controller && Spawner::Intance && UIController::ui; }, 20);
    }
    ~World() {
        hb.reset();
        std::filesystem::remove_all(dir);
        Log::SetSink({});
    }
};

void BM_PlaySceneFrame(benchmark::State& state) {
    World w;
    // Into the run and past the first seconds (speed-up, background changes under way).
    w.hb->StepUntil([] { return GameController::controller->game == GameStatus::LIVE; }, 5);
    w.hb->StepFor(20);
    for (auto _ : state) {
        w.hb->Step();
        if (GameController::controller->game != GameStatus::LIVE) {
            std::fprintf(stderr, "ended at score %d ts %.3f endless %d\n", GameController::controller->score,
                         BallController::instance->ph->timeScale, BallController::instance->ph->endlessMode);
            state.SkipWithError("the run ended");
            break;
        }
    }
    state.counters["score"] = GameController::controller->score;
}
BENCHMARK(BM_PlaySceneFrame)->Unit(benchmark::kMicrosecond);

void BM_PlaySceneCreation(benchmark::State& state) {
    World w;
    const std::string scene = SceneManager::GetActiveSceneName();
    for (auto _ : state) {
        SceneManager::LoadScene(scene);
        w.hb->Step(); // the switch and the build happen at the end of this frame
        benchmark::DoNotOptimize(Spawner::Intance);
    }
    state.counters["tiles"] = Spawner::Intance ? static_cast<double>(Spawner::Intance->blockList.size()) : 0;
    state.counters["notes"] = Spawner::Intance ? static_cast<double>(Spawner::Intance->noteDatas.size()) : 0;
}
BENCHMARK(BM_PlaySceneCreation)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
