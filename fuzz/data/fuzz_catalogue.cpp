// Fuzzes the catalogue reader: RemoteFilesData::LoadConfigDataFromText on arbitrary text. A
// rejected text must leave the previous catalogue untouched; an accepted one holds each path
// once. Deliberately a bare instance (no scene, no Awake): the reader needs nothing else.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <set>
#include <string>
#include <string_view>

#include "data/remote_files_data.h"
#include "engine/log.h"

namespace {

// A broken promise stops the run with the condition and line, then a trap libFuzzer reports.
#define Check(cond)                                                                  \
    do {                                                                             \
        if (!(cond)) {                                                               \
            std::fprintf(stderr, "check failed at %s:%d: %s\n", __FILE__, __LINE__, #cond); \
            __builtin_trap();                                                        \
        }                                                                            \
    } while (0)

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    pj::Log::SetSink([](pj::LogLevel, std::string_view) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    pj::RemoteFilesData files;
    // A known catalogue first, so a rejected text can be seen to keep it.
    Check(files.LoadConfigDataFromText(R"([{"path":"keep.mp3","name":"Keep","type":"OPEN"}])"));
    const std::string text(reinterpret_cast<const char*>(data), size);
    int raised = 0;
    files.onSongListLoaded.AddListener([&] { ++raised; });
    const bool ok = files.LoadConfigDataFromText(text);
    const auto& songs = files.songList.Songs();
    if (!ok || raised == 0) {
        Check(songs.size() == 1 && songs[0].path == "keep.mp3");
    } else {
        std::set<std::string> seen;
        for (const auto& s : songs) Check(seen.insert(s.path).second);
        Check(raised == 1 && files.songList.size() == seen.size());
    }
    return 0;
}
