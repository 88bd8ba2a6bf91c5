// Whole-file helpers on POSIX calls, so errors carry errno texts and writes can be synced.
// The temporary file of a write is "<name>.tmp-<pid>-<n>" beside the target: rename() is
// only atomic within one file system. Data-folder names are checked here, once, for all.
#include "engine/file_system.h"

#include "engine/log.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <system_error>

namespace pj {
namespace {

namespace fs = std::filesystem;

// Reads, replaces, appends, renames and deletes whole files, and keeps data-file names confined to
// one folder. A data-file call first passes its name through ResolveInDataFolder and then works on
// the full path that returns. Replacing a file takes two steps: WriteTemp makes a synced sibling
// and CommitTemp renames it over the target, so a reader finds the old content or the new, not a
// mix. The calls share the folder kept in DataPath(), and writesInFlight tells the temp-file
// clean-up whether this process is in the middle of a write.
std::string ErrnoText(int err) { return std::strerror(err); }

FileResult Fail(std::string text) { return {false, std::move(text)}; }

// Tries XDG_DATA_HOME, then HOME, then the working directory. A relative XDG_DATA_HOME is passed
// over: with XDG_DATA_HOME=data and HOME=/h the result is /h/.local/share/pondjump.
std::string DefaultDataPath() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && xdg[0] == '/') return std::string(xdg) + "/pondjump";
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] != '\0')
        return std::string(home) + "/.local/share/pondjump";
    return (fs::current_path() / "pondjump-data").string();
}

struct DataPathState {
    // Empty means not chosen yet; PersistentDataPath then fills in the default.
    std::string path;
    // True once the folder is known to have been made; while false, PersistentDataPath tries to
    // create it on each call.
    bool ensured = false;
};

DataPathState& DataPath() {
    static DataPathState state;
    return state;
}

// write() may accept only part of the buffer, so the loop advances by what was taken. On false,
// errno holds the cause and must be read before any other call, and some of the bytes may already
// be in the file.
bool WriteFully(int fd, const std::uint8_t* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

void SyncFolderOf(const std::string& path) {
    const std::string folder = fs::path(path).parent_path().string();
    // A bare name such as a.txt has an empty parent path, which stands for the working directory.
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd); // best effort: makes the rename itself survive a power cut
    ::close(fd);
}

// Keeps temporary names distinct within this process; the pid in the name separates processes.
std::atomic<unsigned> tempCounter{0};
// Above zero while a replacing write may own temporary files; DeleteLeftoverTempFiles then spares
// those carrying this process's pid.
std::atomic<int> writesInFlight{0};

// Scope guard: every early return of a write lowers the count again.
struct InFlight {
    InFlight() { ++writesInFlight; }
    ~InFlight() { --writesInFlight; }
};

// Writes `bytes` to a new temporary file beside `path`, synced; `temp` names it on success.
FileResult WriteTemp(const std::string& path, std::span<const std::uint8_t> bytes, std::string& temp) {
    if (path.empty()) return Fail("Cannot write a file without a name");
    if (FileSystem::DirectoryExists(path)) return Fail("Cannot write " + path + ": it is a folder");
    temp = path + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(tempCounter++);
    // O_EXCL makes the open fail if the name already exists, so a file or link that is already
    // there is not written through.
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) return Fail("Cannot write " + path + ": " + ErrnoText(errno));
    // fsync before rename: otherwise a power cut can leave the new name on empty content.
    bool ok = WriteFully(fd, bytes.data(), bytes.size()) && ::fsync(fd) == 0;
    int err = ok ? 0 : errno;
    // close() can still report a write error, and it has to run even after a failure; an earlier
    // error takes precedence in the message.
    if (::close(fd) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (!ok) {
        ::unlink(temp.c_str());
        temp.clear();
        return Fail("Cannot write " + path + ": " + ErrnoText(err));
    }
    return {};
}

