// NginxServer: fork + exec of nginx with a config written into its work folder. Between fork
// and exec the child only makes async-signal-safe calls (the test process has threads).
#include "tests/support/nginx_server.h"

#include "tests/support/loopback.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace pj::test {

namespace {

// nginx config strings in double quotes: backslash and quote escaped.
std::string Quoted(const std::string& s) {
    // Example: a"b\c becomes "a\"b\\c", so a folder name with either character stays one nginx
    // argument.
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

// A file that is missing or cannot be opened gives an empty string, so callers can build messages
// from logs nginx never got to write.
std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Steps back one line break per count, then returns what follows the break it stopped at. For
// "a\nb\nc" and a count of 2, pos goes 5, 3, 1 and the result is "b\nc". A break at the very end
// of the text uses up one count. Text with fewer breaks comes back whole.
std::string LastLines(const std::string& text, int count) {
    std::size_t pos = text.size();
    while (count-- > 0 && pos > 0) {
        pos = text.rfind('\n', pos - 1);
        if (pos == std::string::npos) return text;
    }
    return text.substr(pos + (pos < text.size() && text[pos] == '\n' ? 1 : 0));
}

void CloseFdsFrom(int first) {
#ifdef SYS_close_range
    // One call closes the whole range. A kernel without it returns an error and the loop below
    // does the work, up to descriptor 4095.
    if (::syscall(SYS_close_range, first, ~0U, 0) == 0) return;
#endif
    for (int fd = first; fd < 4096; ++fd) ::close(fd);
}

// Waits up to `grace` for the child to end; true once reaped.
bool Reap(pid_t pid, std::chrono::milliseconds grace) {
    const auto deadline = std::chrono::steady_clock::now() + grace;
    for (;;) {
        int status = 0;
        const pid_t r = ::waitpid(pid, &status, WNOHANG);
        // ECHILD means the child was already waited for elsewhere, so nothing is left to reap. A
        // result of 0 means it still runs.
        if (r == pid || (r < 0 && errno == ECHILD)) return true;
        // Tested after waitpid, so even a zero grace looks at the child once.
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

} // namespace

std::string NginxServer::Binary() {
    // The fixed path comes first because a normal user's PATH often leaves out /usr/sbin.
    std::vector<std::string> candidates = {"/usr/sbin/nginx"};
    if (const char* path = std::getenv("PATH")) {
        std::string_view rest = path;
        while (!rest.empty()) {
            const std::size_t colon = rest.find(':');
            // Without a colon, substr(0, npos) takes all that is left, so the last PATH entry
            // needs no special case. Empty entries are skipped.
            const std::string_view dir = rest.substr(0, colon);
            if (!dir.empty()) candidates.push_back(std::string(dir) + "/nginx");
            rest = colon == std::string_view::npos ? std::string_view{} : rest.substr(colon + 1);
        }
    }
    for (const auto& c : candidates)
        if (::access(c.c_str(), X_OK) == 0) return c;
    return {};
}

NginxServer::NginxServer(NginxOptions options) : options_(std::move(options)) {}

NginxServer::~NginxServer() { Stop(); }

// Reads workDir_, so Start() must have set it first. The root is made absolute because nginx would
// resolve a relative one against its -p prefix, which is the work folder.
std::string NginxServer::Config(int port) const {
    const fs::path dir = workDir_;
    std::ostringstream c;
    // One process: no worker that could outlive the pid we stop, and no user switch when
    // started as root (it reads the store as the test's own user).
    c << "master_process off;\n"
      << "worker_processes 1;\n"
      << "error_log " << Quoted((dir / "error.log").string()) << " info;\n"
      << "events { worker_connections 64; }\n"
      << "http {\n"
      << "  access_log off;\n"
      // Debian's compiled-in temp folders are under /var/lib/nginx, not writable by a normal user.
      << "  client_body_temp_path " << Quoted((dir / "tmp_body").string()) << ";\n"
      << "  proxy_temp_path " << Quoted((dir / "tmp_proxy").string()) << ";\n"
      << "  fastcgi_temp_path " << Quoted((dir / "tmp_fastcgi").string()) << ";\n"
      << "  uwsgi_temp_path " << Quoted((dir / "tmp_uwsgi").string()) << ";\n"
      << "  scgi_temp_path " << Quoted((dir / "tmp_scgi").string()) << ";\n"
      << "  types { audio/mpeg mp3; application/json json; text/csv csv; text/plain txt; }\n"
      << "  default_type application/octet-stream;\n"
      << "  server {\n"
      << "    listen 127.0.0.1:" << port << ";\n"
      << "    root " << Quoted(fs::absolute(options_.root).string()) << ";\n";
    if (!options_.limitRate.empty()) c << "    limit_rate " << options_.limitRate << ";\n";
    // Both options go in as they are, without quoting: extraConfig has to be complete directives
    // with their own semicolons or braces.
    if (!options_.extraConfig.empty()) c << "    " << options_.extraConfig << "\n";
    c << "  }\n}\n";
    return c.str();
}

// Holds mutex_ through the whole start, so Stop(), port() and the other locking calls from other
// threads wait until it has succeeded or given up. It settles the work folder once, then lets
// StartOnce() try ports.
bool NginxServer::Start() {
    std::lock_guard lock(mutex_);
    if (pid_ > 0) return true;
    error_.clear();
    const std::string binary = Binary();
    if (binary.empty()) {
        error_ = "nginx is not installed (scripts/install-deps.sh installs it)";
        return false;
    }
    std::error_code ec;
    // The error_code overload does not throw: a path that cannot be examined counts as not a
    // folder.
    if (options_.root.empty() || !fs::is_directory(options_.root, ec)) {
        error_ = "nginx root is not a folder: '" + options_.root + "'";
        return false;
    }
    if (options_.workDir.empty()) {
        std::string pattern = (fs::temp_directory_path() / ("pj_nginx_" + std::to_string(::getpid()) + "_XXXXXX")).string();
        // mkdtemp replaces the XXXXXX inside the string's own buffer, so afterwards pattern holds
        // the real folder name.
        if (::mkdtemp(pattern.data()) == nullptr) {
            error_ = "cannot make a temp folder for nginx: " + std::string(std::strerror(errno));
            return false;
        }
        workDir_ = pattern;
        // StopLocked() deletes the folder only when this is set. A folder given by the caller must
        // keep it false.
        ownsWorkDir_ = true;
    } else {
        workDir_ = fs::absolute(options_.workDir).string();
        ownsWorkDir_ = false;
        // The error is not looked at here: if the folder could not be made, StartOnce() fails to
        // write nginx.conf and reports that.
        fs::create_directories(workDir_, ec);
    }
    for (int attempt = 0; attempt < 5; ++attempt) {
        bool portTaken = false;
        // Each attempt asks for a fresh port, since the last one may have been taken between its
        // release and nginx's bind.
        if (StartOnce(FreeLoopbackPort(), portTaken)) return true;
        if (!portTaken) break; // another process won the free port: try another one
    }
    // After a timeout nginx is still running with pid_ set, so it has to be ended here. This also
    // removes a temp work folder, which is why error_ already carries the last log lines.
    StopLocked();
    return false;
}

// One attempt on one port, with mutex_ held by Start(). It sets portTaken only when nginx ended
// because of the bind; other failures leave it false, and that ends the retries.
bool NginxServer::StartOnce(int port, bool& portTaken) {
    const fs::path dir = workDir_;
    std::error_code ec;
    // nginx appends to its error log. A line left from the attempt before would make this one look
    // like a taken port too.
    fs::remove(dir / "error.log", ec);
    {
        // The inner scope closes the stream, which flushes the config to disk before nginx reads
        // it.
        std::ofstream conf(dir / "nginx.conf", std::ios::trunc);
        conf << Config(port);
        if (!conf) {
            error_ = "cannot write " + (dir / "nginx.conf").string();
            return false;
        }
    }
    // Everything the child needs is made before fork.
    const std::string prefix = dir.string() + "/";
    const std::string conf = (dir / "nginx.conf").string();
    const std::string errorLog = (dir / "error.log").string();
    // With "daemon off" nginx stays the forked child itself. Otherwise it would move to a
    // background process, and the pid kept here would be that of a parent that has already ended.
    const std::string globals = "daemon off; pid " + Quoted((dir / "nginx.pid").string()) + ";";
    const std::string binary = Binary();
    // These pointers refer to the strings above, which must stay alive and unchanged until exec.
    // The list ends with the null that execv needs. -e names the log nginx uses before it has read
    // the config.
    std::vector<const char*> argv = {binary.c_str(),   "-p", prefix.c_str(),  "-c",   conf.c_str(), "-e",
                                     errorLog.c_str(), "-g", globals.c_str(), nullptr};
    // Close-on-exec keeps these two out of programs that other threads start meanwhile. The dup2
    // copies on 0, 1 and 2 do not inherit the flag, so nginx keeps those.
    const int out = ::open((dir / "stderr.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const int devNull = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (out < 0 || devNull < 0) {
        if (out >= 0) ::close(out);
        if (devNull >= 0) ::close(devNull);
        error_ = "cannot open nginx's output files in " + dir.string();
        return false;
    }
    // Taken before fork so the child has something to compare getppid() with.
    const pid_t parent = ::getpid();
    const pid_t child = ::fork();
    if (child == 0) {
        // Dies with the thread that started it, so a crashed test leaves no server behind.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        // If the parent died before prctl took effect, no death signal will come. The child then
        // has a new parent, and this is how it notices.
        if (::getppid() != parent) ::_exit(127);
        // The signal mask survives fork and exec. A SIGTERM blocked in the calling thread would
        // stay blocked at nginx's start, so the mask is emptied.
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        ::dup2(devNull, 0);
        ::dup2(out, 1);
        ::dup2(out, 2);
        // Inherited sockets (a test server's listener) must not stay open in nginx.
        CloseFdsFrom(3);
        ::execv(argv[0], const_cast<char* const*>(argv.data()));
        ::_exit(127);
    }
    ::close(out);
    ::close(devNull);
    if (child < 0) {
        error_ = "cannot start nginx: " + std::string(std::strerror(errno));
        return false;
    }
    // Recorded before the wait, so that StopLocked() can end the child if it never answers.
    pid_ = child;
    port_ = port;
    const auto deadline = std::chrono::steady_clock::now() + options_.startTimeout;
    while (std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        // Looked at before the probe: once nginx has ended, an answer on this port would come from
        // some other process.
        if (::waitpid(child, &status, WNOHANG) == child) {
            // The child is reaped and the system may reuse its number, so StopLocked() must not
            // signal it.
            pid_ = -1;
            const std::string log = ReadFile(dir / "error.log") + ReadFile(dir / "stderr.log");
            // Both logs are searched because nginx can report a failed bind in either.
            portTaken = log.find("Address already in use") != std::string::npos;
            error_ = "nginx ended at start (" +
                     (WIFEXITED(status) ? "exit " + std::to_string(WEXITSTATUS(status))
                                        : "signal " + std::to_string(WTERMSIG(status))) +
                     "): " + LastLines(log, 3);
            return false;
        }
        // A zero timeout leaves the waiting to this loop, which looks for an ended child between
        // probes.
        if (AnswersHttp(port, std::chrono::milliseconds(0))) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    error_ = "nginx did not answer on port " + std::to_string(port) + " within " + std::to_string(options_.startTimeout.count()) +
             " ms: " + LastLines(ReadFile(dir / "error.log"), 3);
    return false;
}

void NginxServer::Stop() {
    std::lock_guard lock(mutex_);
    StopLocked();
}

// Expects mutex_ to be held. It is apart from Stop() because Start() calls it while holding the
// lock, and std::mutex cannot be locked twice by one thread.
void NginxServer::StopLocked() {
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        // nginx gets three seconds to end on SIGTERM. SIGKILL cannot be caught or ignored, and the
        // second wait collects the child so no zombie stays.
        if (!Reap(pid_, std::chrono::seconds(3))) {
            ::kill(pid_, SIGKILL);
            Reap(pid_, std::chrono::seconds(3));
        }
        pid_ = -1;
    }
    // Comes after the process has been dealt with, since nginx writes its logs in this folder.
    // Clearing the flag makes a second call do nothing.
    if (ownsWorkDir_ && !workDir_.empty()) {
        std::error_code ec;
        fs::remove_all(workDir_, ec);
        ownsWorkDir_ = false;
    }
}

bool NginxServer::running() const {
    std::lock_guard lock(mutex_);
    return pid_ > 0;
}

// 0 before the first attempt. Stop() does not reset it, so afterwards it still gives the last port
// tried.
int NginxServer::port() const {
    std::lock_guard lock(mutex_);
    return port_;
}

pid_t NginxServer::pid() const {
    std::lock_guard lock(mutex_);
    return pid_;
}

// port() takes the lock itself, so this must not be called with mutex_ held.
std::string NginxServer::Url(const std::string& path) const { return LoopbackUrl(port(), path); }

std::string NginxServer::ErrorLog() const {
    std::lock_guard lock(mutex_);
    return ReadFile(fs::path(workDir_) / "error.log");
}

} // namespace pj::test
