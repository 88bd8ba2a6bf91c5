// CSV reader throughput (bytes per second over the whole text) on generated tables shaped like
// the localisation table and like "songlocal.csv", and one language read from the grid.
// Deliberately generated text only: the figures do not depend on files in the tree.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "data/csv_reader.h"
#include "data/localization_manager.h"

namespace {

// `rows` keys x 17 languages; every third cell quoted with a comma and a doubled quote inside.
std::string LocalisationLikeTable(int rows) {
    // Key plus 17 language names. The inner loop below must write the same 17 cells, or the rows
    // no longer line up with the header.
    std::string t = "Key,English,Spanish,Portuguese,French,German,Italian,Russian,Turkish,Arabic,Hebrew,Japanese,Korean,"
                    "ChineseSimplified,ChineseTraditional,Thai,Vietnamese,Indonesian\n";
    for (int r = 0; r < rows; ++r) {
        t += "KEY_" + std::to_string(r);
        for (int c = 0; c < 17; ++c) {
            // Adding r shifts the quoted cells from row to row: row 0 quotes cells 0, 3, 6 and so
            // on, row 1 starts at cell 2, row 2 at cell 1.
            if ((r + c) % 3 == 0) t += ",\"Text " + std::to_string(c) + ", with \"\"quotes\"\" and {0}\"";
            else t += ",Некоторый текст для кнопки " + std::to_string(c) + " 日本語のテキスト";
        }
        t += '\n';
    }
    return t;
}

// The numbers cycle with i: song 61 gets 91.5, 0.875 and a last argument of 1. These fractions are
// exact in binary floating point.
std::vector<pj::SongItemModel> Songs(int n) {
    std::vector<pj::SongItemModel> songs;
    for (int i = 0; i < n; ++i)
        songs.emplace_back("/sdcard/Music/Artist " + std::to_string(i) + "/Track " + std::to_string(i) + ".mp3",
                           "Track " + std::to_string(i), 90.5f + i % 60, 0.125f * (i % 9), 0, "OPEN", i % 3);
    return songs;
}

void BM_SplitCsvGrid_LocalisationTable(benchmark::State& state) {
    const std::string text = LocalisationLikeTable(static_cast<int>(state.range(0)));
    // The text is built before the loop, so only the split is timed, along with freeing each
    // result.
    for (auto _ : state) benchmark::DoNotOptimize(pj::CSVReader::SplitCsvGrid(text));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
    state.counters["MB"] = static_cast<double>(text.size()) / 1e6;
}
BENCHMARK(BM_SplitCsvGrid_LocalisationTable)->Arg(20000)->Unit(benchmark::kMillisecond);

void BM_ScannerOnly_LocalisationTable(benchmark::State& state) {
    const std::string text = LocalisationLikeTable(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        size_t start = 0, fields = 0;
        // With <= a text ending in a newline gives one last empty line. When no newline is left,
        // start becomes size + 1 and the loop ends.
        while (start <= text.size()) {
            size_t nl = text.find('\n', start);
            if (nl == std::string::npos) nl = text.size();
            // Cutting at every newline is enough here because no generated cell contains one,
            // quoted or not. The view avoids copying the line.
            fields += pj::CSVReader::SplitCsvLineScanned(std::string_view(text).substr(start, nl - start)).size();
            start = nl + 1;
        }
        benchmark::DoNotOptimize(fields);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ScannerOnly_LocalisationTable)->Arg(20000)->Unit(benchmark::kMillisecond);

void BM_ReadOneLanguage(benchmark::State& state) {
    // The grid is split once, outside the timed loop, so the figure covers the table read alone.
    const pj::CsvGrid grid = pj::CSVReader::SplitCsvGrid(LocalisationLikeTable(static_cast<int>(state.range(0))));
    for (auto _ : state) benchmark::DoNotOptimize(pj::ReadLocalizationTable(grid, "Japanese"));
}
BENCHMARK(BM_ReadOneLanguage)->Arg(20000)->Unit(benchmark::kMillisecond);

void BM_SongLocal_WriteAndRead(benchmark::State& state) {
    const auto songs = Songs(static_cast<int>(state.range(0)));
    // This copy only supplies the byte count. Each pass writes the text again and reads it back,
    // yet its bytes are counted once.
    const std::string text = pj::CSVReader::SongLocalText(songs);
    for (auto _ : state) benchmark::DoNotOptimize(pj::CSVReader::GetConfig(pj::CSVReader::SongLocalText(songs)));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_SongLocal_WriteAndRead)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace
