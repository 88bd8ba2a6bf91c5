// Catalogue cost at 100,000 songs (about 20 MB, laid out as the shipped catalogue is): the
// streaming reader that builds the map and its index, the document-tree route it replaced
// (for comparison), and start-up from boot until the catalogue is loaded. The budget for
// reading and indexing is 150 ms. Run with --benchmark_repetitions=5
// --benchmark_report_aggregates_only=true for medians; --benchmark_filter=Boot for start-up.
#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "data/catalogue_reader.h"
#include "data/remote_files_data.h"
#include "engine/log.h"
#include "engine/prefs.h"
#include "tuning/remote_variables.h"
#include "platform/headless/headless_backend.h"
#include "scenes/game_boot.h"
#include "analytics/analytic_helper.h"
#include "mobile/mobile_services.h"
#include "tuning/remote_config.h"

namespace {

namespace fs = std::filesystem;

// A catalogue of `n` songs; the stock catalogue's layout (two-space indent, every key).
std::string MakeCatalogue(int n) {
    std::string out = "[\n";
    const char* types[] = {"OPEN", "LOCK", "VIDEO", "PUSH", "HIDE"};
    char buf[512];
    for (int i = 0; i < n; ++i) {
        std::snprintf(buf, sizeof buf,
                      "  {\n    \"path\": \"song_%06d.mp3\",\n    \"pathServer\": \"%s\",\n"
                      "    \"name\": \"Song %d\",\n    \"bmp\": %d.%d,\n    \"startTime\": 1.%03d,\n"
                      "    \"diamonds\": %d,\n    \"type\": \"%s\",\n    \"version\": %d,\n    \"tags\": \"pop,new\",\n"
                      "    \"theme\": %d\n  }%s\n",
                      i, i % 7 == 0 ? "pack/extra.mp3" : "", i, 60 + i % 180, i % 10, i % 1000, (i % 5) * 50, types[i % 5],
                      1 + i % 3, i % 8, i + 1 < n ? "," : "");
        out += buf;
    }
    return out + "]\n";
}

const std::string& Catalogue100k() {
    static const std::string text = MakeCatalogue(100000);
    return text;
}

void BM_ReadCatalogue100k(benchmark::State& state) {
    const std::string& text = Catalogue100k();
    for (auto _ : state) {
        pj::SongMap map;
        pj::CatalogueReadResult r = pj::ReadCatalogue(text, map);
        if (!r.ok || map.size() != 100000) state.SkipWithError("catalogue not read");
        benchmark::DoNotOptimize(map.Find("song_099999.mp3"));
    }
    state.counters["MB"] = static_cast<double>(text.size()) / 1e6;
}
BENCHMARK(BM_ReadCatalogue100k)->Unit(benchmark::kMillisecond);

// The document-tree route: parse into a tree, then copy each record out into the map.
void BM_DomParseAndIndex100k(benchmark::State& state) {
    const std::string& text = Catalogue100k();
    for (auto _ : state) {
        pj::SongMap map;
        auto j = nlohmann::json::parse(text);
        for (const auto& o : j) {
            pj::SongItemModel s;
            s.path = o.value("path", "");
            s.pathServer = o.value("pathServer", "");
            s.name = o.value("name", "");
            s.bmp = o.value("bmp", 0.0f);
            s.startTime = o.value("startTime", 0.0f);
            s.diamonds = o.value("diamonds", 0);
            s.type = o.value("type", "");
            s.version = o.value("version", 0);
            s.tags = o.value("tags", "");
            s.theme = o.value("theme", 0);
            map.Put(std::move(s));
        }
        benchmark::DoNotOptimize(map.size());
    }
}
BENCHMARK(BM_DomParseAndIndex100k)->Unit(benchmark::kMillisecond);

// Boot on a fresh data folder until the store reports ready: the tuning values, the settings
// store, the catalogue fetched from a file:// store, read, indexed and saved (synced) into
// the data folder. Arg: songs in the remote catalogue (0 = the stock catalogue).
void BM_BootToCatalogueLoaded(benchmark::State& state) {
    pj::Log::SetMinLevel(pj::LogLevel::Warn);
    const fs::path root = fs::temp_directory_path() / ("pj_bench_boot_" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "store");
    const int n = static_cast<int>(state.range(0));
    const std::string catalogue =
        n == 0 ? std::string(PONDJUMP_SOURCE_DIR) + "/assets/remote/songconfig.json" : (root / "store/songconfig.json").string();
    if (n > 0) std::ofstream(catalogue, std::ios::binary) << (n == 100000 ? Catalogue100k() : MakeCatalogue(n));
    size_t songs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(root / "data");
        pj::RemoteVariables::ResetForTests();
        pj::RemoteConfig::instance().ResetForTests();
        pj::MobileServices::instance().ResetForTests();
        pj::AnalyticHelper::ResetForTests();
        pj::Prefs::Close();
        state.ResumeTiming();
        {
            pj::HeadlessOptions ho;
            ho.dataPath = (root / "data").string();
            pj::HeadlessBackend hb(ho);
            pj::GameOptions go;
            go.dataFolder = ho.dataPath;
            go.configPath = "file://" + catalogue;
            go.skipTutorial = true;
            pj::BootGame(hb.engine(), go);
            if (!hb.StepUntil([] { return pj::RemoteFilesData::instance && pj::RemoteFilesData::instance->IsReady(); }, 30))
                state.SkipWithError("the catalogue did not load");
            songs = pj::RemoteFilesData::instance ? pj::RemoteFilesData::instance->songList.size() : 0;
            state.PauseTiming();
        }
        pj::Prefs::Close();
        state.ResumeTiming();
    }
    state.counters["songs"] = static_cast<double>(songs);
    fs::remove_all(root);
}
BENCHMARK(BM_BootToCatalogueLoaded)->Arg(0)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

BENCHMARK_MAIN();
