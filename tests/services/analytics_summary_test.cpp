// The summary tool's reading: what the game's sink wrote is counted per name and stream, other
// lines are counted as not read, and the report lists names by count.
#include <gtest/gtest.h>

#include "mobile/json_lines_sink.h"
#include "tools/analytics_summary/summary.h"

namespace pj::test {
namespace {

TEST(AnalyticsSummary, CountsTheSinksLinesPerNameAndSaysWhatItCouldNotRead) {
    std::string file;
    int seq = 0;
    for (const char* name : {"song_start", "screen", "song_start", "session", "song_start", "screen"}) {
        AnalyticsEvent e;
        e.seq = static_cast<std::uint64_t>(++seq);
        e.stream = seq % 2 ? AnalyticsStream::Engine : AnalyticsStream::Cloud;
        e.name = name;
        file += JsonLinesSink::ToJsonLine(e);
    }
    file += "garbage\n{\"name\":42}\n[]\n\n{\"seq\":9,\"name\":\"screen\"}\r\n{\"name\":\"cut"; // the last line cut short
    tools::Summary s;
    tools::AddLines(s, file);
    EXPECT_EQ(s.events, 7u);
    EXPECT_EQ(s.badLines, 4u);
    const auto rows = tools::ByCount(s);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0], (std::pair<std::string, std::uint64_t>{"screen", 3}));
    EXPECT_EQ(rows[1], (std::pair<std::string, std::uint64_t>{"song_start", 3}));
    EXPECT_EQ(rows[2], (std::pair<std::string, std::uint64_t>{"session", 1}));
    EXPECT_EQ(tools::Report(s), "7 events, 3 cloud, 3 engine; 4 lines not read\n3\tscreen\n3\tsong_start\n1\tsession\n");
}

} // namespace
} // namespace pj::test
