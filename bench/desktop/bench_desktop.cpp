// Desktop figures: frame time of update + render (glFinish included, so the software
// rasteriser's work counts) at 540x960, for the demo field and for the booted game with the
// autoplay bot; time from process start to the first visible frame of pondjump; resident memory;
// the mixer's work per audio block with the master limiter busy.
//   xvfb-run -a -s "-screen 0 720x1280x24" build/bench/desktop/bench_desktop
//   bench_desktop --shots DIR   also writes one demo screenshot per palette
// llvmpipe shades on one thread per core unless LP_NUM_THREADS says otherwise; the machine is
// usually shared, so compare builds in alternating runs and also with LP_NUM_THREADS=2.
#include "tests/desktop/demo_scene.h"
#include "engine/engine_all.h"
#include "platform/desktop/audio_mixer.h"
#include "platform/desktop/desktop_audio_device.h"
#include "platform/desktop/desktop_input.h"
#include "platform/desktop/gl_renderer.h"
#include "platform/desktop/sdl_window.h"
#include "gameplay/autoplay_bot.h"
#include "platform/desktop/frame_pacer.h"
#include "scenes/ball_characters.h"
#include "scenes/game_boot.h"
#include "shell/util.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

extern char** environ;

namespace {

using namespace pj;
using namespace pj::desktop;
using Clock = std::chrono::steady_clock;

// Times the render step alone (glFinish included) so update and render can be told apart.
struct TimedRenderer : Renderer {
    GlRenderer* inner = nullptr;
    const GlApi* gl = nullptr;
    double lastMs = 0;
    void Render(const Engine& engine) override {
        const auto t0 = Clock::now();
        inner->Render(engine);
        gl->Finish();
        lastMs = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    }
};

struct Stage {
    SdlWindow window;
    GlRenderer renderer;
    TimedRenderer timed;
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
        timed.inner = &renderer;
        timed.gl = &window.Gl();
        engine = std::make_unique<Engine>(EnginePlatform{audio, &timed, input.get(), nullptr, nullptr});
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

void Report(benchmark::State& state, const std::vector<double>& ms, const std::vector<double>& render = {}) {
    state.counters["median_ms"] = Percentile(ms, 0.5);
    state.counters["p99_ms"] = Percentile(ms, 0.99);
    if (!render.empty()) {
        state.counters["render_median_ms"] = Percentile(render, 0.5);
        state.counters["render_p99_ms"] = Percentile(render, 0.99);
    }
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
    std::vector<double> render;
    for (int i = 0; i < 30; ++i) stage.Frame(1.0 / 60); // warm the text cache and the shaders
    for (auto _ : state) {
        t += 1.0 / 60;
        pj::desktop::testing::AnimateDemo(scene, t);
        ms.push_back(stage.Frame(1.0 / 60));
        render.push_back(stage.timed.lastMs);
    }
    Report(state, ms, render);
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

// The booted game with the autoplay bot, paced at 60 frames per second as the app is (the
// music clock runs on wall time). Afterwards every built-in song is played for a few seconds
// in the same process and the resident memory is read.
void BM_GameRunFrame(benchmark::State& state) {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    DesktopAudioDevice audio;
    Stage stage(&audio);
    if (!stage.ok) {
        state.SkipWithError(("no display: " + stage.error).c_str());
        return;
    }
    AutoplayInput bot(stage.input.get());
    stage.engine.reset(); // one engine at a time
    stage.engine = std::make_unique<Engine>(EnginePlatform{&audio, &stage.timed, &bot, nullptr, nullptr});
    GameOptions game;
    game.assetsFolder = std::string(PONDJUMP_SOURCE_DIR) + "/assets";
    game.dataFolder = (std::filesystem::temp_directory_path() / "pj-bench-desktop").string();
    std::filesystem::remove_all(game.dataFolder);
    game.autoplay = true;
    game.botPointer = &bot;
    game.randomSeed = 7;
    BootGame(*stage.engine, game);
    FramePacer pacer(60);
    std::vector<double> ms;
    for (int i = 0; i < 60; ++i) {
        stage.Frame(1.0 / 60);
        pacer.Wait();
    }
    std::vector<double> render;
    for (auto _ : state) {
        ms.push_back(stage.Frame(1.0 / 60));
        render.push_back(stage.timed.lastMs);
        pacer.Wait();
    }
    Report(state, ms, render);
    state.counters["draw_calls"] = stage.renderer.DrawCalls();
    state.counters["particles"] = stage.renderer.Billboards();
    const char* songs[] = {"minuet_in_g.mp3",   "ode_to_joy.mp3",     "fur_elise.mp3",     "twinkle_variations.mp3",
                           "frere_jacques.mp3", "brahms_lullaby.mp3", "amazing_grace.mp3", "jingle_bells.mp3"};
    for (const char* song : songs) {
        Util::GoToGamePlay(song);
        for (int i = 0; i < 300; ++i) {
            stage.Frame(1.0 / 60);
            pacer.Wait();
        }
    }
    state.counters["rss_after_all_songs_MB"] = static_cast<double>(ResidentKb()) / 1024.0;
}
BENCHMARK(BM_GameRunFrame)->Iterations(1800)->Unit(benchmark::kMillisecond);

// The same run with a chosen ball: 0 is the plain ball, 15 the owl (the most triangles, about
// 6900), 10 the rocket (the most parts: body, flame and sparkle, three draws).
void BM_GameRunBall(benchmark::State& state) {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    DesktopAudioDevice audio;
    Stage stage(&audio);
    if (!stage.ok) {
        state.SkipWithError(("no display: " + stage.error).c_str());
        return;
    }
    AutoplayInput bot(stage.input.get());
    stage.engine.reset();
    stage.engine = std::make_unique<Engine>(EnginePlatform{&audio, &stage.timed, &bot, nullptr, nullptr});
    GameOptions game;
    game.assetsFolder = std::string(PONDJUMP_SOURCE_DIR) + "/assets";
    game.dataFolder = (std::filesystem::temp_directory_path() / "pj-bench-desktop-ball").string();
    std::filesystem::remove_all(game.dataFolder);
    game.autoplay = true;
    game.botPointer = &bot;
    game.randomSeed = 7;
    game.ball = static_cast<int>(state.range(0));
    BootGame(*stage.engine, game);
    FramePacer pacer(60);
    for (int i = 0; i < 60; ++i) {
        stage.Frame(1.0 / 60);
        pacer.Wait();
    }
    std::vector<double> ms, render;
    for (auto _ : state) {
        ms.push_back(stage.Frame(1.0 / 60));
        render.push_back(stage.timed.lastMs);
        pacer.Wait();
    }
    Report(state, ms, render);
    state.counters["draw_calls"] = stage.renderer.DrawCalls();
    state.counters["meshes_uploaded"] = stage.renderer.Meshes().Uploads();
}
BENCHMARK(BM_GameRunBall)->Arg(0)->Arg(15)->Arg(10)->Iterations(1200)->Unit(benchmark::kMillisecond);

// What the ball list pays the first time it shows: every ball's model built, then every
// picture drawn (160 pixels, drawn at twice that and averaged down).
void BM_BallModelsAndPictures(benchmark::State& state) {
    Stage stage;
    if (!stage.ok) {
        state.SkipWithError(("no display: " + stage.error).c_str());
        return;
    }
    const BallCatalogue& catalogue = BallCatalogue::Get(std::string(PONDJUMP_SOURCE_DIR) + "/assets");
    std::vector<double> build, draw;
    std::vector<std::uint8_t> rgba;
    for (auto _ : state) {
        double b = 0, d = 0;
        for (const BallInfo& ball : catalogue.balls) {
            const auto t0 = Clock::now();
            const BallModel model = BuildBallModel(ball);
            const auto t1 = Clock::now();
            const MeshPicture pic = BallPicture(model);
            stage.renderer.Pictures().Draw(pic, pic.pixels, rgba);
            stage.renderer.Meshes().Collect(); // the model goes at the end of the loop; so do its copies
            b += std::chrono::duration<double, std::milli>(t1 - t0).count();
            d += std::chrono::duration<double, std::milli>(Clock::now() - t1).count();
        }
        build.push_back(b);
        draw.push_back(d);
    }
    state.counters["build_all_ms"] = Percentile(build, 0.5);
    state.counters["draw_all_ms"] = Percentile(draw, 0.5);
    state.counters["balls"] = static_cast<double>(catalogue.balls.size());
}
BENCHMARK(BM_BallModelsAndPictures)->Iterations(10)->Unit(benchmark::kMillisecond);

// The audio callback's work for one 512-frame block: two streaming voices (a song and a
// preview) and eight effects, loud enough that the master limiter works on every sample.
void BM_MixerBlock(benchmark::State& state) {
    AudioMixer mixer(48000, [] { return 0.0; });
    auto tone = [](double freq, double seconds, int rate) {
        auto pcm = std::make_shared<std::vector<float>>(static_cast<std::size_t>(seconds * rate) * 2);
        for (std::size_t i = 0; i < pcm->size(); ++i) {
            (*pcm)[i] = static_cast<float>(0.9 * std::sin(6.2831853 * freq * static_cast<double>(i / 2) / rate));
        }
        return pcm;
    };
    for (double freq : {220.0, 330.0}) {
        const int v = mixer.AcquireVoice();
        mixer.SetStream(v, std::make_unique<MemoryPcmStream>(tone(freq, 10, 44100), 44100, 2));
        mixer.SetLoop(v, true);
        mixer.SetRate(v, 1.1);
        mixer.Play(v);
    }
    const auto shot = std::make_shared<const std::vector<float>>(48000 * 30, 0.5f);
    for (int i = 0; i < 8; ++i) {
        mixer.PlayOneShot(shot, 48000, 1, 0.5f);
    }
    std::vector<float> out(512 * 2);
    for (auto _ : state) {
        mixer.Render(out.data(), 512);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["limiter_gain"] = mixer.Limiter().LastGain();
}
BENCHMARK(BM_MixerBlock)->Unit(benchmark::kMicrosecond);

// Wall time of `pondjump --frames 1`, and the start-up marks it logs itself: the first visible
// frame (the window cleared to the title colour), the title drawn, the first game frame.
void BM_StartToFirstFrame(benchmark::State& state) {
    const std::string exe = std::string(PONDJUMP_BINARY_DIR) + "/app/pondjump";
    const std::string data = (std::filesystem::temp_directory_path() / "pj-bench-start").string();
    const std::string log = data + "-log.txt";
    std::vector<double> ms;
    std::map<std::string, std::vector<double>> marks;
    for (auto _ : state) {
        std::filesystem::remove_all(data);
        std::string a0 = exe, a1 = "--frames", a2 = "1", a3 = "--data", a4 = data;
        char* argv[] = {a0.data(), a1.data(), a2.data(), a3.data(), a4.data(), nullptr};
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_addopen(&fa, 2, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const auto t0 = Clock::now();
        pid_t pid = 0;
        const int spawned = posix_spawn(&pid, exe.c_str(), &fa, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&fa);
        if (spawned != 0) {
            state.SkipWithError("cannot start pondjump (build the pondjump target)");
            return;
        }
        int status = 0;
        waitpid(pid, &status, 0);
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        std::ifstream in(log);
        for (std::string line; std::getline(in, line);) {
            for (const char* mark : {"first visible frame", "title shown", "first game frame"}) {
                const auto at = line.find(mark);
                const auto msAt = line.rfind(" ms after start");
                if (at == std::string::npos || msAt == std::string::npos) continue;
                const auto num = line.rfind(' ', msAt - 1);
                marks[mark].push_back(std::atof(line.c_str() + num + 1));
            }
        }
    }
    state.counters["median_ms"] = Percentile(ms, 0.5);
    state.counters["max_ms"] = Percentile(ms, 1.0);
    state.counters["first_visible_ms"] = Percentile(marks["first visible frame"], 0.5);
    state.counters["title_ms"] = Percentile(marks["title shown"], 0.5);
    state.counters["first_game_frame_ms"] = Percentile(marks["first game frame"], 0.5);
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
