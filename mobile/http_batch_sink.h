// HttpBatchSink: posts events to an analytics collector in batches of JSON,
//   {"session":"<id>","batch":7,"events":[{"seq":..,"stream":..,"time":..,"name":..,"params":..}]}
// A batch stays queued until the collector answers 2xx. After a failure (no connection, a
// timeout, a 5xx, 408 or 429) the very same batch (same number, same events) is sent again
// after a growing pause, so delivery is at least once and the collector drops repeats by
// (session, stream, seq); see docs/analytics.md. A 4xx that no retry can mend drops that batch,
// logged. The queue is bounded: past maxQueued the oldest unsent events go, logged.
// Deliberately main thread only, on the engine's web requests.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>

#include "mobile/analytics_backends.h"

namespace pj {

class WebRequest;

class HttpBatchSink : public AnalyticsSink {
public:
    struct Options {
        std::string url; // POST address of the collector
        std::size_t batchSize = 50; // events per request at most
        double flushSeconds = 2; // a smaller batch goes after this long
        double timeoutSeconds = 10; // the whole request
        double firstRetrySeconds = 1; // doubled after each failure ...
        double maxRetrySeconds = 60; // ... up to this
        std::size_t maxQueued = 5000;
        std::string session; // empty: a random id for this run
    };
    explicit HttpBatchSink(Options options);
    ~HttpBatchSink() override;

    void Write(const AnalyticsEvent& event) override;
    void Tick(double now) override;

    const std::string& session() const { return options_.session; }
    std::size_t queued() const { return queue_.size(); }
    std::uint64_t sentBatches() const { return sentBatches_; }
    std::uint64_t failures() const { return failures_; }
    std::uint64_t dropped() const { return dropped_; }
    bool inFlight() const { return request_ != nullptr; }

private:
    void Start(double now);
    void Finish(double now);

    Options options_;
    std::deque<std::string> queue_; // events as JSON objects, oldest first
    std::shared_ptr<WebRequest> request_;
    std::size_t inFlightCount_ = 0; // the first events of queue_ in the batch being sent
    std::string body_; // that batch, kept to send again unchanged
    std::uint64_t batch_ = 1;
    double firstQueuedAt_ = -1;
    double retryAt_ = 0;
    double retryDelay_ = 0;
    std::uint64_t sentBatches_ = 0;
    std::uint64_t failures_ = 0;
    std::uint64_t dropped_ = 0;
    bool warnedFull_ = false;
};

} // namespace pj
