// StoreReachability: the desktop's answer to "is there a network?" — whether the song store
// can be reached. A file:// store always can. For http(s) a worker thread opens a TCP
// connection to the store's host and port (2 s at most) and the answer is cached for
// `refreshSeconds`; Available() only reads the cache and asks for a fresh check when it is
// old, so a frame never waits on the network. Until the first check answers it says false.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace pj::desktop {

class StoreReachability {
public:
    explicit StoreReachability(std::string storeAddress, double refreshSeconds = 30);
    ~StoreReachability();
    StoreReachability(const StoreReachability&) = delete;
    StoreReachability& operator=(const StoreReachability&) = delete;

    bool Available();
    // Blocks until the first check has answered (tests and tools); the answer.
    bool WaitForFirstAnswer(double seconds);
    int checksMade() const { return checks_.load(); }

    // "http://host:port/..." -> host and port (80 / 443 by default); false for other addresses.
    static bool HostAndPort(const std::string& address, std::string& host, std::string& port);
    // One TCP connect with a timeout.
    static bool CanConnect(const std::string& host, const std::string& port, int timeoutMs);

private:
    void Worker();
    const std::string address_;
    const double refreshSeconds_;
    bool alwaysThere_ = false;
    std::string host_, port_;
    std::atomic<bool> available_{false};
    std::atomic<bool> answered_{false};
    std::atomic<int> checks_{0};
    std::mutex mutex_;
    std::condition_variable wake_;
    bool wanted_ = true;
    bool stop_ = false;
    std::chrono::steady_clock::time_point lastCheck_{};
    std::thread thread_;
};

} // namespace pj::desktop
