// Fuzzes opening a settings file: the input is written as the file, Prefs opens it (validation,
// move-aside and salvage of a bad file), reads and writes a few keys, saves and closes; then the
// store is opened again to check a value it acknowledged survived. Deliberately one file name in
// one temporary folder per process, emptied after every input, so each run starts clean.
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>

#include <signal.h>
#include <unistd.h>

#include "engine/log.h"
#include "engine/prefs.h"
#include "tests/support/fuzz_check.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kPrefix = "pj-fuzz-prefs-";
std::string g_dir;
// Opt-in (PJ_FUZZ_PREFS_STRICT=1): the folder is always writable here, so whatever the file
// held, recovery should end with a store on disk rather than a session kept only in memory.
bool g_strict = false;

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
    const fs::path base =
        fs::is_directory("/dev/shm", ec) && access("/dev/shm", W_OK) == 0 ? fs::path("/dev/shm") : fs::temp_directory_path();
    // One folder per process, named by its id: a run that stopped on a finding skips atexit, so
    // folders of processes that no longer exist are removed here.
    for (const auto& entry : fs::directory_iterator(base, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(kPrefix, 0) != 0) continue;
        const long pid = std::strtol(name.c_str() + std::strlen(kPrefix), nullptr, 10);
        if (pid > 0 && kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) fs::remove_all(entry.path(), ec);
    }
    g_dir = (base / (kPrefix + std::to_string(getpid()))).string();
    fs::remove_all(g_dir, ec);
    if (!fs::create_directory(g_dir, ec)) std::abort();
    const char* strict = std::getenv("PJ_FUZZ_PREFS_STRICT");
    g_strict = strict != nullptr && std::string_view(strict) == "1";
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
        persistent = prefs.IsPersistent();
        if (g_strict) Check(persistent);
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
        Check(again.IsPersistent() && again.GetInt("diamonds", 0) == 42);
    }
    EmptyFolder();
    return 0;
}
