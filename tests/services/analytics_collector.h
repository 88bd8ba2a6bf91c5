// AnalyticsCollector: a cpp-httplib server on 127.0.0.1 that takes analytics batches as the
// HTTP sink posts them and keeps each event once, by (session, stream, seq), as a real
// collector would. Each request can be answered in a scripted way: store and answer 200, answer
// 500 without storing, or store and then hang past the client's timeout (so the client sends
// the same batch again). Deliberately POST /batch only.
#pragma once

#include <deque>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

namespace httplib {
class Server;
}

namespace pj::test {

class AnalyticsCollector {
public:
    enum class Answer { Store, Fail500, StoreThenHang };
    struct Event {
        std::string session, stream, name;
        unsigned long long seq = 0;
    };

    AnalyticsCollector();
    ~AnalyticsCollector();
    // Listens on `port` (0: a free one); true once it accepts.
    bool Start(int port = 0);
    void Stop();
    int port() const { return port_; }
    std::string Url() const;

    // Answers for the next requests, in order; afterwards every request is stored.
    void Script(std::vector<Answer> answers);
    double hangSeconds = 1.5;

    std::vector<Event> Stored() const;
    int Requests() const;
    int Repeats() const; // events that arrived again and were dropped

private:
    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    int port_ = 0;
    mutable std::mutex mutex_;
    std::deque<Answer> script_;
    std::vector<Event> stored_;
    std::set<std::tuple<std::string, std::string, unsigned long long>> seen_;
    int requests_ = 0;
    int repeats_ = 0;
};

} // namespace pj::test
