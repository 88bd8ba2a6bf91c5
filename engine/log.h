// Log: the one logging facility of the game, with four levels and a settable sink.
// By default lines go to stderr as "[I] text". Tests install a sink to capture lines.
// Deliberately no formatting library: callers build the text (never tokens or keys).
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace pj {

enum class LogLevel { Debug, Info, Warn, Error };

class Log {
public:
    using Sink = std::function<void(LogLevel, std::string_view)>;

    static void Debug(std::string_view text) { Write(LogLevel::Debug, text); }
    static void Info(std::string_view text) { Write(LogLevel::Info, text); }
    static void Warn(std::string_view text) { Write(LogLevel::Warn, text); }
    static void Error(std::string_view text) { Write(LogLevel::Error, text); }

    static void Write(LogLevel level, std::string_view text);

    // Replaces the sink; an empty function restores the stderr sink. Not thread-safe against
    // concurrent Write: set it at start-up or in a test's SetUp.
    static void SetSink(Sink sink);
    // Lines below this level are dropped before reaching the sink (default: Debug, all pass).
    static void SetMinLevel(LogLevel level);
    static LogLevel MinLevel();
};

// Captures log lines for the lifetime of the object, restoring the stderr sink afterwards.
//   pj::LogCapture cap; ...; EXPECT_TRUE(cap.Contains("Pondjump Spawner.spawn ex:"));
class LogCapture {
public:
    struct Line {
        LogLevel level;
        std::string text;
    };
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<Line>& Lines() const { return lines_; }
    bool Contains(std::string_view fragment) const;
    void Clear() { lines_.clear(); }

private:
    std::vector<Line> lines_;
};

} // namespace pj
