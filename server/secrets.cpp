// Secrets in 0600 files; see the header.
#include "server/secrets.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include "server/crypto.h"
#include "server/server_log.h"

namespace pj::server {
namespace {

// Supplies the server's secrets and the folder they live in. A given secret is returned as it is;
// otherwise the file is read, and if there is none a random secret is written to it. Creation is
// exclusive, so a process that loses the race goes round the loop and reads the winner's file.
// Failures are thrown as runtime errors that name the path.
bool ReadWhole(int fd, std::string& out) {
    char buf[512];
    ssize_t n;
    while ((n = read(fd, buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(n));
    return n == 0;
}

std::string Trimmed(std::string s) {
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' ')) s.pop_back();
    return s;
}

} // namespace

void EnsureDataDir(const std::string& dir) {
    std::error_code ec;
    // An existing folder keeps its mode; the chmod below reaches only a folder made here, not its
    // parents.
    if (std::filesystem::is_directory(dir, ec)) return;
    std::filesystem::create_directories(dir, ec);
    if (ec) throw std::runtime_error("cannot create the data folder " + dir + ": " + ec.message());
    ::chmod(dir.c_str(), 0700);
}

std::string LoadOrCreateSecret(const std::string& file, const std::string& given) {
    if (!given.empty()) return given;
    for (int attempt = 0; attempt < 2; ++attempt) {
        // O_NOFOLLOW makes a symbolic link at this name fail with an error other than ENOENT, so
        // it ends in the throw below and not in creation.
        int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (fd >= 0) {
            struct stat st {};
            // The mask covers group and others: 0640 & 077 is 040, so such a file is tightened,
            // while 0600 gives 0.
            if (fstat(fd, &st) == 0 && (st.st_mode & 077) != 0) {
                ServerLog::Warn("secret file " + file + " was readable by others; tightened to 0600");
                fchmod(fd, 0600);
            }
            std::string content;
            const bool ok = ReadWhole(fd, content);
            ::close(fd);
            // The file is written with a newline at its end, which must not become part of the
            // secret or count towards its length.
            content = Trimmed(content);
            if (!ok || content.size() < 16) throw std::runtime_error("secret file " + file + " is unreadable or too short");
            return content;
        }
        if (errno != ENOENT) throw std::runtime_error("cannot open secret file " + file + ": " + std::strerror(errno));
        const std::string secret = Base64UrlEncode(RandomBytes(32));
        // O_EXCL never overwrites an existing secret, and the mode holds from the moment the file
        // exists.
        fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0) {
            if (errno == EEXIST) continue; // another process made it first: read theirs
            throw std::runtime_error("cannot create secret file " + file + ": " + std::strerror(errno));
        }
        const std::string line = secret + "\n";
        const bool ok = ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size()) && ::fsync(fd) == 0;
        ::close(fd);
        // A partly written file is removed, or the next start would find it and read a cut secret.
        if (!ok) {
            ::unlink(file.c_str());
            throw std::runtime_error("cannot write secret file " + file);
        }
        ServerLog::Info("generated a new secret in " + file);
        return secret;
    }
    throw std::runtime_error("cannot read or create secret file " + file);
}

} // namespace pj::server
