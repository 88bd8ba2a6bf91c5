// Loopback helpers: plain POSIX sockets, so they work before and without any HTTP library.
#include "tests/support/loopback.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <thread>

namespace pj::test {

namespace {

sockaddr_in Loopback(int port) {
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<std::uint16_t>(port));
    return addr;
}

// One HEAD request with a bounded wait for the first bytes of the answer.
bool ProbeOnce(int port, int waitMs) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    sockaddr_in addr = Loopback(port);
    bool ok = false;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
        static const char kProbe[] = "HEAD / HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n";
        // The terminating NUL is left out of the count, and MSG_NOSIGNAL turns a closed peer into
        // an error instead of SIGPIPE.
        if (::send(fd, kProbe, sizeof kProbe - 1, MSG_NOSIGNAL) == static_cast<ssize_t>(sizeof kProbe - 1)) {
            pollfd p{fd, POLLIN, 0};
            char buf[5] = {};
            if (::poll(&p, 1, waitMs) == 1 && ::recv(fd, buf, sizeof buf, MSG_WAITALL) == 5)
                ok = std::memcmp(buf, "HTTP/", 5) == 0;
        }
    }
    ::close(fd);
    return ok;
}

} // namespace

int FreeLoopbackPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return 0;
    // Port 0 makes the kernel choose, and getsockname reads the choice back. The socket is closed
    // before returning, so the number is not reserved for the caller.
    sockaddr_in addr = Loopback(0);
    socklen_t len = sizeof addr;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
        port = ntohs(addr.sin_port);
    ::close(fd);
    return port;
}

bool AnswersHttp(int port, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if (ProbeOnce(port, 500)) return true;
        // Tested after a probe, so even a zero timeout gets one attempt.
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

std::string LoopbackUrl(int port, const std::string& path) { return "http://127.0.0.1:" + std::to_string(port) + path; }

} // namespace pj::test
