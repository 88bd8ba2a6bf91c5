// Song list figures with a catalogue of 1,000 songs: building the list, and the frame while the
// mouse wheel scrolls it, headless (update only) and on the desktop renderer at 540x960 (update
// + render, glFinish included; on llvmpipe set LP_NUM_THREADS to compare thread counts).
//   build/bench/songlist/bench_song_list --benchmark_filter=Headless
//   LP_NUM_THREADS=2 xvfb-run -a -s "-screen 0 720x1280x24" build/bench/songlist/bench_song_list
#include "data/remote_files_data.h"
#include "engine/engine_all.h"
#include "platform/headless/headless_backend.h"
#include "scenes/game_boot.h"
#include "shell/home_manager.h"
#include "shell/song_list.h"

#ifdef PONDJUMP_BENCH_DESKTOP
#include "bench/desktop/desktop_bench_game.h"
#endif

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace pj;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

constexpr int kSongs = 1000;

double Percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<std::size_t>(p * static_cast<double>(v.size())))];
}

// Deletes the old folder but does not create a new one; the tag gives each benchmark its own, so
// no saved state passes between them.
std::string FreshData(const std::string& tag) {
    const std::string data = (fs::temp_directory_path() / ("pj-bench-songlist-" + tag)).string();
    fs::remove_all(data);
    return data;
}

GameOptions Options(const std::string& data) {
    GameOptions go;
    go.assetsFolder = std::string(PONDJUMP_SOURCE_DIR) + "/assets";
    go.dataFolder = data;
    go.skipTutorial = true;
    go.randomSeed = 7;
    return go;
}

// Needs the game booted, since it writes through RemoteFilesData::instance. The kinds rotate, so
// song 4 is LOCK (4 % 3 = 1). Callers run BuidListNew afterwards to build the list from the larger
// catalogue.
void AddSongs() {
    for (int i = 0; i < kSongs; ++i) {
        const char* types[] = {"OPEN", "LOCK", "VIDEO"};
        RemoteFilesData::instance->songList.Put(SongItemModel(
            "bench_" + std::to_string(i) + ".mp3", "Bench song " + std::to_string(i), 120, 1, 10 + i, types[i % 3], 0));
    }
}

bool AtHome() { return HomeManager::instance && SongList::instance && SceneManager::GetActiveSceneName() == "Home"; }

// The wait for home can run out without success and the constructor does not report it, so each
// benchmark checks AtHome again before touching the list.
struct Headless {
    std::unique_ptr<HeadlessBackend> hb;
    explicit Headless(const std::string& data) {
        HeadlessOptions ho;
        ho.dataPath = data;
        hb = std::make_unique<HeadlessBackend>(ho);
        BootGame(hb->engine(), Options(data));
        hb->StepUntil(AtHome, 20);
        hb->StepFor(1);
    }
};

void BM_HeadlessBuild1000(benchmark::State& state) {
    Headless g(FreshData("build"));
    if (!AtHome()) {
        state.SkipWithError("home did not come up");
        return;
    }
    AddSongs();
    // The songs are added once, outside the loop; from the second iteration on, the build starts
    // from a list that has already been built.
    for (auto _ : state) SongList::instance->BuidListNew();
    state.counters["rows_made"] = SongList::instance->RowCount();
}
BENCHMARK(BM_HeadlessBuild1000)->Unit(benchmark::kMillisecond);

// One frame while the wheel moves the list by a row and a half; back to the top at the end.
void BM_HeadlessScrollFrame1000(benchmark::State& state) {
    Headless g(FreshData("scroll"));
    if (!AtHome()) {
        state.SkipWithError("home did not come up");
        return;
    }
    AddSongs();
    SongList::instance->BuidListNew();
    const Rect view = SongList::instance->scrollView->GetComponent<RectTransform>()->ScreenRect();
    // Puts the pointer at the centre of the list's view before the wheel is turned.
    g.hb->input().DragTo(view.center().x, view.center().y);
    float step = 160;
    for (auto _ : state) {
        // Turns round before the end of the list, so the frames keep scrolling. If the content
        // follows the full step of 160, the turn comes after about 625 frames, well within the
        // 3,000 iterations.
        if (SongList::instance->container->anchoredPosition.y > 100000) step = -160;
        if (SongList::instance->container->anchoredPosition.y < 1) step = 160;
        g.hb->input().ScrollWheel(step);
        g.hb->Step();
    }
    state.counters["rows_made"] = SongList::instance->RowCount();
}
// A fixed count makes every run cover the same stretch of the list.
BENCHMARK(BM_HeadlessScrollFrame1000)->Iterations(3000)->Unit(benchmark::kMicrosecond);

#ifdef PONDJUMP_BENCH_DESKTOP
struct Desktop : bench::DesktopBenchGame {
    Desktop() : DesktopBenchGame(Options(FreshData("desktop"))) {}
};

// The list of 1,000 rows scrolled a row and a half per frame (as a quick fling does), drawn.
void BM_DrawnScrollFrame1000(benchmark::State& state) {
    Desktop g;
    // Checked before the first Frame call, so a machine without a display reports an error instead
    // of a figure.
    if (!g.ok) {
        state.SkipWithError(("no display: " + g.error).c_str());
        return;
    }
    // Waits at most 1,200 frames for home; the check below tells success from running out.
    for (int i = 0; i < 1200 && !AtHome(); ++i) g.Frame();
    if (!AtHome()) {
        state.SkipWithError("home did not come up");
        return;
    }
    for (int i = 0; i < 60; ++i) g.Frame();
    AddSongs();
    SongList::instance->BuidListNew();
    ScrollRect* scroll = SongList::instance->scrollView;
    std::vector<double> ms;
    float step = 160;
    for (auto _ : state) {
        if (SongList::instance->container->anchoredPosition.y > 100000) step = -160;
        if (SongList::instance->container->anchoredPosition.y < 1) step = 160;
        // Moves the list directly through its ScrollRect, without going through pointer or wheel
        // input.
        scroll->DragBy({0, step});
        // Each frame's time is kept because the benchmark's own average would hide single slow
        // frames.
        ms.push_back(g.Frame());
    }
    state.counters["median_ms"] = Percentile(ms, 0.5);
    state.counters["p99_ms"] = Percentile(ms, 0.99);
    state.counters["max_ms"] = Percentile(ms, 1.0);
    const char* lp = std::getenv("LP_NUM_THREADS");
    // 0 means that the variable is not set.
    state.counters["lp_threads"] = lp ? std::atof(lp) : 0;
    state.counters["rows_made"] = SongList::instance->RowCount();
}
BENCHMARK(BM_DrawnScrollFrame1000)->Iterations(600)->Unit(benchmark::kMillisecond);
#endif

} // namespace

// Defines main, so it has to stand outside the unnamed namespace.
BENCHMARK_MAIN();
