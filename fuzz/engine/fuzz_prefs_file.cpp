// Fuzzes opening a settings file: the input is written as the file, Prefs opens it (validation,
// move-aside and salvage of a bad file), reads and writes a few keys, saves and closes; then the
// store is opened again to check a value it acknowledged survived. Deliberately one file name in
// one temporary folder per process, emptied after every input, so each run starts clean.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include <unistd.h>

#include "engine/log.h"
#include "engine/prefs.h"

namespace fs = std::filesystem;

namespace {

std::string g_dir;

void Check(bool ok) {
    if (!ok) __builtin_trap();
}

void EmptyFolder() {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(g_dir, ec)) fs::remove_all(entry.path(), ec);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Every bad file logs why it was moved aside; thousands of lines a second only slow the run.
    pj::Log::SetSink([](pj::LogLevel, std::string_view) {});
    // A memory-backed folder where there is one: SQLite syncs on every checkpoint, and syncs
    // to a disk cost more than the rest of an input together.
    std::error_code ec;
    const fs::path base = fs::is_directory("/dev/shm", ec) && access("/dev/shm", W_OK) == 0 ? fs::path("/dev/shm")
                                                                                           : fs::temp_directory_path();
    std::string tmpl = (base / "pj-fuzz-prefs-XXXXXX").string();
    if (mkdtemp(tmpl.data()) == nullptr) std::abort();
    g_dir = tmpl;
    std::atexit([] {
        std::error_code ec;
        fs::remove_all(g_dir, ec);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = g_dir + "/prefs.sqlite";
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        if (size > 0) std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    bool persistent = false;
    bool wrote = false;
    {
        pj::Prefs prefs(path);
        persistent = prefs.isPersistent();
        // Whatever the file held, typed reads never mix kinds and never fail hard.
        (void)prefs.GetInt("diamonds", 15);
        (void)prefs.GetFloat("volume", 1.0f);
        (void)prefs.GetString("name", "none");
        (void)prefs.GetType("diamonds");
        // A Set that reports success is visible at once (a file with its own triggers or
        // constraints may refuse a write; that is a reported failure, not a fault).
        wrote = prefs.SetInt("diamonds", 42);
        if (wrote) Check(prefs.GetInt("diamonds", 0) == 42 && prefs.GetType("diamonds") == pj::Prefs::Type::Int);
        if (prefs.SetString("name", std::string_view("a\0b", 3))) Check(prefs.GetString("name") == std::string_view("a\0b", 3));
        if (prefs.SetFloat("volume", 0.5f)) Check(prefs.GetFloat("volume") == 0.5f);
        if (prefs.DeleteKey("volume")) Check(!prefs.HasKey("volume"));
        prefs.Save();
    }
    if (persistent && wrote) {
        // What was acknowledged is on disk, and the file recovery left behind opens as is.
        pj::Prefs again(path);
        Check(again.isPersistent() && again.GetInt("diamonds", 0) == 42);
    }
    EmptyFolder();
    return 0;
}
