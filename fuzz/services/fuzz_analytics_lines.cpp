// Fuzzes the analytics lines both ways: the input read as a file by the summary (never fails,
// every line counted once as an event or as not read), and the input cut into an event name
// and parameters, written as a line by the sink and read back as exactly one event.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "mobile/json_lines_sink.h"
#include "tools/analytics_summary/summary.h"
#include "tests/support/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    pj::tools::Summary read;
    pj::tools::AddLines(read, text);
    std::size_t lines = 0;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t end = text.find('\n', at);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(at, end - at);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines += !line.empty();
        at = end + 1;
    }
    Check(read.events + read.badLines == lines);
    (void)pj::tools::Report(read);

    // Name up to the first NUL, then key/value pairs split at NULs.
    pj::AnalyticsEvent e;
    e.seq = size;
    e.hasParams = size % 2 == 0;
    std::size_t cut = text.find('\0');
    e.name = std::string(text.substr(0, cut));
    for (std::size_t at = cut; at != std::string_view::npos && at < text.size();) {
        std::size_t k = text.find('\0', at + 1);
        std::size_t v = k == std::string_view::npos ? k : text.find('\0', k + 1);
        e.params.emplace_back(
            std::string(text.substr(at + 1, k == std::string_view::npos ? std::string_view::npos : k - at - 1)),
            k == std::string_view::npos
                ? std::string()
                : std::string(text.substr(k + 1, v == std::string_view::npos ? std::string_view::npos : v - k - 1)));
        at = v;
    }
    const std::string line = pj::JsonLinesSink::ToJsonLine(e);
    Check(!line.empty() && line.back() == '\n');
    Check(line.find('\n') == line.size() - 1); // one line, whatever the texts hold
    pj::tools::Summary back;
    pj::tools::AddLines(back, line);
    Check(back.events == 1 && back.badLines == 0);
    return 0;
}
