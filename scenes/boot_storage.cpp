// BootStorage: a write probe of the data folder and the session folder used instead.
#include "scenes/boot_storage.h"

#include "engine/log.h"
#include "engine/prefs.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace pj {

namespace {

namespace fs = std::filesystem;

// The session folder, removed with everything in it when the process ends or another boot
// picks a new one. Only ever a folder this process made with mkdtemp.
struct SessionFolder {
    std::string path;
    void Replace(std::string next) {
        Remove();
        path = std::move(next);
    }
    void Remove() {
        if (path.empty()) return;
        std::error_code ec;
        fs::remove_all(path, ec);
        path.clear();
    }
    ~SessionFolder() { Remove(); }
};

SessionFolder& Session() {
    static SessionFolder folder;
    return folder;
}

// "" when a new file can be made, written and removed in `folder`; else why not.
std::string WriteProblem(const std::string& folder) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (!fs::is_directory(folder)) {
        return "the data folder " + folder + " cannot be made (" +
               (ec ? ec.message() : std::string("something else is in its place")) + ")";
    }
    const std::string probe = folder + "/.pondjump-write-check-" + std::to_string(::getpid());
    const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return "the data folder " + folder + " cannot be written (" + std::strerror(errno) + ")";
    const bool wrote = ::write(fd, "ok", 2) == 2;
    const int writeErr = errno;
    ::close(fd);
    ::unlink(probe.c_str());
    if (!wrote) return "the data folder " + folder + " cannot be written (" + std::strerror(writeErr) + ")";
    return {};
}

} // namespace

BootStorage ChooseBootStorage(const std::string& dataFolder) {
    BootStorage s;
    s.dataFolder = dataFolder;
    s.filesFolder = dataFolder;
    s.settingsFile = dataFolder + "/prefs.sqlite";
    s.problem = WriteProblem(dataFolder);
    if (s.problem.empty()) return s;

    std::string pattern = (fs::temp_directory_path() / "pondjump-session-XXXXXX").string();
    if (::mkdtemp(pattern.data()) != nullptr) {
        Session().Replace(pattern);
        s.filesFolder = pattern;
        Log::Error("Pondjump BootStorage: " + s.problem + "; song files go to " + pattern +
                   " for this session and the settings stay in memory");
    } else {
        Log::Error("Pondjump BootStorage: " + s.problem + ", nor can a session folder be made (" + std::strerror(errno) +
                   "); songs may not download");
    }
    return s;
}

std::string StorageNotice(const BootStorage& storage, const Prefs& prefs) {
    switch (prefs.health()) {
        case Prefs::Health::Fine:
            if (storage.problem.empty()) return {};
            // Settings are fine but the folder took no test file: downloads go elsewhere.
            return "Songs cannot be saved on this device right now: " + storage.problem +
                   ". You can play; downloaded songs last until you close the game.";
        case Prefs::Health::Recovered:
            return "Your settings file was damaged and has been replaced with what could still be read (" + prefs.healthDetail() +
                   ").";
        case Prefs::Health::MemoryOnly: break;
    }
    return "Your progress cannot be saved on this device right now: " +
           (storage.problem.empty() ? prefs.healthDetail() : storage.problem) +
           ". You can play; what you do lasts until you close the game.";
}

} // namespace pj
