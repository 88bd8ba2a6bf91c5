// Song downloads: what checking a downloaded song costs before it is saved (the frame scan
// alone, and the whole check with the decode), on the songs of the default store; and a song
// fetched through WebRequest from nginx on loopback at full speed, pumped as a frame loop would.
// Deliberately no save: writing to disk measures the disk.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "data/song_audio_check.h"
#include "engine/audio/mp3_decoder.h"
#include "engine/web_request.h"
#include "tests/support/nginx_server.h"

namespace {

const std::filesystem::path kStore = std::filesystem::path(PONDJUMP_SOURCE_DIR) / "assets" / "remote";
const char* kSongs[] = {"brahms_lullaby.mp3", "fur_elise.mp3", "jingle_bells.mp3"};

std::vector<std::uint8_t> Read(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    const std::string b = s.str();
    return {b.begin(), b.end()};
}

double SongSeconds(const std::vector<std::uint8_t>& bytes) {
    pj::Mp3Decoder d;
    return d.Open(std::make_shared<const std::vector<std::uint8_t>>(bytes)) ? d.LengthSeconds() : 0;
}

void BM_ScanOnly(benchmark::State& state) {
    const auto bytes = std::make_shared<const std::vector<std::uint8_t>>(Read(kStore / kSongs[state.range(0)]));
    for (auto _ : state) {
        pj::Mp3Decoder d;
        benchmark::DoNotOptimize(d.Open(bytes));
    }
    state.SetLabel(std::string(kSongs[state.range(0)]) + ", " + std::to_string(static_cast<int>(SongSeconds(*bytes))) + " s");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes->size()));
}
BENCHMARK(BM_ScanOnly)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

void BM_SongAudioProblem(benchmark::State& state) {
    const auto bytes = Read(kStore / kSongs[state.range(0)]);
    for (auto _ : state) benchmark::DoNotOptimize(pj::SongAudioProblem(bytes));
    state.SetLabel(std::string(kSongs[state.range(0)]) + ", " + std::to_string(static_cast<int>(SongSeconds(bytes))) + " s");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_SongAudioProblem)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// A 2.3 MB song from nginx, pumped every 1 ms (a frame loop pumps every 16 ms and does
// other work between; this is the transfer's own cost and the pump's).
void BM_NginxDownload(benchmark::State& state) {
    if (pj::test::NginxServer::Binary().empty()) {
        state.SkipWithError("nginx is not installed");
        return;
    }
    pj::test::NginxServer nginx({.root = kStore.string()});
    if (!nginx.Start()) {
        state.SkipWithError(nginx.error().c_str());
        return;
    }
    std::size_t bytes = 0;
    for (auto _ : state) {
        auto req = pj::WebRequest::Get(nginx.Url("/jingle_bells.mp3"));
        while (!req->IsDone()) {
            pj::WebRequest::Pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        if (req->isNetworkError || req->isHttpError) {
            state.SkipWithError(req->error.c_str());
            return;
        }
        bytes += req->bytes.size();
    }
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
}
BENCHMARK(BM_NginxDownload)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
