// Drives the engine's WebRequest from a test without an Engine: pump until done, keeping every
// progress value seen on the way (what a progress bar would have shown, frame by frame).
#pragma once

#include "engine/web_request.h"

#include <chrono>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace pj::test {

struct PumpTrace {
    bool done = false;
    std::vector<float> progress; // downloadProgress after each pump
    // Distinct values strictly between 0 and 1: the bar visibly part-way.
    std::size_t PartWaySteps() const {
        std::set<float> mid;
        for (float p : progress)
            if (p > 0.0f && p < 1.0f) mid.insert(p);
        return mid.size();
    }
};

// Pumps about once a millisecond until the request is done or `limit` passes.
inline PumpTrace PumpUntilDone(WebRequest& req, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    PumpTrace trace;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!req.IsDone() && std::chrono::steady_clock::now() < deadline) {
        WebRequest::Pump();
        trace.progress.push_back(req.downloadProgress);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    WebRequest::Pump(); // callbacks of requests finished in the last pump
    trace.done = req.IsDone();
    return trace;
}

// Aborts a request still in flight when a test ends early (a failed assertion), so the next
// test does not inherit it.
struct AbortAtExit {
    std::shared_ptr<WebRequest> req;
    ~AbortAtExit() {
        if (req && !req->IsDone()) req->Abort();
    }
};

inline std::string AsString(const std::vector<std::uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

} // namespace pj::test
