// Default stderr sink and the replaceable sink of the content library's log lines.
#include "content/content_log.h"

#include <cstdio>
#include <utility>

namespace com::Brindle::Content {
namespace {

// Keeps one process-wide sink that ContentLog calls, falling back to stderr while it is empty.
// Being a function-local static, it is built on first use, even by another static's constructor.
ContentLogSink& Sink() {
    static ContentLogSink sink;
    return sink;
}

const char* LevelName(ContentLogLevel level) {
    switch (level) {
        case ContentLogLevel::Info: return "info";
        case ContentLogLevel::Warning: return "warning";
        case ContentLogLevel::Error: return "error";
    }
    return "log";
}

} // namespace

void SetContentLogSink(ContentLogSink sink) { Sink() = std::move(sink); }

void ContentLog(ContentLogLevel level, std::string_view text) {
    if (const auto& sink = Sink()) {
        sink(level, text);
        return;
    }
    // The precision limits the print, since a string_view need not end in a zero byte.
    std::fprintf(stderr, "[%s] %.*s\n", LevelName(level), static_cast<int>(text.size()), text.data());
}

} // namespace com::Brindle::Content
