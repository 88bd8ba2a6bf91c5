// bench_beat: wall time of one whole beat analysis (decoding included) of the corpus's
// 4-minute song, at the file's rate and at mpg123's 2:1 and 4:1 reduced rates, on one core.
// The song comes from `cmake --build build --target beat_clips` (or PJ_BEAT_SONG=path.mp3).
#include "beat/beat_tracker.h"
#include "beat/mp3_pcm_source.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

std::string SongPath() {
    if (const char* p = std::getenv("PJ_BEAT_SONG")) return p;
    return std::string(PONDJUMP_BINARY_DIR) + "/beat_clips/seed1/long.mp3";
}

void BM_AnalyseFourMinuteSong(benchmark::State& state) {
    const std::string path = SongPath();
    if (!std::ifstream(path)) {
        state.SkipWithError(("no song at " + path + ": build the beat_clips target").c_str());
        return;
    }
    const int reduction = static_cast<int>(state.range(0));
    double bpm = 0;
    for (auto _ : state) {
        pj::beat::BeatResult r = pj::beat::AnalyseBeatFile(path, {}, nullptr, reduction);
        bpm = r.bpm;
        benchmark::DoNotOptimize(r);
    }
    state.counters["bpm"] = bpm;
}
BENCHMARK(BM_AnalyseFourMinuteSong)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DecodeOnly(benchmark::State& state) {
    const std::string path = SongPath();
    if (!std::ifstream(path)) {
        state.SkipWithError("no song: build the beat_clips target");
        return;
    }
    std::vector<float> block(4096);
    for (auto _ : state) {
        pj::beat::Mp3PcmSource src;
        src.Open(path, static_cast<int>(state.range(0)));
        size_t n = 0;
        while (size_t got = src.Read(block.data(), block.size())) n += got;
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(BM_DecodeOnly)->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
