// Fuzzes the imported-song list as the game reads it: RemoteFilesData::LoadSongLocal on an
// arbitrary "songlocal.csv". Every song it keeps is OPEN, once, with a finite tempo of at
// least 50; one message is raised per row that does not decode; rows written unencoded are
// not counted; and what it read survives a save and a fresh read exactly, with no message the
// second time; nothing but the list file is written.
// Input: the file's text; or 0x01, then fields separated by 0xFF (path, name, tempo cell, ...)
// that are Base64-encoded into a well-formed row, so decoded paths and names are hostile.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "data/base64.h"
#include "data/csv_reader.h"
#include "data/remote_files_data.h"
#include "engine/file_system.h"
#include "engine/log.h"
#include "tests/support/fuzz_check.h"

namespace {

std::string g_dataFolder;

std::vector<std::string> SplitAt(std::string_view in, char sep) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        const size_t at = in.find(sep, start);
        parts.emplace_back(in.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
        if (at == std::string_view::npos) return parts;
        start = at + 1;
    }
}

// Rows of Base64 path and name; the other cells as given (kept off the separators).
std::string EncodedFile(std::string_view in) {
    std::string text = pj::CSVReader::songLocalHeader;
    for (const std::string& row : SplitAt(in, '\xfe')) {
        std::vector<std::string> f = SplitAt(row, '\xff');
        f.resize(std::max<size_t>(f.size(), 2));
        text += "\n" + pj::Base64Encode(f[0]) + "," + pj::Base64Encode(f[1]);
        for (size_t i = 2; i < f.size() && i < 7; ++i) {
            std::string cell = f[i];
            for (char& c : cell)
                if (c == ',' || c == '\n' || c == '\r') c = ' ';
            text += "," + cell;
        }
    }
    return text;
}

bool SameSongs(const pj::SongMap& a, const pj::SongMap& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        const pj::SongItemModel &x = a.Songs()[i], &y = b.Songs()[i];
        if (x.path != y.path || x.name != y.name || x.bmp != y.bmp || x.startTime != y.startTime || x.diamonds != y.diamonds ||
            x.version != y.version || x.type != y.type)
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    pj::Log::SetSink([](pj::LogLevel, std::string_view) {});
    char tmpl[] = "/tmp/pj-fuzz-local-songs-XXXXXX";
    const char* dir = ::mkdtemp(tmpl);
    Check(dir != nullptr);
    g_dataFolder = std::filesystem::canonical(dir).string();
    Check(pj::FileSystem::SetPersistentDataPath(g_dataFolder));
    std::atexit([] { std::filesystem::remove_all(g_dataFolder); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view in(reinterpret_cast<const char*>(data), size);
    const std::string text = !in.empty() && in[0] == '\x01' ? EncodedFile(in.substr(1)) : std::string(in);
    Check(pj::RemoteFilesData::SaveFile(text, pj::RemoteFilesData::localSongFileName));

    int messages = 0;
    const uint32_t id = pj::RemoteFilesData::OnLocalSongError().AddListener([&](const std::string& m) {
        Check(!m.empty());
        ++messages;
    });
    pj::RemoteFilesData files;
    files.LoadSongLocal();

    // What the rows themselves say, read apart from the game's loop.
    int undecodable = 0;
    size_t encodedRows = 0;
    for (const pj::SongItemModel& row : pj::CSVReader::GetConfig(text)) {
        if (row.path.find(".mp3") != std::string::npos) continue;
        ++encodedRows;
        std::string out;
        if (!pj::Base64Decode(row.path, out) || !pj::Base64Decode(row.name, out)) ++undecodable;
    }
    Check(messages == undecodable);
    Check(files.localSongList.size() <= encodedRows);
    std::set<std::string> paths;
    for (const pj::SongItemModel& s : files.localSongList.Songs()) {
        Check(!s.path.empty() && !s.name.empty());
        Check(paths.insert(s.path).second);
        Check(files.localSongList.Find(s.path) == &s);
        Check(s.type == "OPEN");
        Check(std::isfinite(s.bmp) && s.bmp >= 50);
        Check(std::isfinite(s.startTime));
    }

    // Written and read again, as at the next start.
    Check(files.SaveFileLocalSong());
    const pj::SongMap first = files.localSongList;
    const int before = messages;
    files.LoadSongLocal();
    Check(messages == before);
    Check(SameSongs(first, files.localSongList));
    pj::RemoteFilesData::OnLocalSongError().RemoveListener(id);

    // The list file is the only thing written.
    for (const auto& e : std::filesystem::directory_iterator(g_dataFolder))
        Check(e.path().filename() == pj::RemoteFilesData::localSongFileName);
    return 0;
}
