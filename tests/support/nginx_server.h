// NginxServer: Debian's nginx on 127.0.0.1 with a free port and a throwaway config, serving one
// folder as a static store (GET, HEAD and byte ranges as nginx does them), optionally throttled
// with limit_rate so a download is seen part-way. One process (master_process off), started
// from the calling thread with a parent-death signal: stopping it by its pid, the destructor,
// or the test process dying in any way leaves no nginx behind.
// Deliberately no TLS, proxying or reloads: the game's store is static files.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <mutex>
#include <string>

namespace pj::test {

struct NginxOptions {
    std::string root; // folder served at "/"; must exist
    std::string limitRate; // nginx limit_rate per connection, e.g. "200k"; empty: full speed
    std::string extraConfig; // more directives inside server { }, e.g. "location /x { return 500; }"
    // Folder for the config, logs and pid file. Empty: a fresh temp folder, removed at Stop().
    // A given folder is created if missing and left in place (the caller owns it).
    std::string workDir;
    std::chrono::milliseconds startTimeout{5000};
};

class NginxServer {
public:
    // Path of the nginx program, empty when it is not installed.
    static std::string Binary();

    explicit NginxServer(NginxOptions options);
    ~NginxServer();
    NginxServer(const NginxServer&) = delete;
    NginxServer& operator=(const NginxServer&) = delete;

    // Starts nginx and waits until it answers HTTP; false with error() when it cannot.
    // The nginx process gets SIGKILL when the thread that called Start() ends, so call it
    // from a thread that outlives the server (a test body or fixture does).
    bool Start();
    // Ends nginx by its pid (TERM, then KILL after a grace period) and waits for it. Safe to
    // call twice and from any thread.
    void Stop();

    bool running() const;
    int port() const;
    pid_t pid() const;
    const std::string& workDir() const { return workDir_; }
    const std::string& error() const { return error_; }
    std::string Url(const std::string& path) const; // path starts with "/"
    std::string ErrorLog() const; // nginx's own log, for failure messages

private:
    bool StartOnce(int port, bool& portTaken);
    void StopLocked();
    std::string Config(int port) const;

    mutable std::mutex mutex_;
    NginxOptions options_;
    std::string workDir_;
    bool ownsWorkDir_ = false;
    std::string error_;
    pid_t pid_ = -1;
    int port_ = 0;
};

} // namespace pj::test

// In a test body: skips it with a clear message when nginx is missing (install-deps adds it).
#define PJ_SKIP_WITHOUT_NGINX()                                                                                                  \
    do {                                                                                                                         \
        if (::pj::test::NginxServer::Binary().empty())                                                                           \
            GTEST_SKIP() << "nginx is not installed (scripts/install-deps.sh installs it)";                                      \
    } while (false)
