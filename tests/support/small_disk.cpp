// SmallDisk: tmpfs through mount(2) when running as root, RLIMIT_FSIZE in a forked child
// otherwise. Folder names carry the creating pid, so a later run can tell a mount whose owner
// is gone and remove it.
#include "tests/support/small_disk.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>
#include <algorithm>

namespace fs = std::filesystem;

namespace pj::test {

namespace {

// The constructor puts this and its pid into the folder name, and RemoveStaleMounts() reads the
// pid back from there. Both must keep the same form.
constexpr std::string_view kPrefix = "pj_smalldisk_";

void Unmount(const std::string& path) {
    // A busy mount is detached instead: it leaves the folder tree at once, and the kernel frees it
    // when its last user is gone.
    if (::umount2(path.c_str(), 0) != 0 && errno == EBUSY) ::umount2(path.c_str(), MNT_DETACH);
}

// write may take only part of the text, so the rest is sent again. An interrupted call is retried;
// other failures drop what is left.
void WriteAll(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t n = ::write(fd, text.data(), text.size());
        if (n <= 0) {
            if (n < 0 && errno == EINTR) continue;
            return;
        }
        text.remove_prefix(static_cast<std::size_t>(n));
    }
}

} // namespace

void SmallDisk::RemoveStaleMounts() {
    std::ifstream mounts("/proc/self/mounts");
    std::string device, point, type, rest;
    // Collected first and unmounted after the loop, so the mount table does not change while it is
    // being read.
    std::vector<std::string> stale;
    while (mounts >> device >> point >> type && std::getline(mounts, rest)) {
        const std::string name = fs::path(point).filename().string();
        if (type != "tmpfs" || !name.starts_with(kPrefix)) continue;
        const std::string_view digits = std::string_view(name).substr(kPrefix.size());
        pid_t owner = 0;
        // from_chars stops at the first non-digit: "pj_smalldisk_4242_aB3xYz" gives 4242. Names
        // without a positive number there are left alone.
        if (std::from_chars(digits.data(), digits.data() + digits.size(), owner).ec != std::errc{} || owner <= 0) continue;
        // Signal 0 only asks whether the process exists. EPERM means it does but belongs to
        // someone else, so only ESRCH marks a mount as stale.
        if (::kill(owner, 0) != 0 && errno == ESRCH) stale.push_back(point);
    }
    for (const auto& point : stale) {
        Unmount(point);
        std::error_code ec;
        fs::remove_all(point, ec);
    }
}

// If no folder can be made, path_ stays empty, description_ says why, and the destructor has
// nothing to do. `bytes` should be above 0, because tmpfs takes size=0 as no limit.
SmallDisk::SmallDisk(std::size_t bytes, Mode mode) : bytes_(bytes) {
    std::string pattern = (fs::temp_directory_path() / (std::string(kPrefix) + std::to_string(::getpid()) + "_XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        description_ = "cannot make a temp folder: " + std::string(std::strerror(errno));
        return;
    }
    path_ = pattern;
    std::string why;
    if (mode == Mode::FileSizeLimit) {
        why = "asked for the file-size limit";
    } else if (::geteuid() != 0) {
        why = "not root, so no tmpfs mount";
    } else {
        RemoveStaleMounts();
        // tmpfs rounds up to whole pages: with 4096-byte pages, 5000 bytes become 8192.
        const std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
        // Root in a container may still lack the right to mount. That ends in the plain folder,
        // with the reason in description_.
        if (::mount("tmpfs", path_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0) {
            mounted_ = true;
            description_ = "tmpfs of " + std::to_string(bytes) + " bytes (whole pages) at " + path_ +
                           ": writes past it fail with ENOSPC in this process";
            return;
        }
        why = "mount of a tmpfs failed: " + std::string(std::strerror(errno));
    }
    description_ = "plain folder " + path_ + " (" + why + "); only RunLimited() limits writes: RLIMIT_FSIZE of " +
                   std::to_string(bytes) + " bytes per file, EFBIG";
}

SmallDisk::~SmallDisk() {
    if (path_.empty()) return;
    // A mount point cannot be removed while something is mounted on it, so the unmount comes
    // first.
    if (mounted_) Unmount(path_);
    std::error_code ec;
    fs::remove_all(path_, ec);
}

// The child runs the body and sends its report through a pipe; the parent reads until the pipe
// ends or time is up, then collects the exit status.
SmallDisk::ChildResult SmallDisk::RunLimited(const std::function<int(std::string& report)>& body,
                                             std::chrono::milliseconds timeout) const {
    ChildResult result;
    int fds[2];
    // Close-on-exec keeps the write end out of programs the body may start. One of them holding it
    // open would delay the end of the report.
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        result.report = "pipe failed: " + std::string(std::strerror(errno));
        return result;
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(fds[0]);
        // On a tmpfs the mount itself is the limit, so the child needs no other.
        if (!mounted_) {
            // Past the limit write(2) then fails with EFBIG instead of killing the process.
            ::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{static_cast<rlim_t>(bytes_), static_cast<rlim_t>(bytes_)};
            ::setrlimit(RLIMIT_FSIZE, &limit);
        }
        std::string report;
        int code = 0;
        // An exception must not leave this block: it would unwind into the child's copy of the
        // caller, and two processes would go on running the tests.
        try {
            code = body(report);
        } catch (const std::exception& ex) {
            report += std::string("\nbody threw: ") + ex.what();
            code = 99;
        } catch (...) {
            report += "\nbody threw";
            code = 99;
        }
        // The file-size limit does not apply to pipes, so the report gets through even when the
        // body has reached it.
        WriteAll(fds[1], report);
        ::_exit(code & 0xff); // no atexit handlers or static destructors of the parent's copy
    }
    ::close(fds[1]);
    if (child < 0) {
        ::close(fds[0]);
        result.report = "fork failed: " + std::string(std::strerror(errno));
        return result;
    }
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    bool timedOut = false;
    // Reads before waiting for the exit: a child whose report is larger than the pipe's buffer
    // blocks in write until someone reads.
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            timedOut = true;
            break;
        }
        pollfd p{fds[0], POLLIN, 0};
        // With 2500 ms left the waits are at most 1000, 1000 and 500 ms. The cap also keeps a long
        // timeout within poll's int.
        const int r = ::poll(&p, 1, static_cast<int>(std::min<long long>(left.count(), 1000)));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) continue;
        char buf[4096];
        const ssize_t n = ::read(fds[0], buf, sizeof buf);
        if (n > 0) {
            result.report.append(buf, static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        break; // end of the child's output
    }
    ::close(fds[0]);
    if (timedOut) {
        ::kill(child, SIGKILL);
        result.report += "\nkilled after " + std::to_string(timeout.count()) + " ms";
    }
    int status = 0;
    // Also needed after SIGKILL, so the child does not stay a zombie.
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {}
    // Only the low eight bits of the body's result arrive: 300 is seen as 44. A child killed by
    // SIGKILL gives 128 + 9 = 137.
    if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
    else if (WIFSIGNALED(status)) result.exitCode = 128 + WTERMSIG(status);
    return result;
}

} // namespace pj::test
