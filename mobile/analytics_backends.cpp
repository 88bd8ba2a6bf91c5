// AnalyticsBackends: numbering, the bounded record and the fan-out to sinks.
#include "mobile/analytics_backends.h"

#include <algorithm>

#include "engine/time.h"

namespace pj {

const char* StreamName(AnalyticsStream s) { return s == AnalyticsStream::Cloud ? "cloud" : "engine"; }

AnalyticsBackends& AnalyticsBackends::instance() {
    static AnalyticsBackends backends;
    return backends;
}

void AnalyticsBackends::SendEngineEvent(const std::string& name, const EventParams* params) {
    Send(AnalyticsStream::Engine, name, params);
}

void AnalyticsBackends::SendCloudEvent(const std::string& name, const EventParams& params) {
    Send(AnalyticsStream::Cloud, name, &params);
}

void AnalyticsBackends::Send(AnalyticsStream stream, const std::string& name, const EventParams* params) {
    Stream& s = streams_[Index(stream)];
    AnalyticsEvent e;
    e.stream = stream;
    e.seq = ++s.seq;
    e.name = name;
    e.hasParams = params != nullptr;
    if (params) e.params = *params;
    e.time = Time::unscaledTimeAsDouble;
    // A sink may attach or detach sinks while writing: walk a copy of the list.
    const auto sinks = s.sinks;
    for (const auto& sink : sinks) sink->Write(e);
    s.recent.push_back(std::move(e));
    if (s.recent.size() > kKeep) s.recent.pop_front();
}

void AnalyticsBackends::AddSink(AnalyticsStream stream, std::shared_ptr<AnalyticsSink> sink) {
    if (!sink) return;
    if (std::find(all_.begin(), all_.end(), sink) == all_.end()) all_.push_back(sink);
    streams_[Index(stream)].sinks.push_back(std::move(sink));
}

void AnalyticsBackends::RemoveSinks() {
    Flush();
    for (Stream& s : streams_) s.sinks.clear();
    all_.clear();
}

// One sink may serve both streams: `all_` holds each once, so it is ticked once, and the
// per-frame walk allocates nothing.
void AnalyticsBackends::Tick(double now) {
    for (const auto& sink : all_) sink->Tick(now);
}

void AnalyticsBackends::Flush() {
    for (const auto& sink : all_) sink->Flush();
}

void AnalyticsBackends::ClearRecord() {
    for (Stream& s : streams_) {
        s.seq = 0;
        s.recent.clear();
    }
}

} // namespace pj
