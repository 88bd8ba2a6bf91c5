// Fuzzes the catalogue reader: RemoteFilesData::LoadConfigDataFromText on arbitrary text, and
// on records whose path-shaped fields come from the input. A rejected text must leave the
// previous catalogue untouched; an accepted one holds each path once, every path a plain
// ".mp3" name that resolves directly inside the data folder, every pathServer free of "..",
// leading slashes, backslashes and control characters in every percent-decoded form, and
// only tempos of 30-300 (or 0 when absent), finite start times and prices from 0.
// Input: catalogue text; or 0x01, then path, 0xFF, pathServer, 0xFF, a raw JSON tempo token.
#include <cctype>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "data/remote_files_data.h"
#include "engine/file_system.h"
#include "engine/log.h"
#include "tests/support/fuzz_check.h"

namespace {

std::string g_dataFolder;

int Hex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A reference reading, written apart from the game's: decode %XX until nothing changes.
std::string FullyDecoded(std::string s) {
    for (int round = 0; round < 16; ++round) {
        std::string out;
        for (size_t i = 0; i < s.size(); ++i) {
            if (s[i] == '%' && i + 2 < s.size() && Hex(s[i + 1]) >= 0 && Hex(s[i + 2]) >= 0) {
                out += static_cast<char>(Hex(s[i + 1]) * 16 + Hex(s[i + 2]));
                i += 2;
            } else {
                out += s[i];
            }
        }
        if (out == s) break;
        s = std::move(out);
    }
    return s;
}

bool HasControlOrBackslash(std::string_view s) {
    for (unsigned char c : s)
        if (c < 0x20 || c == 0x7f || c == '\\') return true;
    return false;
}

// "x:" at the start, where x is a letter followed by letters, digits, "+", "-" or ".".
bool LooksLikeScheme(std::string_view s) {
    const size_t colon = s.find(':');
    if (colon == std::string_view::npos || colon == 0 || !std::isalpha(static_cast<unsigned char>(s[0]))) return false;
    for (size_t i = 1; i < colon; ++i)
        if (!std::isalnum(static_cast<unsigned char>(s[i])) && s[i] != '+' && s[i] != '-' && s[i] != '.') return false;
    return true;
}

void CheckSong(const pj::SongItemModel& s) {
    const std::string& p = s.path;
    Check(p.size() > 4 && p.compare(p.size() - 4, 4, ".mp3") == 0);
    Check(p.find('/') == std::string::npos && p.find("..") == std::string::npos && p[0] != '.');
    Check(!HasControlOrBackslash(p));
    for (const std::string& name : {p, p.substr(0, p.size() - 4) + ".bin"}) {
        auto full = pj::FileSystem::ResolveInDataFolder(name);
        Check(full.has_value());
        Check(std::filesystem::path(*full).parent_path() == std::filesystem::path(g_dataFolder));
    }
    for (const std::string& remote : {p, s.pathServer}) {
        if (remote.empty()) continue;
        const std::string d = FullyDecoded(remote);
        Check(d.find("..") == std::string::npos && d[0] != '/' && !HasControlOrBackslash(d));
        Check(!LooksLikeScheme(d));
    }
    Check(s.bmp == 0 || (s.bmp >= 30 && s.bmp <= 300));
    Check(std::isfinite(s.startTime));
    Check(s.diamonds >= 0);
}

std::string PathShapedCatalogue(std::string_view in) {
    const size_t a = in.find('\xff');
    const size_t b = a == std::string_view::npos ? a : in.find('\xff', a + 1);
    const std::string path(in.substr(0, a));
    const std::string server(a == std::string_view::npos ? std::string_view() : in.substr(a + 1, b == in.npos ? b : b - a - 1));
    const std::string tempo(b == std::string_view::npos ? "120" : in.substr(b + 1));
    nlohmann::json rec = {{"path", path}, {"pathServer", server}, {"type", "OPEN"}};
    std::string text = rec.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    text.insert(text.size() - 1, ",\"bmp\":" + (tempo.empty() ? std::string("0") : tempo));
    return "[" + text + R"(,{"path":"after.mp3","bmp":)" + (tempo.empty() ? std::string("0") : tempo) + "}]";
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    pj::Log::SetSink([](pj::LogLevel, std::string_view) {});
    char tmpl[] = "/tmp/pj-fuzz-catalogue-XXXXXX";
    const char* dir = ::mkdtemp(tmpl);
    Check(dir != nullptr);
    g_dataFolder = std::filesystem::canonical(dir).string();
    Check(pj::FileSystem::SetPersistentDataPath(g_dataFolder));
    std::atexit([] { std::filesystem::remove_all(g_dataFolder); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    pj::RemoteFilesData files;
    // A known catalogue first, so a rejected text can be seen to keep it.
    Check(files.LoadConfigDataFromText(R"([{"path":"keep.mp3","name":"Keep","type":"OPEN"}])"));
    const std::string_view in(reinterpret_cast<const char*>(data), size);
    const std::string text = !in.empty() && in[0] == '\x01' ? PathShapedCatalogue(in.substr(1)) : std::string(in);
    int raised = 0;
    files.onSongListLoaded.AddListener([&] { ++raised; });
    const bool ok = files.LoadConfigDataFromText(text);
    const auto& songs = files.songList.Songs();
    if (!ok || raised == 0) {
        Check(songs.size() == 1 && songs[0].path == "keep.mp3");
    } else {
        std::set<std::string> seen;
        for (const auto& s : songs) {
            Check(seen.insert(s.path).second);
            Check(files.songList.Find(s.path) == &s);
            CheckSong(s);
        }
        Check(raised == 1 && files.songList.size() == seen.size());
    }
    return 0;
}
