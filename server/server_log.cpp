// ServerLog: a mutex-guarded sink, stderr with a UTC time stamp by default.
#include "server/server_log.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <mutex>

namespace pj::server {
namespace {

// Filters log lines by level and passes them to one replaceable sink, or to stderr when none is
// set. The mutex and the sink are function-local statics, created on first use, so logging works
// even while other static objects are being built. The level is an atomic read before the lock, so
// a dropped line costs no locking. The sink runs with the mutex held and must not log or replace
// the sink itself.
std::mutex& SinkMutex() {
    static std::mutex m;
    return m;
}
LogSink& Sink() {
    static LogSink sink;
    return sink;
}
std::atomic<int> gMinLevel{static_cast<int>(LogLevel::Info)};

const char* LevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Debug: return "debug";
        case LogLevel::Info: return "info";
        case LogLevel::Warn: return "warn";
        case LogLevel::Error: return "error";
    }
    return "?";
}

} // namespace

void ServerLog::Write(LogLevel level, std::string_view line) {
    if (static_cast<int>(level) < gMinLevel.load(std::memory_order_relaxed)) return;
    std::lock_guard lock(SinkMutex());
    if (Sink()) {
        Sink()(level, line);
        return;
    }
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm tm{};
    gmtime_r(&now, &tm);
    // The stamp takes 20 characters and a terminator, as in 2000-01-01T00:00:00Z.
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &tm);
    // A string_view need not end in a null, so the length is passed as the precision.
    std::fprintf(stderr, "%s %s %.*s\n", stamp, LevelName(level), static_cast<int>(line.size()), line.data());
}

void ServerLog::SetSink(LogSink sink) {
    std::lock_guard lock(SinkMutex());
    Sink() = std::move(sink);
}

void ServerLog::SetMinLevel(LogLevel level) { gMinLevel = static_cast<int>(level); }

std::string SafePathForLog(std::string_view path) {
    if (auto q = path.find('?'); q != std::string_view::npos) path = path.substr(0, q);
    // Cut before the loop, so the work and the output stay bounded for a path of any length.
    if (path.size() > 512) path = path.substr(0, 512);
    std::string out;
    out.reserve(path.size());
    size_t segment = 0;
    for (char c : path) {
        if (c == '/') {
            segment = 0;
            out += c;
            continue;
        }
        // Counts the bytes since the last slash. A segment of 50 bytes comes out as its first 40
        // and "...", added once at byte 41.
        if (++segment > 40) {
            if (segment == 41) out += "...";
            continue;
        }
        // As a signed char, a UTF-8 byte of 0x80 or more would be negative and be taken for a
        // control byte.
        const auto u = static_cast<unsigned char>(c);
        out += (u < 0x20 || u == 0x7f) ? '?' : c;
    }
    return out;
}

} // namespace pj::server
