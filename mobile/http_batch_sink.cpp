// HttpBatchSink: queue, batches, retries.
#include "mobile/http_batch_sink.h"

#include <algorithm>
#include <cstdio>
#include <random>

#include "engine/log.h"
#include "engine/web_request.h"
#include "mobile/json_lines_sink.h"

namespace pj {

namespace {
// From the OS, not the game's random source: a fixed game seed must not give fixed sessions.
std::string RandomSession() {
    std::random_device rd;
    char text[24];
    // Two draws of eight hex digits each make a 16-character id, which fits the buffer with its
    // terminator.
    std::snprintf(text, sizeof text, "%08x%08x", static_cast<unsigned>(rd()), static_cast<unsigned>(rd()));
    return text;
}
} // namespace

HttpBatchSink::HttpBatchSink(Options options) : options_(std::move(options)) {
    if (options_.session.empty()) options_.session = RandomSession();
    // With a size of 0, Tick would see any waiting event as a full batch while Start took none of
    // them, so empty batches would go out without end.
    if (options_.batchSize == 0) options_.batchSize = 1;
    retryDelay_ = options_.firstRetrySeconds;
}

HttpBatchSink::~HttpBatchSink() {
    if (request_) request_->Abort();
}

void HttpBatchSink::Write(const AnalyticsEvent& event) {
    std::string line = JsonLinesSink::ToJsonLine(event);
    line.pop_back(); // the line break
    // The flush wait runs from the event's own time, which is on the same unscaled clock as the
    // now passed to Tick.
    if (queue_.empty()) firstQueuedAt_ = event.time;
    queue_.push_back(std::move(line));
    if (queue_.size() > options_.maxQueued && queue_.size() > inFlightCount_) {
        // The collector has been away long: the oldest unsent events give way.
        queue_.erase(queue_.begin() + static_cast<std::ptrdiff_t>(inFlightCount_));
        ++dropped_;
        if (!warnedFull_) {
            warnedFull_ = true;
            Log::Warn("Pondjump HttpBatchSink: " + std::to_string(options_.maxQueued) +
                      " events wait for the collector; the oldest are dropped until it answers");
        }
    }
}

void HttpBatchSink::Start(double now) {
    // A count above 0 means a retry: body_ is then sent again as it stands, even if more events
    // have been queued since.
    if (inFlightCount_ == 0) {
        // A new batch: its number and events stay fixed until the collector takes it.
        inFlightCount_ = std::min(options_.batchSize, queue_.size());
        body_ = "{\"session\":\"" + options_.session + "\",\"batch\":" + std::to_string(batch_) + ",\"events\":[";
        for (std::size_t i = 0; i < inFlightCount_; ++i) body_ += (i ? "," : "") + queue_[i];
        body_ += "]}";
    }
    WebRequest::Options o;
    o.timeoutSeconds = options_.timeoutSeconds;
    o.headers = {{"Content-Type", "application/json"}};
    request_ = WebRequest::Send(WebRequest::Method::Post, options_.url, body_, o);
    (void)now;
}

void HttpBatchSink::Finish(double now) {
    // Moving the request out leaves request_ empty, which lets Tick start the next one.
    std::shared_ptr<WebRequest> req = std::move(request_);
    const long status = req->responseCode;
    const bool ok = !req->isNetworkError && status >= 200 && status < 300;
    // A status below 200 counts as no usable answer and is retried. What remains, such as 302 or
    // 400, is final and costs the batch its events.
    const bool retry = req->isNetworkError || status >= 500 || status == 408 || status == 429 || status < 200;
    if (ok || !retry) {
        if (!ok) {
            dropped_ += inFlightCount_;
            Log::Warn("Pondjump HttpBatchSink: the collector refused batch " + std::to_string(batch_) + " (HTTP " +
                      std::to_string(status) + "); its " + std::to_string(inFlightCount_) + " events are dropped");
        } else {
            ++sentBatches_;
        }
        // Delivered and refused batches leave the same way. The count returns to 0 and the number
        // moves on together, so the next Start builds a new body under a new number.
        queue_.erase(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(inFlightCount_));
        inFlightCount_ = 0;
        ++batch_;
        retryDelay_ = options_.firstRetrySeconds;
        retryAt_ = now;
        warnedFull_ = false;
        // Events queued during the request begin a fresh flush wait now, whatever their own age.
        firstQueuedAt_ = queue_.empty() ? -1 : now;
        return;
    }
    ++failures_;
    // The first failure of this sink is logged, then only those whose pause has reached the
    // maximum, which keeps a long outage from filling the log.
    if (failures_ == 1 || retryDelay_ >= options_.maxRetrySeconds)
        Log::Warn("Pondjump HttpBatchSink: batch " + std::to_string(batch_) + " not delivered (" +
                  (req->isNetworkError ? req->error : "HTTP " + std::to_string(status)) + "); sent again in " +
                  std::to_string(static_cast<int>(retryDelay_)) + " s");
    retryAt_ = now + retryDelay_;
    // By default the pauses run 1, 2, 4, 8, 16, 32 and then 60 s; a finished batch sets them back
    // to 1.
    retryDelay_ = std::min(retryDelay_ * 2, options_.maxRetrySeconds);
}

// At most one request is open at a time. After Finish the checks go on in the same call, so a full
// next batch can leave at once, while a failed one is held by retryAt_.
void HttpBatchSink::Tick(double now) {
    if (request_) {
        if (!request_->IsDone()) return;
        Finish(now);
    }
    if (queue_.empty() || now < retryAt_) return;
    const bool full = queue_.size() >= options_.batchSize;
    const bool due = firstQueuedAt_ >= 0 && now - firstQueuedAt_ >= options_.flushSeconds;
    // A batch awaiting its retry needs neither a full queue nor the flush time. Otherwise, with
    // the defaults, 50 events go at once and fewer go after 2 s.
    if (inFlightCount_ > 0 || full || due) Start(now);
}

} // namespace pj
