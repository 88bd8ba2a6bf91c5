// AnalyticsBackends: the two analytics services events are sent to, the engine's own (named
// events with an optional parameter map) and the cloud one (named events with string
// parameters). Each stream numbers its events and hands them to the sinks attached to it (files,
// an HTTP collector, the in-memory record tests read). Main thread only. Deliberately no
// formatting or queueing of its own: AnalyticHelper decides what is sent and when.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "model/analytic_types.h"

namespace pj {

enum class AnalyticsStream { Engine = 0, Cloud = 1 };
const char* StreamName(AnalyticsStream s); // "engine", "cloud"

// One event as every sink receives it.
struct AnalyticsEvent {
    AnalyticsStream stream = AnalyticsStream::Engine;
    std::uint64_t seq = 0; // 1, 2, ... per stream within this run of the game
    std::string name;
    EventParams params;
    bool hasParams = false; // engine events may come without a parameter map
    double time = 0; // unscaled engine seconds when it was sent
};

class AnalyticsSink {
public:
    virtual ~AnalyticsSink() = default;
    // Must not block: a sink that does slow work queues it for Tick.
    virtual void Write(const AnalyticsEvent& event) = 0;
    // Once per frame with unscaled engine seconds (retries, batching, flushing).
    virtual void Tick(double now) { (void)now; }
    // The app goes to the background or quits: write out what is buffered.
    virtual void Flush() {}
};

class AnalyticsBackends {
public:
    static AnalyticsBackends& instance();

    void SendEngineEvent(const std::string& name, const EventParams* params);
    void SendCloudEvent(const std::string& name, const EventParams& params);

    void AddSink(AnalyticsStream stream, std::shared_ptr<AnalyticsSink> sink);
    void RemoveSinks();
    void Tick(double now);
    void Flush();

    // The last events of each stream, oldest first (bounded), for tests and the debug view.
    const std::deque<AnalyticsEvent>& Recent(AnalyticsStream stream) const { return streams_[Index(stream)].recent; }
    std::uint64_t Count(AnalyticsStream stream) const { return streams_[Index(stream)].seq; }

    // Forgets the record and the numbering; the sinks stay.
    void ClearRecord();

private:
    static constexpr std::size_t kKeep = 512;
    struct Stream {
        std::uint64_t seq = 0;
        std::deque<AnalyticsEvent> recent;
        std::vector<std::shared_ptr<AnalyticsSink>> sinks;
    };
    static std::size_t Index(AnalyticsStream s) { return static_cast<std::size_t>(s); }
    void Send(AnalyticsStream stream, const std::string& name, const EventParams* params);
    Stream streams_[2];
    std::vector<std::shared_ptr<AnalyticsSink>> all_; // every sink once
};

} // namespace pj
