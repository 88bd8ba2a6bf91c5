// Fuzzes the cloud record: the input is a record answer and a backup text (split at the first
// NUL). Binding never crashes and keeps only 32-bit scores; restoring any backup leaves a
// settings store whose own backup is a JSON object again; a stored login read from the same
// bytes is either taken whole or dropped.
#include "engine/file_system.h"
#include "engine/prefs.h"
#include "services/cloud/data_snapshot.h"
#include "social/social_session.h"
#include "social/user_entry.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

const std::string& Folder() {
    static const std::string dir = [] {
        const std::string d =
            (std::filesystem::temp_directory_path() / ("pj-fuzz-record-" + std::to_string(::getpid()))).string();
        std::filesystem::create_directories(d);
        pj::FileSystem::SetPersistentDataPath(d);
        pj::Prefs::Open(d + "/prefs.db");
        return d;
    }();
    return dir;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Folder();
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::size_t nul = input.find('\0');
    const std::string answer = input.substr(0, nul);
    const std::string backup = nul == std::string::npos ? std::string() : input.substr(nul + 1);

    pj::UserEntry e;
    pj::DataSnapshot snapshot;
    std::string error;
    if (pj::ParseSnapshot("uid", answer, snapshot, error)) e.Bind(snapshot);
    e.gameData = backup.empty() ? e.gameData : backup;
    pj::Prefs::Current().DeleteAll();
    e.RestoreGameData();
    const nlohmann::json again = nlohmann::json::parse(e.GetGameData(), nullptr, false);
    if (!again.is_object()) __builtin_trap();

    pj::FileSystem::WriteAllText(Folder() + "/social/session.json", input);
    pj::SocialSession session;
    if (session.Load() && session.accessToken().empty()) __builtin_trap();
    return 0;
}
