// Log sink dispatch and the default stderr sink. A mutex keeps lines whole when a worker
// thread (audio, decoder) logs; the sink itself runs under that lock, so keep it short.
#include "engine/log.h"

#include <cstdio>
#include <mutex>

namespace pj {
namespace {

std::mutex& LogMutex() {
    static std::mutex m;
    return m;
}
Log::Sink& CurrentSink() {
    static Log::Sink sink;
    return sink;
}
LogLevel& CurrentMin() {
    static LogLevel level = LogLevel::Debug;
    return level;
}

char LevelLetter(LogLevel level) {
    switch (level) {
        case LogLevel::Debug: return 'D';
        case LogLevel::Info: return 'I';
        case LogLevel::Warn: return 'W';
        case LogLevel::Error: return 'E';
    }
    return '?';
}

} // namespace

void Log::Write(LogLevel level, std::string_view text) {
    std::lock_guard lock(LogMutex());
    if (static_cast<int>(level) < static_cast<int>(CurrentMin())) return;
    if (CurrentSink()) {
        CurrentSink()(level, text);
        return;
    }
    std::fprintf(stderr, "[%c] %.*s\n", LevelLetter(level), static_cast<int>(text.size()), text.data());
}

void Log::SetSink(Sink sink) {
    std::lock_guard lock(LogMutex());
    CurrentSink() = std::move(sink);
}

void Log::SetMinLevel(LogLevel level) {
    std::lock_guard lock(LogMutex());
    CurrentMin() = level;
}

LogLevel Log::MinLevel() {
    std::lock_guard lock(LogMutex());
    return CurrentMin();
}

LogCapture::LogCapture() {
    Log::SetSink([this](LogLevel level, std::string_view text) { lines_.push_back({level, std::string(text)}); });
}

LogCapture::~LogCapture() { Log::SetSink({}); }

bool LogCapture::Contains(std::string_view fragment) const {
    for (const auto& line : lines_)
        if (line.text.find(fragment) != std::string::npos) return true;
    return false;
}

} // namespace pj
