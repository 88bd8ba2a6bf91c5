// Fuzzes the CSV reader: every line must split alike through PCRE2, through the pattern as
// first written (short lines only: its lookahead is quadratic on runs of commas) and through
// the plain scanner; the grid keeps its shape; songs read from the text survive a write and a
// read of "songlocal.csv" unchanged.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "data/base64.h"
#include "data/csv_reader.h"
#include "engine/log.h"
#include "tests/support/fuzz_check.h"

namespace {

// The field pattern exactly as the file format first gave it, run the plain way.
std::vector<std::string> SplitByFirstPattern(std::string_view line) {
    static pcre2_code* code = [] {
        int err = 0;
        PCRE2_SIZE off = 0;
        return pcre2_compile(reinterpret_cast<PCRE2_SPTR>(R"re((((?<x>(?=[,\r\n]+))|"(?<x>([^"]|"")+)"|(?<x>[^,\r\n]+)),?))re"),
                             PCRE2_ZERO_TERMINATED, PCRE2_DUPNAMES | PCRE2_NO_AUTO_CAPTURE, &err, &off, nullptr);
    }();
    static pcre2_match_data* md = pcre2_match_data_create_from_pattern(code, nullptr);
    std::vector<std::string> out;
    size_t offset = 0;
    while (offset < line.size()) {
        int rc = pcre2_match(code, reinterpret_cast<PCRE2_SPTR>(line.data()), line.size(), offset, 0, md, nullptr);
        if (rc == PCRE2_ERROR_NOMATCH) break;
        Check(rc > 0);
        const PCRE2_SIZE* ov = pcre2_get_ovector_pointer(md);
        std::string field;
        for (int g = 1; g < rc; ++g)
            if (ov[2 * g] != PCRE2_UNSET) {
                field.assign(line.substr(ov[2 * g], ov[2 * g + 1] - ov[2 * g]));
                break;
            }
        out.push_back(field);
        offset = ov[1] == offset ? offset + 1 : ov[1];
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    pj::Log::SetSink([](pj::LogLevel, std::string_view) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    size_t lines = 0, widest = 0, start = 0;
    const std::string_view body = text.starts_with("\xEF\xBB\xBF") ? text.substr(3) : text;
    while (true) {
        size_t nl = body.find('\n', start);
        std::string_view line = body.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
        const auto fields = pj::CSVReader::SplitCsvLine(line);
        Check(fields == pj::CSVReader::SplitCsvLineScanned(line));
        if (line.size() <= 4096) Check(fields == SplitByFirstPattern(line));
        widest = std::max(widest, fields.size());
        ++lines;
        if (nl == std::string_view::npos) break;
        start = nl + 1;
    }
    const pj::CsvGrid grid = pj::CSVReader::SplitCsvGrid(text);
    Check(grid.Width() == widest + 1);
    Check(grid.Height() == lines + 1);
    Check(grid.Fields(grid.Height() - 1).empty());

    std::vector<pj::SongItemModel> songs = pj::CSVReader::GetConfig(text);
    std::set<std::string> paths;
    for (auto& s : songs) {
        Check(!s.path.empty() && !s.name.empty());
        Check(paths.insert(s.path).second);
        s.type = "OPEN";
    }
    const auto back = pj::CSVReader::GetConfig(pj::CSVReader::SongLocalText(songs));
    Check(back.size() == songs.size());
    for (size_t i = 0; i < back.size(); ++i) {
        std::string path, name;
        Check(pj::Base64Decode(back[i].path, path) && path == songs[i].path);
        Check(pj::Base64Decode(back[i].name, name) && name == songs[i].name);
        Check(back[i].bmp == songs[i].bmp && back[i].startTime == songs[i].startTime);
        Check(back[i].diamonds == songs[i].diamonds && back[i].version == songs[i].version);
    }
    return 0;
}
