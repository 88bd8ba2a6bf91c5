// BeatAnalysis: one file's beat analysis on a worker thread, polled from the main loop each
// frame (IsDone, Progress, Result), so an import screen keeps drawing while a long file is
// read; a game routine waits on it with Wait::Until([&] { return job.IsDone(); }). Cancel
// stops the worker within one PCM block; the destructor cancels and joins, so dropping the
// job never blocks for long and never leaves a thread behind.
#pragma once

#include "beat/beat_tracker.h"

#include <memory>
#include <string>
#include <thread>

namespace pj::beat {

class BeatAnalysis {
public:
    BeatAnalysis(std::string path, BeatOptions options = {});
    ~BeatAnalysis();
    BeatAnalysis(const BeatAnalysis&) = delete;
    BeatAnalysis& operator=(const BeatAnalysis&) = delete;

    bool IsDone() const;
    float Progress() const;
    void Cancel();
    // The verdict once IsDone(); before that a result with status Failed and reason "running".
    BeatResult Result() const;

private:
    struct Shared;
    std::shared_ptr<Shared> shared_;
    std::thread worker_;
};

} // namespace pj::beat
