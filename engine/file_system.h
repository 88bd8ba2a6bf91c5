// FileSystem: the app's private data folder and plain whole-file helpers on top of POSIX.
// Writes are atomic (temporary file in the same folder, synced, then renamed over the old
// one), so a crash leaves either the old file or the new one, never half of each.
// Deliberately no streaming, watching or permissions logic: the game reads and writes whole
// song and text files. Any thread may read and write files; set the data path once at
// start-up, before other threads use it.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace pj {

// Outcome of a file change; `error` is a sentence fit for a log line or a message popup.
struct FileResult {
    bool ok = true;
    std::string error;
    explicit operator bool() const { return ok; }
};

class FileSystem {
public:
    // The folder for downloaded songs, catalogues and the settings file. The platform sets it
    // at start-up; the default is $XDG_DATA_HOME/pondjump (or ~/.local/share/pondjump).
    // The folder is created when set and on first use.
    static const std::string& PersistentDataPath();
    static FileResult SetPersistentDataPath(std::string path);
    // PersistentDataPath() + "/" + name.
    static std::string DataFile(std::string_view name);

    static bool Exists(const std::string& path); // a regular file (or a link to one)
    static bool DirectoryExists(const std::string& path);

    // None when the file does not exist or cannot be read (`error` says which, if given).
    static std::optional<std::vector<std::uint8_t>> ReadAllBytes(const std::string& path, std::string* error = nullptr);
    static std::optional<std::string> ReadAllText(const std::string& path, std::string* error = nullptr);

    // Replaces the whole file atomically. The folder must exist.
    static FileResult WriteAllBytes(const std::string& path, std::span<const std::uint8_t> bytes);
    static FileResult WriteAllText(const std::string& path, std::string_view text);

    // Deleting a file that is not there succeeds. Refuses folders (use nothing recursive on
    // paths the player chose).
    static FileResult Delete(const std::string& path);
    // Creates the folder and any missing parents; succeeds when it already exists.
    static FileResult CreateDirectory(const std::string& path);

    // Names (not paths) of the regular files / folders directly inside `dir`, sorted by byte
    // order; empty when `dir` cannot be listed. Hidden entries are included.
    static std::vector<std::string> ListFiles(const std::string& dir);
    static std::vector<std::string> ListDirectories(const std::string& dir);
};

} // namespace pj
