// Cost of Prefs operations on a real file: a Set is a full autocommit write into the WAL
// journal (the budget is 50 us median), a Get a prepared lookup. Run with
// --benchmark_repetitions=5 --benchmark_report_aggregates_only=true for medians.
#include "engine/log.h"
#include "engine/prefs.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <string>

namespace {

struct TempStore {
    std::filesystem::path dir;
    TempStore() {
        dir = std::filesystem::temp_directory_path() / ("pj_prefs_bench_" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    ~TempStore() { std::filesystem::remove_all(dir); }
    std::string Path() const { return (dir / "prefs.sqlite").string(); }
};

// Overwrites among a realistic number of keys (the game keeps a few hundred).
void BM_PrefsSetInt(benchmark::State& state) {
    TempStore tmp;
    pj::Prefs prefs(tmp.Path());
    std::string keys[300];
    for (int i = 0; i < 300; ++i) {
        keys[i] = "bestscoreSong " + std::to_string(i) + ".mp3";
        prefs.SetInt(keys[i], 0);
    }
    int i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(prefs.SetInt(keys[i % 300], i));
        ++i;
    }
}
BENCHMARK(BM_PrefsSetInt)->Unit(benchmark::kMicrosecond);

void BM_PrefsSetString(benchmark::State& state) {
    TempStore tmp;
    pj::Prefs prefs(tmp.Path());
    const std::string value = "2026-12-23 14:06:17";
    for (auto _ : state) benchmark::DoNotOptimize(prefs.SetString("dailygift_date", value));
}
BENCHMARK(BM_PrefsSetString)->Unit(benchmark::kMicrosecond);

void BM_PrefsGetInt(benchmark::State& state) {
    TempStore tmp;
    pj::Prefs prefs(tmp.Path());
    for (int i = 0; i < 300; ++i) prefs.SetInt("k" + std::to_string(i), i);
    for (auto _ : state) benchmark::DoNotOptimize(prefs.GetInt("k150", 0));
}
BENCHMARK(BM_PrefsGetInt)->Unit(benchmark::kMicrosecond);

} // namespace
