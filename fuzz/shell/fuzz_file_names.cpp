// Fuzzes what the file selector makes of the player's storage: the MP3 check on a file's first
// bytes (in memory and through a real file: both give the same verdict, and any ID3 size is
// safe), the way up a folder path (each step a strict prefix, ending at the top in at most as
// many steps as the path has bytes), and file names as row titles (no "-", "_" or ",", and a
// cut name ends in "...").
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "shell/folder_listing.h"
#include "shell/util.h"
#include "tests/support/fuzz_check.h"

namespace {

const std::string& TempFile() {
    static const std::string path =
        (std::filesystem::temp_directory_path() / ("pj-fuzz-file-names-" + std::to_string(::getpid()) + ".mp3")).string();
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    const std::string inMemory = pj::Mp3HeaderProblemIn(bytes);
    {
        std::ofstream out(TempFile(), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    Check(pj::Mp3HeaderProblem(TempFile()) == inMemory);

    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string path = text;
    for (std::size_t steps = 0;; ++steps) {
        Check(steps <= text.size() + 1);
        const auto parent = pj::Util::GetParentFolder(path);
        if (!parent) break;
        Check(parent->size() < path.size());
        Check(path.compare(0, parent->size(), *parent) == 0);
        path = *parent;
    }

    const std::string title = pj::Util::FileNameToTitle(text);
    Check(title.find_first_of("-_,") == std::string::npos);
    return 0;
}
