// AnalyticsCollector: the loopback analytics collector of the sink tests.
#include "tests/services/analytics_collector.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <chrono>

#include "tests/support/loopback.h"

namespace pj::test {

// Requests are handled on the server's threads while a test reads results from its own, so one
// mutex guards the script, the stored events and the counts. Start binds the port, launches the
// listening thread and waits for it to run; the handler then takes one scripted answer per request
// and refuses the batch or stores its new events. Stored events and counts survive a Stop and a
// later Start.
AnalyticsCollector::AnalyticsCollector() = default;
AnalyticsCollector::~AnalyticsCollector() { Stop(); }

std::string AnalyticsCollector::Url() const { return LoopbackUrl(port_, "/batch"); }

void AnalyticsCollector::Script(std::vector<Answer> answers) {
    std::lock_guard lock(mutex_);
    script_.assign(answers.begin(), answers.end());
}

std::vector<AnalyticsCollector::Event> AnalyticsCollector::Stored() const {
    std::lock_guard lock(mutex_);
    return stored_;
}

int AnalyticsCollector::Requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

int AnalyticsCollector::Repeats() const {
    std::lock_guard lock(mutex_);
    return repeats_;
}

bool AnalyticsCollector::Start(int port) {
    Stop();
    server_ = std::make_unique<httplib::Server>();
    server_->Post("/batch", [this](const httplib::Request& req, httplib::Response& res) {
        Answer answer = Answer::Store;
        {
            std::lock_guard lock(mutex_);
            ++requests_;
            if (!script_.empty()) {
                answer = script_.front();
                script_.pop_front();
            }
        }
        if (answer == Answer::Fail500) {
            res.status = 500;
            res.set_content("try later", "text/plain");
            return;
        }
        // With exceptions off, a malformed body becomes a discarded value and is answered with
        // 400.
        nlohmann::json j = nlohmann::json::parse(req.body, nullptr, false);
        if (j.is_discarded() || !j.contains("events") || !j["events"].is_array()) {
            res.status = 400;
            return;
        }
        {
            std::lock_guard lock(mutex_);
            const std::string session = j.value("session", "");
            for (const auto& e : j["events"]) {
                Event ev{session, e.value("stream", ""), e.value("name", ""), e.value("seq", 0ull)};
                // insert gives false for a triple already seen, so a batch of 5 sent twice stores
                // 5 events and adds 5 to repeats_.
                if (!seen_.insert({ev.session, ev.stream, ev.seq}).second) {
                    ++repeats_;
                    continue;
                }
                stored_.push_back(ev);
            }
        }
        // The lock is released by now, so a test can read the results during the hang.
        if (answer == Answer::StoreThenHang)
            std::this_thread::sleep_for(std::chrono::milliseconds(static_cast<int>(hangSeconds * 1000)));
        res.status = 200;
        res.set_content("{}", "application/json");
    });
    if (port == 0) port = FreeLoopbackPort();
    port_ = port;
    httplib::Server* s = server_.get();
    if (!s->bind_to_port("127.0.0.1", port_)) return false;
    thread_ = std::thread([s] { s->listen_after_bind(); });
    for (int i = 0; i < 200 && !s->is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return s->is_running();
}

void AnalyticsCollector::Stop() {
    // stop makes the listening call return; without it the join would wait forever. The server is
    // freed last because the thread uses it through a raw pointer.
    if (server_) server_->stop();
    if (thread_.joinable()) thread_.join();
    server_.reset();
}

} // namespace pj::test
