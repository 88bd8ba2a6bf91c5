// ServerLog: the backend's one log facility, with levels and a replaceable sink (tests capture
// it). Callers pass finished lines; nothing here formats requests. Deliberately knows no tokens,
// passwords or keys: callers never hand it one, and SafePathForLog trims what could be one.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace pj::server {

enum class LogLevel { Debug, Info, Warn, Error };

using LogSink = std::function<void(LogLevel, std::string_view)>;

class ServerLog {
public:
    static void Write(LogLevel level, std::string_view line);
    static void Info(std::string_view line) { Write(LogLevel::Info, line); }
    static void Warn(std::string_view line) { Write(LogLevel::Warn, line); }
    static void Error(std::string_view line) { Write(LogLevel::Error, line); }
    // Replaces the sink (nullptr restores stderr). Thread-safe; the sink is called under a lock.
    static void SetSink(LogSink sink);
    static void SetMinLevel(LogLevel level);
};

// A request path as it may be logged: no query, control bytes replaced, and every segment cut
// to 40 bytes, so a token pasted into an address never reaches the log whole.
std::string SafePathForLog(std::string_view path);

} // namespace pj::server
