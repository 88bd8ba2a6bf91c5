// Shell figures on the desktop backend at 540x960: start-up marks of a later launch (first
// visible frame, loading screen drawn, home drawn) from the app's own log, optionally on two
// cores; home -> play scene without a download; the frame time of the home screen.
//   xvfb-run -a -s "-screen 0 720x1280x24" build/bench/desktop/bench_shell
//   LP_NUM_THREADS=2 xvfb-run ... build/bench/desktop/bench_shell --benchmark_filter=HomeFrame
// The start-up runs pin the game to cores 0 and 1 with taskset (BM_StartToHome/2) or not (/0).
#include "engine/engine_all.h"
#include "bench/desktop/desktop_bench_game.h"
#include "platform/desktop/desktop_audio_device.h"
#include "platform/desktop/desktop_input.h"
#include "platform/desktop/frame_pacer.h"
#include "platform/desktop/gl_renderer.h"
#include "platform/desktop/sdl_window.h"
#include "scenes/game_boot.h"
#include "shell/home_manager.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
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
namespace fs = std::filesystem;

double Percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<std::size_t>(p * static_cast<double>(v.size())))];
}

const std::string kExe = std::string(PONDJUMP_BINARY_DIR) + "/app/pondjump";

int Spawn(std::vector<std::string> args, const std::string& log) {
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 2, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[0], &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    if (spawned != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A data folder of a player who has played once (no tutorial on the next launch).
std::string PlayedData() {
    const std::string data = (fs::temp_directory_path() / "pj-bench-shell-data").string();
    if (!fs::exists(data + "/prefs.sqlite")) Spawn({kExe, "--headless", "--seed", "1", "--data", data}, "/dev/null");
    return data;
}

void BM_StartToHome(benchmark::State& state) {
    const std::string data = PlayedData();
    const std::string log = (fs::temp_directory_path() / "pj-bench-shell-log.txt").string();
    std::map<std::string, std::vector<double>> marks;
    for (auto _ : state) {
        const std::string run = data + "-run";
        fs::remove_all(run);
        fs::copy(data, run, fs::copy_options::recursive);
        std::vector<std::string> args = {kExe, "--frames", "150", "--data", run};
        if (state.range(0) > 0) args.insert(args.begin(), {"taskset", "-c", "0-" + std::to_string(state.range(0) - 1)});
        if (Spawn(args, log) != 0) {
            state.SkipWithError("cannot start pondjump (build the pondjump target)");
            return;
        }
        std::ifstream in(log);
        for (std::string line; std::getline(in, line);) {
            for (const char* mark : {"first visible frame", "title shown", "first scene (Loading) drawn", "home screen drawn"}) {
                const auto at = line.find(mark);
                const auto msAt = line.rfind(" ms after start");
                if (at == std::string::npos || msAt == std::string::npos) continue;
                const auto num = line.rfind(' ', msAt - 1);
                marks[mark].push_back(std::atof(line.c_str() + num + 1));
            }
        }
    }
    state.counters["first_visible_ms"] = Percentile(marks["first visible frame"], 0.5);
    state.counters["title_shown_ms"] = Percentile(marks["title shown"], 0.5);
    state.counters["loading_shown_ms"] = Percentile(marks["first scene (Loading) drawn"], 0.5);
    state.counters["home_shown_ms"] = Percentile(marks["home screen drawn"], 0.5);
    state.counters["home_shown_max_ms"] = Percentile(marks["home screen drawn"], 1.0);
}
BENCHMARK(BM_StartToHome)->Arg(2)->Arg(0)->Iterations(5)->Unit(benchmark::kMillisecond);

struct Game : bench::DesktopBenchGame {
    Game() : DesktopBenchGame(Options()) {}
    static GameOptions Options() {
        const std::string data = (fs::temp_directory_path() / "pj-bench-shell-game").string();
        fs::remove_all(data);
        fs::copy(PlayedData(), data, fs::copy_options::recursive);
        GameOptions go;
        go.assetsFolder = std::string(PONDJUMP_SOURCE_DIR) + "/assets";
        go.dataFolder = data;
        go.randomSeed = 7;
        return go;
    }
    bool FramesUntil(const std::function<bool()>& pred, int max) {
        FramePacer pacer(60);
        for (int i = 0; i < max && !pred(); ++i) {
            Frame();
            pacer.Wait();
        }
        return pred();
    }
};

bool AtHome() { return HomeManager::instance && SceneManager::GetActiveSceneName() == "Home"; }
bool InPlay() { return SceneManager::GetActiveSceneName().rfind("Theme", 0) == 0; }

// From Play on the home screen to the play scene's first frame, paced at 60 fps as the app
// is: the fade-out runs its curve (3 x the frame time a frame), the song is already here.
void BM_HomeToPlay(benchmark::State& state) {
    Game g;
    if (!g.ok) {
        state.SkipWithError(("no display: " + g.error).c_str());
        return;
    }
    std::vector<double> ms, frames, work;
    for (auto _ : state) {
        if (!g.FramesUntil(AtHome, 600)) {
            state.SkipWithError("home did not come up");
            return;
        }
        g.FramesUntil([] { return false; }, 30);
        HomeManager::instance->Play();
        const auto t0 = Clock::now();
        double busy = 0;
        int n = 0;
        FramePacer pacer(60);
        while (!InPlay() && n < 600) {
            busy += g.Frame();
            ++n;
            pacer.Wait();
        }
        busy += g.Frame(); // the play scene's first frame
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        frames.push_back(n + 1);
        work.push_back(busy);
        SceneManager::LoadScene("Home");
    }
    state.counters["wall_ms"] = Percentile(ms, 0.5);
    state.counters["frames"] = Percentile(frames, 0.5);
    state.counters["work_ms"] = Percentile(work, 0.5);
}
BENCHMARK(BM_HomeToPlay)->Iterations(5)->Unit(benchmark::kMillisecond);

// The home screen, idle, frame by frame (update + render, glFinish included).
void BM_HomeFrame(benchmark::State& state) {
    Game g;
    if (!g.ok) {
        state.SkipWithError(("no display: " + g.error).c_str());
        return;
    }
    if (!g.FramesUntil(AtHome, 600)) {
        state.SkipWithError("home did not come up");
        return;
    }
    g.FramesUntil([] { return false; }, 60);
    std::vector<double> ms;
    for (auto _ : state) ms.push_back(g.Frame());
    state.counters["median_ms"] = Percentile(ms, 0.5);
    state.counters["p99_ms"] = Percentile(ms, 0.99);
    const char* lp = std::getenv("LP_NUM_THREADS");
    state.counters["lp_threads"] = lp ? std::atof(lp) : 0;
}
BENCHMARK(BM_HomeFrame)->Iterations(600)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