// rename() replaces an existing target in one step. If it fails, the target keeps its former
// content and the temporary file is removed; errno is saved first because unlink() may change it.
FileResult CommitTemp(const std::string& temp, const std::string& path) {
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        const int renameErr = errno;
        ::unlink(temp.c_str());
        return Fail("Cannot write " + path + ": " + ErrnoText(renameErr));
    }
    return {};
}

// Name text for a log line: control bytes shown as \xNN so a hostile name cannot forge lines.
std::string Printable(std::string_view name) {
    static const char* hex = "0123456789abcdef";
    std::string out;
    // Read as unsigned, so bytes of 0x80 and up are not mistaken for values below 0x20 and UTF-8
    // text passes through unchanged.
    for (unsigned char c : name) {
        if (c < 0x20 || c == 0x7f) {
            out += "\\x";
            // High half first, then low half: a newline, 0x0a, becomes \x0a.
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

// "<name>.tmp-<pid>-<n>": the pid when `file` is a temporary name of WriteTemp, else 0.
pid_t TempOwner(std::string_view file) {
    // The last tag counts, since the target's own name may contain one. For save.dat.tmp-412-3,
    // tag is 8, rest is 412-3, dash is 3 and the pid comes out as 412.
    const size_t tag = file.rfind(".tmp-");
    if (tag == std::string_view::npos || tag == 0) return 0;
    std::string_view rest = file.substr(tag + 5);
    const size_t dash = rest.find('-');
    if (dash == 0 || dash == std::string_view::npos || dash + 1 == rest.size()) return 0;
    long long pid = 0;
    // Both numbers must be digits throughout, but only the digits before the dash build the pid.
    for (size_t i = 0; i < rest.size(); ++i) {
        if (i == dash) continue;
        if (rest[i] < '0' || rest[i] > '9') return 0;
        // Growth stops once the value reaches 2^40, so a long run of digits cannot overflow; the
        // range check below then turns such a value into 0.
        if (i < dash && pid < (1LL << 40)) pid = pid * 10 + (rest[i] - '0');
    }
    return pid > 0 && pid <= std::numeric_limits<pid_t>::max() ? static_cast<pid_t>(pid) : 0;
}

// A folder that is missing or unreadable gives an empty list, and an error midway ends the walk
// with the names found so far. Sorting gives callers a stable order, which directory iteration
// does not promise.
std::vector<std::string> List(const std::string& dir, bool wantFolders) {
    std::vector<std::string> names;
    std::error_code ec;
    fs::directory_iterator it(dir, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        std::error_code typeEc;
        const bool folder = it->is_directory(typeEc);
        const bool file = it->is_regular_file(typeEc);
        if (wantFolders ? folder : file) names.push_back(it->path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

// Chooses the default folder on first use and creates it if needed. If creation fails, the error
// is logged, the path is returned all the same and the next call tries again. The reference is to
// the shared state, so a later set or reset changes what it shows.
const std::string& FileSystem::PersistentDataPath() {
    auto& st = DataPath();
    if (st.path.empty()) st.path = DefaultDataPath();
    if (!st.ensured) {
        std::error_code ec;
        fs::create_directories(st.path, ec);
        if (ec) Log::Error("FileSystem: cannot create the data folder " + st.path + ": " + ec.message());
        st.ensured = !ec;
    }
    return st.path;
}

// Reads the setting without choosing or creating a folder, so it is empty until a path has been
// set or first needed.
std::string FileSystem::DataPathSetting() { return DataPath().path; }

// The next PersistentDataPath call reads the environment afresh and creates the folder again if it
// is missing.
void FileSystem::ResetDataPath() {
    auto& st = DataPath();
    st.path.clear();
    st.ensured = false;
}

FileResult FileSystem::SetPersistentDataPath(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    if (path.empty()) return Fail("The data folder path is empty");
    // The path is stored below even when this fails; ensured then stays false, so
    // PersistentDataPath retries the creation.
    FileResult made = CreateDirectory(path);
    auto& st = DataPath();
    st.path = std::move(path);
    st.ensured = made.ok;
    return made;
}

// Turns a name relative to the data folder into a full path, or refuses it with a reason in error
// when that is given. The text of the name is checked first, then where the path really leads once
// links are followed. The file itself need not exist, so names for new files pass too.
std::optional<std::string> FileSystem::ResolveInDataFolder(std::string_view name, std::string* error) {
    auto refuse = [&](const std::string& why) -> std::optional<std::string> {
        if (error != nullptr) *error = "Refused the data file name \"" + Printable(name) + "\": " + why;
        return std::nullopt;
    };
    if (name.empty()) return refuse("it is empty");
    if (name.front() == '/') return refuse("it is an absolute path");
    for (unsigned char c : name) {
        if (c < 0x20 || c == 0x7f) return refuse("it holds a control character");
        if (c == '\\') return refuse("it holds a backslash");
    }
    for (size_t start = 0;;) {
        const size_t slash = name.find('/', start);
        // The name a/b.txt yields a, then b.txt; a//b and a/ are refused because one of their
        // parts is empty.
        const std::string_view part = name.substr(start, slash == std::string_view::npos ? slash : slash - start);
        if (part.empty()) return refuse("it has an empty part");
        if (part == "." || part == "..") return refuse("it has a \".\" or \"..\" part");
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    const std::string& folder = PersistentDataPath();
    std::string full = folder + "/" + std::string(name);
    // A link inside the folder (or a linked subfolder) may point anywhere: compare real paths.
    std::error_code ec;
    const fs::path realFolder = fs::weakly_canonical(folder, ec); // the folder may be missing
    if (ec) return refuse("the data folder cannot be resolved: " + ec.message());
    const fs::path realFull = fs::weakly_canonical(full, ec);
    if (ec) return refuse("it cannot be resolved: " + ec.message());
    // The closing slash stops a sibling from matching: with the folder /d/game, the path
    // /d/game2/x begins with /d/game but not with /d/game/. The root folder already ends in a
    // slash and gets no second one.
    std::string inside = realFolder.string();
    if (inside.back() != '/') inside += '/';
    if (realFull.string().compare(0, inside.size(), inside) != 0 || realFull.string().size() == inside.size())
        return refuse("it leads out of the data folder");
    return full;
}

// A refused name is logged as a warning and gives an empty string, which callers have to tell
// apart from a usable path.
std::string FileSystem::DataFile(std::string_view name) {
    std::string why;
    if (auto full = ResolveInDataFolder(name, &why)) return *full;
    Log::Warn("FileSystem.DataFile: " + why);
    return {};
}

bool FileSystem::DataFileExists(std::string_view name) {
    auto full = ResolveInDataFolder(name);
    return full && Exists(*full);
}

std::optional<std::vector<std::uint8_t>> FileSystem::ReadDataFile(std::string_view name, std::string* error) {
    auto full = ResolveInDataFolder(name, error);
    if (!full) return std::nullopt;
    return ReadAllBytes(*full, error);
}

// Stages every file before renaming any, so a refused name or a full disk at the third file leaves
// all targets as they were. The renames themselves are not one step: if the second fails, the
// first target already has its new content while the second and later ones keep the old.
FileResult FileSystem::WriteDataFiles(std::span<const DataFileWrite> files) {
    InFlight guard;
    std::vector<std::pair<std::string, std::string>> staged; // temp, target
    auto dropStaged = [&] {
        for (const auto& [temp, target] : staged) ::unlink(temp.c_str());
    };
    for (const DataFileWrite& f : files) {
        std::string why;
        auto full = ResolveInDataFolder(f.name, &why);
        if (!full) {
            dropStaged();
            return Fail("Cannot write: " + why);
        }
        std::string temp;
        // A failed WriteTemp leaves no file of its own behind, so only the files staged earlier
        // need dropping.
        if (FileResult r = WriteTemp(*full, f.bytes, temp); !r) {
            dropStaged();
            return r;
        }
        staged.emplace_back(std::move(temp), std::move(*full));
    }
    for (size_t i = 0; i < staged.size(); ++i) {
        if (FileResult r = CommitTemp(staged[i].first, staged[i].second); !r) {
            // CommitTemp has already removed file i, so the clean-up starts with the one after it.
            for (size_t j = i + 1; j < staged.size(); ++j) ::unlink(staged[j].first.c_str());
            return r;
        }
    }
    if (!staged.empty()) SyncFolderOf(staged.front().second);
    return {};
}

FileResult FileSystem::WriteDataFile(std::string_view name, std::span<const std::uint8_t> bytes) {
    const DataFileWrite one{name, bytes};
    return WriteDataFiles({&one, 1});
}

FileResult FileSystem::DeleteDataFile(std::string_view name) {
    std::string why;
    auto full = ResolveInDataFolder(name, &why);
    if (!full) return Fail("Cannot delete: " + why);
    return Delete(*full);
}

// Adds to the file in place, creating it if needed, without a temporary file or a sync. If the
// write stops partway, the file is cut back to its former length so that no partial record stays
// at its end.
FileResult FileSystem::AppendDataFile(std::string_view name, std::span<const std::uint8_t> bytes) {
    std::string why;
    auto full = ResolveInDataFolder(name, &why);
    if (!full) return Fail("Cannot write: " + why);
    const int fd = ::open(full->c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) return Fail("Cannot write " + *full + ": " + ErrnoText(errno));
    struct stat st {};
    // With -1 the former length is unknown, and a failed write is then not cut back.
    const off_t before = ::fstat(fd, &st) == 0 ? st.st_size : -1;
    if (!WriteFully(fd, bytes.data(), bytes.size())) {
        const int err = errno;
        if (before >= 0 && ::ftruncate(fd, before) != 0) {
            // Nothing more to do: the next append starts after the cut line.
        }
        ::close(fd);
        return Fail("Cannot write " + *full + ": " + ErrnoText(err));
    }
    if (::close(fd) != 0) return Fail("Cannot write " + *full + ": " + ErrnoText(errno));
    return {};
}

// Both names are resolved before anything is touched. An existing file at the new name is
// replaced.
FileResult FileSystem::RenameDataFile(std::string_view from, std::string_view to) {
    std::string why;
    auto src = ResolveInDataFolder(from, &why);
    if (!src) return Fail("Cannot rename: " + why);
    auto dst = ResolveInDataFolder(to, &why);
    if (!dst) return Fail("Cannot rename: " + why);
    if (::rename(src->c_str(), dst->c_str()) != 0) return Fail("Cannot rename " + *src + ": " + ErrnoText(errno));
    return {};
}

// A refused name, a missing file and anything but a regular file all give -1, so 0 means a file
// that exists and is empty.
std::int64_t FileSystem::DataFileSize(std::string_view name) {
    auto full = ResolveInDataFolder(name);
    if (!full) return -1;
    struct stat st {};
    if (::stat(full->c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
    return static_cast<std::int64_t>(st.st_size);
}

// Names that do not match WriteTemp's pattern are left alone. For another process's file, kill()
// with signal 0 sends nothing and only tests whether that process exists; a refusal for lack of
// permission still means it is running, so only ESRCH marks the file as abandoned.
int FileSystem::DeleteLeftoverTempFiles() {
    const std::string& folder = PersistentDataPath();
    int removed = 0;
    for (const std::string& file : ListFiles(folder)) {
        const pid_t owner = TempOwner(file);
        if (owner == 0) continue;
        // A live writer (another copy of the game, or this one mid-write) still needs its file.
        if (owner == ::getpid() ? writesInFlight.load() > 0 : (::kill(owner, 0) == 0 || errno != ESRCH)) continue;
        if (Delete(folder + "/" + file)) ++removed;
    }
    return removed;
}

// stat() follows links, so a link to a regular file counts as existing, while a folder does not.
bool FileSystem::Exists(const std::string& path) {
    struct stat sb {};
    return ::stat(path.c_str(), &sb) == 0 && S_ISREG(sb.st_mode);
}

bool FileSystem::DirectoryExists(const std::string& path) {
    struct stat sb {};
    return ::stat(path.c_str(), &sb) == 0 && S_ISDIR(sb.st_mode);
}

std::optional<std::vector<std::uint8_t>> FileSystem::ReadAllBytes(const std::string& path, std::string* error) {
    auto fail = [&](const std::string& why) -> std::optional<std::vector<std::uint8_t>> {
        if (error != nullptr) *error = "Cannot read " + path + ": " + why;
        return std::nullopt;
    };
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return fail(ErrnoText(errno));
    struct stat sb {};
    // Checking the open descriptor rather than the path ensures that the file examined is the one
    // read.
    if (::fstat(fd, &sb) != 0 || !S_ISREG(sb.st_mode)) {
        ::close(fd);
        return fail("not a file");
    }
    std::vector<std::uint8_t> bytes;
    // The size only saves reallocations; the loop reads until end of file, so a file that grows or
    // shrinks meanwhile is still read to its actual end.
    bytes.reserve(static_cast<std::size_t>(sb.st_size));
    std::uint8_t chunk[65536];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            const int err = errno;
            ::close(fd);
            return fail(ErrnoText(err));
        }
        bytes.insert(bytes.end(), chunk, chunk + n);
    }
    ::close(fd);
    return bytes;
}

// The bytes are taken as they are, with no check of the encoding and no change of line endings.
std::optional<std::string> FileSystem::ReadAllText(const std::string& path, std::string* error) {
    auto bytes = ReadAllBytes(path, error);
    if (!bytes) return std::nullopt;
    return std::string(bytes->begin(), bytes->end());
}

// The path is used as given, without the data-folder checks. Its parent folder must already exist,
// or opening the temporary file fails.
FileResult FileSystem::WriteAllBytes(const std::string& path, std::span<const std::uint8_t> bytes) {
    InFlight guard;
    std::string temp;
    if (FileResult r = WriteTemp(path, bytes, temp); !r) return r;
    if (FileResult r = CommitTemp(temp, path); !r) return r;
    SyncFolderOf(path);
    return {};
}

FileResult FileSystem::WriteAllText(const std::string& path, std::string_view text) {
    return WriteAllBytes(path, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

// A file that is already gone counts as deleted. lstat() looks at a link itself, so a link to a
// folder passes the folder check and is removed while the folder stays.
FileResult FileSystem::Delete(const std::string& path) {
    if (path.empty()) return Fail("Cannot delete a file without a name");
    struct stat sb {};
    if (::lstat(path.c_str(), &sb) != 0) {
        if (errno == ENOENT) return {};
        return Fail("Cannot delete " + path + ": " + ErrnoText(errno));
    }
    if (S_ISDIR(sb.st_mode)) return Fail("Cannot delete " + path + ": it is a folder");
    // ENOENT here means the file vanished after the lstat() above, which is still the wanted
    // outcome.
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) return Fail("Cannot delete " + path + ": " + ErrnoText(errno));
    return {};
}

FileResult FileSystem::CreateDirectory(const std::string& path) {
    std::error_code ec;
    fs::create_directories(path, ec);
    if (ec) return Fail("Cannot create folder " + path + ": " + ec.message());
    // A call without an error is not taken as proof: the path must now be a folder. One that
    // existed beforehand is a success.
    if (!DirectoryExists(path)) return Fail("Cannot create folder " + path + ": a file is in the way");
    return {};
}

std::vector<std::string> FileSystem::ListFiles(const std::string& dir) { return List(dir, false); }
std::vector<std::string> FileSystem::ListDirectories(const std::string& dir) { return List(dir, true); }

} // namespace pj
