// SocialSession: the stored login, in a private file of the data folder.
#include "social/social_session.h"

#include "engine/file_system.h"
#include "engine/log.h"

#include <nlohmann/json.hpp>

#include <filesystem>

namespace pj {

namespace {

// The folder (0700) before the file is written, so the token is never readable by others,
// not even between the write and the file's own chmod.
void MakePrivateFolder(const std::string& file) {
    const std::string path = FileSystem::DataFile(file);
    // Without a path for the data file there is no folder to prepare.
    if (path.empty()) return;
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    // Replace sets exactly the owner's rights, so group or other rights on an existing folder are
    // removed. The error code keeps a failure from throwing.
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all, std::filesystem::perm_options::replace, ec);
}

} // namespace

bool SocialSession::Load() {
    // Cleared first, so a load that returns false leaves no earlier login in memory.
    accessToken_.clear();
    userId_.clear();
    if (!FileSystem::DataFileExists(file_)) return false;
    auto bytes = FileSystem::ReadDataFile(file_);
    // Exceptions are off: broken text gives a discarded value, which is no object and fails the
    // check below, as does an unreadable file.
    nlohmann::json j = bytes ? nlohmann::json::parse(bytes->begin(), bytes->end(), nullptr, false) : nlohmann::json();
    if (!j.is_object() || !j.contains("token") || !j["token"].is_string() || !j.contains("userId") || !j["userId"].is_string() ||
        j["token"].get<std::string>().empty()) {
        Log::Warn("Pondjump SocialSession.Load: the stored login is damaged; the player logs in again");
        // Deletes the damaged file too, so the next load ends at the existence check without
        // warning again.
        Clear();
        return false;
    }
    accessToken_ = j["token"].get<std::string>();
    userId_ = j["userId"].get<std::string>();
    return true;
}

void SocialSession::Store(const std::string& accessToken, const std::string& userId) {
    // Memory is set before the disk is touched, so a failed write still leaves a usable login
    // until the program ends.
    accessToken_ = accessToken;
    userId_ = userId;
    MakePrivateFolder(file_);
    const std::string text = nlohmann::json{{"token", accessToken}, {"userId", userId}}.dump();
    const FileResult r = FileSystem::WriteDataFile(
        file_, std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
    if (!r) {
        Log::Warn("Pondjump SocialSession.Store: the login is kept for this launch only: " + r.error);
        return;
    }
    std::error_code ec;
    // Narrows the file to reading and writing by its owner.
    std::filesystem::permissions(FileSystem::DataFile(file_),
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::replace, ec);
}

void SocialSession::Clear() {
    accessToken_.clear();
    userId_.clear();
    if (FileSystem::DataFileExists(file_)) FileSystem::DeleteDataFile(file_);
}

} // namespace pj
