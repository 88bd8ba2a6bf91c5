// StoreReachability: a cached, off-thread TCP reachability check of the store host.
#include "platform/desktop/store_reachability.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace pj::desktop {

// Keeps a cached yes or no on whether the store's host accepts a TCP connection. The constructor
// splits the address with HostAndPort and starts Worker, which sleeps until a check is wanted,
// runs CanConnect and publishes the result. Available reads that result and raises wanted_ when it
// has aged. The mutex guards wanted_, stop_ and lastCheck_; the answer itself is atomic, so it can
// be read without the lock.
bool StoreReachability::HostAndPort(const std::string& address, std::string& host, std::string& port) {
    std::string rest;
    if (address.rfind("http://", 0) == 0) {
        rest = address.substr(7);
        port = "80";
    } else if (address.rfind("https://", 0) == 0) {
        rest = address.substr(8);
        port = "443";
    } else {
        return false;
    }
    // Cut the path off before looking for '@' or ':', so that those characters inside a path or
    // query are not taken for user info or a port.
    rest = rest.substr(0, rest.find_first_of("/?#"));
    if (const auto at = rest.rfind('@'); at != std::string::npos) rest = rest.substr(at + 1);
    if (!rest.empty() && rest[0] == '[') { // [::1]:8080
        const auto close = rest.find(']');
        if (close == std::string::npos) return false;
        host = rest.substr(1, close - 1);
        if (close + 1 < rest.size() && rest[close + 1] == ':') port = rest.substr(close + 2);
    } else if (const auto colon = rest.rfind(':'); colon != std::string::npos) {
        host = rest.substr(0, colon);
        port = rest.substr(colon + 1);
    } else {
        host = rest;
    }
    return !host.empty() && !port.empty();
}

// Tries each resolved address in turn until one connects; timeoutMs applies to each address
// separately, after the name lookup.
bool StoreReachability::CanConnect(const std::string& host, const std::string& port, int timeoutMs) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), port.c_str(), &hints, &found) != 0 || !found) return false;
    bool ok = false;
    for (addrinfo* a = found; a && !ok; a = a->ai_next) {
        const int fd = socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, a->ai_protocol);
        if (fd < 0) continue;
        if (connect(fd, a->ai_addr, a->ai_addrlen) == 0) {
            ok = true;
        } else if (errno == EINPROGRESS) {
            pollfd p{fd, POLLOUT, 0};
            if (poll(&p, 1, timeoutMs) == 1) {
                int err = 0;
                socklen_t len = sizeof err;
                // A refused connection also wakes poll, so SO_ERROR tells whether the connect
                // really succeeded.
                ok = getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) == 0 && err == 0;
            }
        }
        close(fd);
    }
    freeaddrinfo(found);
    return ok;
}

StoreReachability::StoreReachability(std::string storeAddress, double refreshSeconds)
    : address_(std::move(storeAddress)), refreshSeconds_(refreshSeconds) {
    if (!HostAndPort(address_, host_, port_)) {
        // A store in files (the default) is always there; an address we cannot read never is.
        alwaysThere_ = address_.rfind("file://", 0) == 0 || address_.empty();
        available_ = alwaysThere_;
        answered_ = true;
        return;
    }
    // Started last: the worker reads host_ and port_ without the lock, so they must be final by
    // now. wanted_ begins true, so the first check runs at once.
    thread_ = std::thread([this] { Worker(); });
}

StoreReachability::~StoreReachability() {
    {
        std::lock_guard lock(mutex_);
        // Set under the mutex so the worker cannot miss it between testing its condition and going
        // to sleep.
        stop_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
}

bool StoreReachability::Available() {
    if (thread_.joinable()) {
        std::lock_guard lock(mutex_);
        // wanted_ stays true until a check finishes, so calls made meanwhile do not queue another.
        // With 30 s, a check that ended at 100 s is repeated by a call at 131 s, not at 125 s.
        if (!wanted_ && std::chrono::steady_clock::now() - lastCheck_ > std::chrono::duration<double>(refreshSeconds_)) {
            wanted_ = true;
            wake_.notify_all();
        }
    }
    return available_.load();
}

// Polls every 5 ms; if time runs out first, it returns the cached value, which is still false.
bool StoreReachability::WaitForFirstAnswer(double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!answered_.load() && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return available_.load();
}

void StoreReachability::Worker() {
    std::unique_lock lock(mutex_);
    while (!stop_) {
        wake_.wait(lock, [this] { return stop_ || wanted_; });
        if (stop_) break;
        // The lock is released while connecting, so Available does not wait for the network.
        lock.unlock();
        const bool ok = CanConnect(host_, port_, 2000);
        lock.lock();
        // Stored before answered_, so whoever sees answered_ set also sees this result.
        available_ = ok;
        answered_ = true;
        ++checks_;
        lastCheck_ = std::chrono::steady_clock::now();
        wanted_ = false;
    }
}

} // namespace pj::desktop
