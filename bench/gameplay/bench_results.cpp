// Results-screen benchmarks, headless: opening the panel at a run's end (payout, best score,
// the next-song walk over the catalogue, the star routine's start) for catalogues of 8 to
// 100,000 songs, and one frame with the panel up (the count-ups and the star routine).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "data/core_data.h"
#include "data/remote_files_data.h"
#include "engine/log.h"
#include "gameplay/game_controller.h"
#include "gameplay/spawner.h"
#include "gameplay/ui_controller.h"
#include "platform/headless/headless_backend.h"
#include "scenes/game_boot.h"
#include "bench/gameplay/long_song_world.h"

using namespace pj;

namespace {

struct World {
    std::string dir;
    std::unique_ptr<HeadlessBackend> hb;

    explicit World(int songs) {
        Log::SetSink([](LogLevel, std::string_view) {});
        bench::ResetGameState();
        dir = bench::MakeLongSongFolder("bench-results");
        HeadlessOptions ho;
        ho.dataPath = dir;
        hb = std::make_unique<HeadlessBackend>(ho);
        GameOptions go;
        go.dataFolder = dir;
        go.configPath = "file://" + dir + "/songconfig.json";
        go.dataPath = "file://" + dir;
        go.songId = "long.mp3";
        go.skipTutorial = true;
        BootGame(hb->engine(), go);
        hb->StepUntil([] { return GameController::controller && Spawner::Intance && UIController::ui; }, 20);
        // Songs the player can neither afford nor unlock by video: the walk goes to the end and
        // then looks for the fewest stars.
        for (int i = 1; i < songs; ++i) {
            const std::string id = "song" + std::to_string(i) + ".mp3";
            RemoteFilesData::instance->songList.Put(SongItemModel(id, id, 120, 0, 1000000, "LOCK", 0));
        }
    }
    ~World() {
        hb.reset();
        std::filesystem::remove_all(dir);
        Log::SetSink({});
    }
    void Finish() {
        GameController* gc = GameController::controller;
        gc->score = 3;
        gc->diamond = 0;
        gc->game = GameStatus::DIE;
        UIController::ui->gameover->SetActive(true);
    }
};

void BM_ResultsOpen(benchmark::State& state) {
    World w(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        w.Finish();
        state.PauseTiming();
        UIController::ui->gameover->SetActive(false);
        state.ResumeTiming();
    }
    state.counters["songs"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_ResultsOpen)->Arg(8)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);

void BM_ResultsFrame(benchmark::State& state) {
    World w(8);
    w.Finish();
    for (auto _ : state) w.hb->Step();
}
BENCHMARK(BM_ResultsFrame)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
