// The worker owns nothing but the shared state; the result is published with a release store
// of `done`, so the main thread reads it without a lock once it sees done.
#include "beat/beat_analysis.h"

#include <atomic>

namespace pj::beat {

struct BeatAnalysis::Shared {
    BeatControl control;
    BeatResult result;
    std::atomic<bool> done{false};
};

BeatAnalysis::BeatAnalysis(std::string path, BeatOptions options) : shared_(std::make_shared<Shared>()) {
    worker_ = std::thread([s = shared_, path = std::move(path), options] {
        BeatResult r;
        try {
            r = AnalyseBeatFile(path, options, &s->control);
        } catch (const std::exception& e) {
            r = BeatResult{};
            r.reason = std::string("analysis failed: ") + e.what();
        }
        s->result = std::move(r);
        s->done.store(true, std::memory_order_release);
    });
}

BeatAnalysis::~BeatAnalysis() {
    Cancel();
    if (worker_.joinable()) worker_.join();
}

bool BeatAnalysis::IsDone() const { return shared_->done.load(std::memory_order_acquire); }

float BeatAnalysis::Progress() const { return shared_->control.progress.load(std::memory_order_relaxed); }

void BeatAnalysis::Cancel() { shared_->control.cancel.store(true, std::memory_order_relaxed); }

BeatResult BeatAnalysis::Result() const {
    if (!IsDone()) {
        BeatResult r;
        r.reason = "running";
        return r;
    }
    return shared_->result;
}

} // namespace pj::beat
