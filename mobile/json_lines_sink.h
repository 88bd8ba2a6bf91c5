// JsonLinesSink: writes each event as one JSON line to a file in the data folder
// ("<name>.jsonl"), rotated to "<name>.1.jsonl" ... "<name>.<keep>.jsonl" when the next line
// would pass the cap, so the files of one sink never hold more than (keep + 1) x cap bytes.
// Rotation renames and deletes only those names. A write that fails (a full disk) is logged
// once, cut back so no half line stays, and the game goes on; the events meanwhile are counted
// as not saved. Deliberately no buffering: a line is on disk when Write returns.
#pragma once

#include <cstdint>
#include <string>

#include "mobile/analytics_backends.h"

namespace pj {

class JsonLinesSink : public AnalyticsSink {
public:
    struct Options {
        std::string name = "analytics_engine"; // file stem in the data folder
        std::size_t maxFileBytes = 256 * 1024;
        int keepRotated = 3;
    };
    explicit JsonLinesSink(Options options);

    void Write(const AnalyticsEvent& event) override;

    // {"seq":1,"stream":"engine","time":1.5,"name":"song_start","params":{"song_id":"a.mp3"}}
    // (params in the order given; null for an engine event without a map).
    static std::string ToJsonLine(const AnalyticsEvent& event);
    std::string FileName(int rotated = 0) const; // 0: the file being written
    const Options& options() const { return options_; }
    std::uint64_t notSaved() const { return notSaved_; }
    bool failing() const { return failing_; }

private:
    void Rotate();

    Options options_;
    std::int64_t size_ = -1; // of the current file; -1 until read
    bool failing_ = false;
    std::uint64_t notSaved_ = 0;
    std::uint64_t notSavedLogged_ = 0;
};

} // namespace pj
