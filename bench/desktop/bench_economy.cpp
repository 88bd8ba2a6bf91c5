// Economy figures on the desktop backend at 540x960: the frame time (update + render, glFinish
// included) of the ball tab with its turning carousel of twenty characters over the grid of
// their pictures (the first frames, which draw the pictures, measured apart), of the ball tab
// while a finger swipes the carousel, and of the theme tab; and the cost of opening the daily
// gift and the free gifts (their build and first frame).
//   xvfb-run -a -s "-screen 0 720x1280x24" build/bench/desktop/bench_economy
//   LP_NUM_THREADS=2 xvfb-run ... build/bench/desktop/bench_economy
#include "economy/ui_ball_list.h"
#include "bench/desktop/desktop_bench_game.h"
#include "engine/engine_all.h"
#include "platform/desktop/desktop_audio_device.h"
#include "platform/desktop/gl_renderer.h"
#include "platform/desktop/sdl_window.h"
#include "scenes/game_boot.h"
#include "shell/home_manager.h"
#include "shell/popup_ui.h"
#include "shell/util.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace pj;
using namespace pj::desktop;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

double Percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<std::size_t>(p * static_cast<double>(v.size())))];
}

// The pointer, scripted by the benchmark (a finger on the window's drawable pixels).
struct ScriptedInput final : Input {
    const SdlWindow& window;
    PointerSample next;
    bool wasHeld = false;
    explicit ScriptedInput(const SdlWindow& w) : window(w) {}
    void Set(float x, float y, bool held) {
        next.position = {x, y};
        next.wentDown = held && !wasHeld;
        next.wentUp = !held && wasHeld;
        next.held = held;
        wasHeld = held;
    }
    PointerSample Poll() override {
        PointerSample s = next;
        next.wentDown = next.wentUp = false;
        return s;
    }
    int ScreenWidth() const override { return window.DrawableWidth(); }
    int ScreenHeight() const override { return window.DrawableHeight(); }
};

struct Game : bench::DesktopBenchGame {
    Game() : DesktopBenchGame(Options(), [](SdlWindow& w) { return std::make_unique<ScriptedInput>(w); }) {}
    ScriptedInput* pointer() { return static_cast<ScriptedInput*>(input.get()); }
    static GameOptions Options() {
        const std::string data = (fs::temp_directory_path() / "pj-bench-economy").string();
        fs::remove_all(data);
        GameOptions go;
        go.assetsFolder = std::string(PONDJUMP_SOURCE_DIR) + "/assets";
        go.dataFolder = data;
        go.randomSeed = 7;
        go.skipTutorial = true;
        return go;
    }
    bool Home() {
        for (int i = 0; i < 600 && !(HomeManager::instance && SceneManager::GetActiveSceneName() == "Home"); ++i) Frame();
        if (!HomeManager::instance) return false;
        for (int i = 0; i < 60; ++i) Frame();
        if (PopupUI* gift = PopupUI::FindOpen("DailyGift")) Destroy(gift->gameObject());
        for (int i = 0; i < 10; ++i) Frame();
        return true;
    }
};

void Report(benchmark::State& state, const std::vector<double>& ms) {
    state.counters["median_ms"] = Percentile(ms, 0.5);
    state.counters["p99_ms"] = Percentile(ms, 0.99);
    const char* lp = std::getenv("LP_NUM_THREADS");
    state.counters["lp_threads"] = lp ? std::atof(lp) : 0;
}

// Tab 1 or 2, idle; with range(1) the first frames after the switch are reported instead.
void BM_TabFrame(benchmark::State& state) {
    Game g;
    if (!g.ok || !g.Home()) {
        state.SkipWithError(("no display or no home: " + g.error).c_str());
        return;
    }
    HomeManager::instance->ChangeContentTo(static_cast<int>(state.range(0)));
    std::vector<double> first;
    for (int i = 0; i < 40; ++i) first.push_back(g.Frame()); // the switch, the pictures drawn
    state.counters["first_40_frames_ms"] = [&] {
        double s = 0;
        for (double v : first) s += v;
        return s;
    }();
    state.counters["first_frames_max_ms"] = Percentile(first, 1.0);
    std::vector<double> ms;
    for (auto _ : state) ms.push_back(g.Frame());
    Report(state, ms);
}
BENCHMARK(BM_TabFrame)->Arg(1)->Arg(2)->Iterations(600)->Unit(benchmark::kMillisecond);

// The ball tab while the row follows a finger back and forth over the carousel.
void BM_CarouselSwipeFrame(benchmark::State& state) {
    Game g;
    if (!g.ok || !g.Home()) {
        state.SkipWithError(("no display or no home: " + g.error).c_str());
        return;
    }
    HomeManager::instance->ChangeContentTo(1);
    for (int i = 0; i < 60; ++i) g.Frame();
    std::vector<double> ms;
    int n = 0;
    for (auto _ : state) {
        const float x = 270 + 120 * std::sin(static_cast<float>(n++) * 0.05f);
        g.pointer()->Set(x, 760, n % 120 != 0); // lifted every two seconds: the row snaps

        ms.push_back(g.Frame());
    }
    Report(state, ms);
}
BENCHMARK(BM_CarouselSwipeFrame)->Iterations(600)->Unit(benchmark::kMillisecond);

// Opening a dialog: from the call to its first frame drawn (the build included).
void BM_OpenDialog(benchmark::State& state) {
    Game g;
    if (!g.ok || !g.Home()) {
        state.SkipWithError(("no display or no home: " + g.error).c_str());
        return;
    }
    const char* name = state.range(0) == 0 ? "DailyGift" : state.range(0) == 1 ? "FreeVideo" : "Shop";
    std::vector<double> ms;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        GameObject* o = Util::ShowPopUp(name);
        g.Frame();
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        if (o) Destroy(o);
        for (int i = 0; i < 3; ++i) g.Frame();
    }
    state.SetLabel(name);
    Report(state, ms);
}
BENCHMARK(BM_OpenDialog)->Arg(0)->Arg(1)->Arg(2)->Iterations(30)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
