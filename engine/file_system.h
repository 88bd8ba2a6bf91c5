// FileSystem: the app's private data folder and plain whole-file helpers on top of POSIX.
// Writes are atomic (temporary file in the same folder, synced, then renamed over the old
// one), so a crash leaves either the old file or the new one, never half of each. Every name
// the game opens in the data folder goes through ResolveInDataFolder, which keeps it inside.
// Deliberately no streaming, watching or permissions logic: the game reads and writes whole
// song and text files. Set the data path once at start-up, before other threads use it.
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
    // The folder as set ("" = none yet, the default on first use), without creating anything.
    static std::string DataPathSetting();
    // Back to no folder set (a test backend that set its own leaves).
    static void ResetDataPath();
    // The one way from a name to a file in the data folder: PersistentDataPath() + "/" + name
    // when `name` is relative and stays inside (plain parts separated by "/"); none, with a
    // reason in `error`, for an empty or absolute name, a "." or ".." part, an empty part, a
    // backslash, a control character, or a name whose existing part is a link leading out.
    static std::optional<std::string> ResolveInDataFolder(std::string_view name, std::string* error = nullptr);
    // ResolveInDataFolder, or an empty text (logged) when the name is refused. Callers that
    // read, write or delete use the *DataFile helpers below instead.
    static std::string DataFile(std::string_view name);

    // Whole-file operations on names inside the data folder; a refused name fails with its
    // reason and touches nothing.
    static bool DataFileExists(std::string_view name);
    static std::optional<std::vector<std::uint8_t>> ReadDataFile(std::string_view name, std::string* error = nullptr);
    struct DataFileWrite {
        std::string_view name;
        std::span<const std::uint8_t> bytes;
    };
    // Writes every file to its temporary first and renames them into place only when all are
    // complete, so a full disk changes none of them.
    static FileResult WriteDataFiles(std::span<const DataFileWrite> files);
    static FileResult WriteDataFile(std::string_view name, std::span<const std::uint8_t> bytes);
    static FileResult DeleteDataFile(std::string_view name);
    // Adds `bytes` at the end of a data file (created when absent). A write that stops part-way
    // (a full disk) is cut back to the old length, so the file never ends in half a record.
    // For logs that grow a line at a time; files that must change whole use WriteDataFile.
    static FileResult AppendDataFile(std::string_view name, std::span<const std::uint8_t> bytes);
    // Renames one data file to another name in the data folder, replacing that one.
    static FileResult RenameDataFile(std::string_view from, std::string_view to);
    // Size in bytes of a data file; -1 when it does not exist or the name is refused.
    static std::int64_t DataFileSize(std::string_view name);
    // Removes temporary files of writes cut short (a crash) from the data folder: only names
    // this class makes, and only those of processes that are gone. Returns how many.
    static int DeleteLeftoverTempFiles();

    static bool Exists(const std::string& path); // a regular file (or a link to one)
    static bool DirectoryExists(const std::string& path);

    // None when the file does not exist or cannot be read (`error` says which, if given).
    static std::optional<std::vector<std::uint8_t>> ReadAllBytes(const std::string& path, std::string* error = nullptr);
    static std::optional<std::string> ReadAllText(const std::string& path, std::string* error = nullptr);

    // Replaces the whole file atomically. The folder must exist. Full paths: only for files
    // outside the data folder (tools, tests); game files use WriteDataFile.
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
