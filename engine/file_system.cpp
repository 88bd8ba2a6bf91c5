// Whole-file helpers on POSIX calls, so errors carry errno texts and writes can be synced.
// The temporary file of a write is "<name>.tmp-<pid>-<n>" beside the target: rename() is
// only atomic within one file system.
#include "engine/file_system.h"

#include "engine/log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace pj {
namespace {

namespace fs = std::filesystem;

std::string ErrnoText(int err) { return std::strerror(err); }

FileResult Fail(std::string text) { return {false, std::move(text)}; }

std::string DefaultDataPath() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && xdg[0] == '/')
        return std::string(xdg) + "/pondjump";
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] != '\0')
        return std::string(home) + "/.local/share/pondjump";
    return (fs::current_path() / "pondjump-data").string();
}

struct DataPathState {
    std::string path;
    bool ensured = false;
};

DataPathState& DataPath() {
    static DataPathState state;
    return state;
}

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
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd); // best effort: makes the rename itself survive a power cut
    ::close(fd);
}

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

FileResult FileSystem::SetPersistentDataPath(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    if (path.empty()) return Fail("The data folder path is empty");
    FileResult made = CreateDirectory(path);
    auto& st = DataPath();
    st.path = std::move(path);
    st.ensured = made.ok;
    return made;
}

std::string FileSystem::DataFile(std::string_view name) { return PersistentDataPath() + "/" + std::string(name); }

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
    if (::fstat(fd, &sb) != 0 || !S_ISREG(sb.st_mode)) {
        ::close(fd);
        return fail("not a file");
    }
    std::vector<std::uint8_t> bytes;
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

std::optional<std::string> FileSystem::ReadAllText(const std::string& path, std::string* error) {
    auto bytes = ReadAllBytes(path, error);
    if (!bytes) return std::nullopt;
    return std::string(bytes->begin(), bytes->end());
}

FileResult FileSystem::WriteAllBytes(const std::string& path, std::span<const std::uint8_t> bytes) {
    static std::atomic<unsigned> counter{0};
    if (DirectoryExists(path)) return Fail("Cannot write " + path + ": it is a folder");
    const std::string temp = path + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) return Fail("Cannot write " + path + ": " + ErrnoText(errno));
    // fsync before rename: otherwise a power cut can leave the new name on empty content.
    bool ok = WriteFully(fd, bytes.data(), bytes.size()) && ::fsync(fd) == 0;
    int err = ok ? 0 : errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (!ok) {
        ::unlink(temp.c_str());
        return Fail("Cannot write " + path + ": " + ErrnoText(err));
    }
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        const int renameErr = errno;
        ::unlink(temp.c_str());
        return Fail("Cannot write " + path + ": " + ErrnoText(renameErr));
    }
    SyncFolderOf(path);
    return {};
}

FileResult FileSystem::WriteAllText(const std::string& path, std::string_view text) {
    return WriteAllBytes(path, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

FileResult FileSystem::Delete(const std::string& path) {
    struct stat sb {};
    if (::lstat(path.c_str(), &sb) != 0) {
        if (errno == ENOENT) return {};
        return Fail("Cannot delete " + path + ": " + ErrnoText(errno));
    }
    if (S_ISDIR(sb.st_mode)) return Fail("Cannot delete " + path + ": it is a folder");
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) return Fail("Cannot delete " + path + ": " + ErrnoText(errno));
    return {};
}

FileResult FileSystem::CreateDirectory(const std::string& path) {
    std::error_code ec;
    fs::create_directories(path, ec);
    if (ec) return Fail("Cannot create folder " + path + ": " + ec.message());
    if (!DirectoryExists(path)) return Fail("Cannot create folder " + path + ": a file is in the way");
    return {};
}

std::vector<std::string> FileSystem::ListFiles(const std::string& dir) { return List(dir, false); }
std::vector<std::string> FileSystem::ListDirectories(const std::string& dir) { return List(dir, true); }

} // namespace pj
