// Desktop figures: frame time of update + render (glFinish included, so the software
// rasteriser's work counts) at 540x960, for the demo field and for the booted game with the
// autoplay bot; time from process start to the first drawn frame of pondjump; resident memory.
//   xvfb-run -a -s "-screen 0 720x1280x24" build/bench/desktop/bench_desktop
//   bench_desktop --shots DIR   also writes one demo screenshot per palette
#include "demo_scene.h"
#include "engine/engine_all.h"
#include "platform/desktop/desktop_audio_device.h"
#include "platform/desktop/desktop_input.h"
#include "platform/desktop/gl_renderer.h"
#include "platform/desktop/sdl_window.h"
#include "scenes/game_boot.h"

#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

extern char** environ;

namespace {

using namespace pj;
using namespace pj::desktop;
using Clock = std::chrono::steady_clock;

struct Stage {
    SdlWindow window;
    GlRenderer renderer;
    std::unique_ptr<DesktopInput> input;
    std::unique_ptr<Engine> engine;
    bool ok = false;
    std::string error;

    explicit Stage(AudioDevice* audio = nullptr) {
        if (!window.Open({}, error) || !renderer.Init(window.Gl(), error)) {
            return;
        }
        renderer.SetViewport(window.DrawableWidth(), window.DrawableHeight());
        input = std::make_unique<DesktopInput>(window);
        engine = std::make_unique<Engine>(EnginePlatform{audio, &renderer, input.get(), nullptr, nullptr});
        ok = true;
    }
    double Frame(double dt) {
        const auto t0 = Clock::now();
        window.PumpEvents();
        engine->Step(dt);
        window.Gl().Finish();
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        window.Swap();
        return ms;
    }
};

double Percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<std::size_t>(p * static_cast<double>(v.size())))];
}

long ResidentKb() {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    }
    return 0;
}

void Report(benchmark::State& state, const std::vector<double>& ms) {
    state.counters["median_ms"] = Percentile(ms, 0.5);
    state.counters["p99_ms"] = Percentile(ms, 0.99);
    state.counters["rss_MB"] = static_cast<double>(ResidentKb()) / 1024.0;
}

void BM_DemoFieldFrame(benchmark::State& state) {
    Stage stage;
    if (!stage.ok) {
        state.SkipWithError(("no display: " + stage.error).c_str());
        return;
    }
    auto scene = pj::desktop::testing::BuildDemoScene({.theme = 1});
    std::vector<double> ms;
    double t = 0;
    for (int i = 0; i < 30; ++i) stage.Frame(1.0 / 60); // warm the text cache and the shaders
    for (auto _ : state) {
        t += 1.0 / 60;
        pj::desktop::testing::AnimateDemo(scene, t);
        ms.push_back(stage.Frame(1.0 / 60));
    }
    Report(state, ms);
}
BENCHMARK(BM_DemoFieldFrame)->Iterations(600)->Unit(benchmark::kMillisecond);

// The floor: clearing and presenting an empty frame.
void BM_EmptyFrame(benchmark::State& state) {
    Stage stage;
    if (!stage.ok) {
        state.SkipWithError(("no display: " + stage.error).c_str());
        return;
    }
    GameObject::Create("Main Camera")->AddComponent<Camera>();
    std::vector<double> ms;
    for (auto _ : state) {
        ms.push_back(stage.Frame(1.0 / 60));
    }
    Report(state, ms);
}
BENCHMARK(BM_EmptyFrame)->Iterations(300)->Unit(benchmark::kMillisecond);

void BM_GameRunFrame(benchmark::State& state) {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    DesktopAudioDevice audio;
    Stage stage(&audio);
    if (!stage.ok) {
        state.SkipWithError(("no display: " + stage.error).c_str());
        return;
    }
    GameOptions game;
    game.assetsFolder = std::string(PONDJUMP_SOURCE_DIR) + "/assets";
    game.dataFolder = (std::filesystem::temp_directory_path() / "pj-bench-desktop").string();
    std::filesystem::remove_all(game.dataFolder);
    game.autoplay = true;
    game.randomSeed = 7;
    BootGame(*stage.engine, game);
    std::vector<double> ms;
    for (int i = 0; i < 60; ++i) stage.Frame(1.0 / 60);
    for (auto _ : state) {
        ms.push_back(stage.Frame(1.0 / 60));
    }
    Report(state, ms);
}
BENCHMARK(BM_GameRunFrame)->Iterations(1200)->Unit(benchmark::kMillisecond);

// Wall time of `pondjump --frames 1` and the first-frame time it logs itself.
void BM_StartToFirstFrame(benchmark::State& state) {
    const std::string exe = std::string(PONDJUMP_BINARY_DIR) + "/app/pondjump";
    const std::string data = (std::filesystem::temp_directory_path() / "pj-bench-start").string();
    std::vector<double> ms;
    for (auto _ : state) {
        std::filesystem::remove_all(data);
        std::string a0 = exe, a1 = "--frames", a2 = "1", a3 = "--data", a4 = data;
        char* argv[] = {a0.data(), a1.data(), a2.data(), a3.data(), a4.data(), nullptr};
        const auto t0 = Clock::now();
        pid_t pid = 0;
        if (posix_spawn(&pid, exe.c_str(), nullptr, nullptr, argv, environ) != 0) {
            state.SkipWithError("cannot start pondjump (build the pondjump target)");
            return;
        }
        int status = 0;
        waitpid(pid, &status, 0);
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    }
    state.counters["median_ms"] = Percentile(ms, 0.5);
    state.counters["max_ms"] = Percentile(ms, 1.0);
}
BENCHMARK(BM_StartToFirstFrame)->Iterations(5)->Unit(benchmark::kMillisecond);

int WriteShots(const std::string& dir) {
    std::filesystem::create_directories(dir);
    for (int theme = 0; theme < 8; ++theme) {
        Stage stage;
        if (!stage.ok) {
            std::fprintf(stderr, "no display: %s\n", stage.error.c_str());
            return 1;
        }
        auto scene = pj::desktop::testing::BuildDemoScene({.theme = theme});
        double t = 0;
        for (int i = 0; i < 40; ++i) {
            t += 1.0 / 60;
            pj::desktop::testing::AnimateDemo(scene, t);
            stage.Frame(1.0 / 60);
        }
        stage.renderer.SavePng(dir + "/demo-theme" + std::to_string(theme) + ".png");
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--shots") == 0) {
            return WriteShots(argv[i + 1]);
        }
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
