// The analytics sinks: JSON lines files that rotate under their cap and touch only their own
// names, a full disk under them, and the HTTP batch sink against a loopback collector that
// fails, hangs and is not there at first, with every event arriving exactly once.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/file_system.h"
#include "engine/log.h"
#include "engine/web_request.h"
#include "mobile/http_batch_sink.h"
#include "mobile/json_lines_sink.h"
#include "tests/services/analytics_collector.h"
#include "tests/support/loopback.h"
#include "tests/support/small_disk.h"

namespace pj::test {
namespace {

namespace fs = std::filesystem;

// A data folder of its own, given back when the test ends.
struct DataFolder {
    std::string before = FileSystem::PersistentDataPath();
    std::string dir;
    explicit DataFolder(const std::string& at = {}) {
        static int n = 0;
        dir = at.empty()
                  ? (fs::temp_directory_path() / ("pj-sinks-" + std::to_string(::getpid()) + "-" + std::to_string(n++))).string()
                  : at;
        fs::create_directories(dir);
        FileSystem::SetPersistentDataPath(dir);
    }
    ~DataFolder() {
        FileSystem::SetPersistentDataPath(before);
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    std::vector<std::string> Lines(const std::string& name) const {
        std::ifstream in(dir + "/" + name);
        std::vector<std::string> out;
        for (std::string l; std::getline(in, l);) out.push_back(l);
        return out;
    }
};

AnalyticsEvent Event(std::uint64_t seq, AnalyticsStream stream = AnalyticsStream::Engine) {
    AnalyticsEvent e;
    e.stream = stream;
    e.seq = seq;
    e.name = "song_start";
    e.hasParams = true;
    e.params = {{"song_id", "fur_elise.mp3"}, {"item_name", "Für Elise"}, {"n", std::to_string(seq)}};
    e.time = 0.5 * static_cast<double>(seq);
    return e;
}

std::uint64_t SeqOf(const std::string& line) { return nlohmann::json::parse(line).at("seq").get<std::uint64_t>(); }

TEST(JsonLinesSink, RotationKeepsEachSinkUnderItsCapAndTouchesOnlyItsOwnFiles) {
    DataFolder data;
    // Files that are not the sink's own: another stem, a name that only looks rotated, a user file.
    for (const char* name : {"analytics_engine.backup.jsonl", "analytics_engine.9.jsonl", "analytics_cloud.jsonl", "notes.txt"})
        std::ofstream(data.dir + "/" + name) << "mine\n";
    JsonLinesSink sink({.name = "analytics_engine", .maxFileBytes = 1024, .keepRotated = 2});
    const int n = 200;
    for (int i = 1; i <= n; ++i) sink.Write(Event(static_cast<std::uint64_t>(i)));

    std::uintmax_t total = 0;
    for (int r = 0; r <= 2; ++r) {
        ASSERT_TRUE(fs::exists(data.dir + "/" + sink.FileName(r))) << sink.FileName(r);
        const auto size = fs::file_size(data.dir + "/" + sink.FileName(r));
        EXPECT_LE(size, 1024u) << sink.FileName(r);
        total += size;
    }
    EXPECT_LE(total, 3u * 1024u);
    EXPECT_FALSE(fs::exists(data.dir + "/analytics_engine.3.jsonl"));
    // The newest events are kept, in order across the files, every line whole.
    std::vector<std::uint64_t> seqs;
    for (int r = 2; r >= 0; --r)
        for (const std::string& line : data.Lines(sink.FileName(r))) seqs.push_back(SeqOf(line));
    ASSERT_FALSE(seqs.empty());
    EXPECT_EQ(seqs.back(), static_cast<std::uint64_t>(n));
    for (size_t i = 1; i < seqs.size(); ++i) EXPECT_EQ(seqs[i], seqs[i - 1] + 1);
    for (const char* name : {"analytics_engine.backup.jsonl", "analytics_engine.9.jsonl", "analytics_cloud.jsonl", "notes.txt"})
        EXPECT_EQ(data.Lines(name), std::vector<std::string>{"mine"}) << name;
}

TEST(JsonLinesSink, ALineKeepsTheParameterOrderAndTheEventsWithoutAMap) {
    AnalyticsEvent e = Event(7, AnalyticsStream::Cloud);
    e.params = {{"z", "1"}, {"a", "2"}};
    EXPECT_EQ(JsonLinesSink::ToJsonLine(e),
              "{\"seq\":7,\"stream\":\"cloud\",\"time\":3.5,\"name\":\"song_start\",\"params\":{\"z\":\"1\",\"a\":\"2\"}}\n");
    e.hasParams = false;
    e.name = "bad\xff name"; // not UTF-8: replaced, never thrown on
    const std::string line = JsonLinesSink::ToJsonLine(e);
    EXPECT_NE(line.find("\"params\":null"), std::string::npos);
    EXPECT_FALSE(nlohmann::json::parse(line, nullptr, false).is_discarded());
}

TEST(JsonLinesSink, AFullDiskIsLoggedOnceAndCostsNothingElse) {
    SmallDisk disk(64 * 1024);
    if (!disk.mounted()) GTEST_SKIP() << disk.Describe();
    DataFolder data(disk.path());
    ASSERT_TRUE(FileSystem::WriteAllText(data.dir + "/prefs_stand_in.txt", "saved progress"));
    // A filler leaves room for a few lines only.
    {
        std::ofstream filler(data.dir + "/filler.bin", std::ios::binary);
        std::string block(1024, 'x');
        for (int i = 0; i < 56; ++i) filler << block;
    }
    JsonLinesSink sink({.name = "analytics_engine", .maxFileBytes = 1 << 20, .keepRotated = 1});
    LogCapture log;
    for (int i = 1; i <= 400; ++i) sink.Write(Event(static_cast<std::uint64_t>(i)));
    EXPECT_GT(sink.notSaved(), 0u);
    int errors = 0;
    for (const auto& l : log.Lines()) errors += l.level == LogLevel::Error;
    EXPECT_EQ(errors, 1) << "one clear line, not one per event";
    EXPECT_TRUE(log.Contains("analytics events are not saved to analytics_engine.jsonl"));
    // What was written is whole lines, and nothing else in the folder changed.
    const auto lines = data.Lines(sink.FileName());
    ASSERT_FALSE(lines.empty());
    for (const auto& l : lines) EXPECT_FALSE(nlohmann::json::parse(l, nullptr, false).is_discarded()) << l;
    EXPECT_EQ(data.Lines("prefs_stand_in.txt"), std::vector<std::string>{"saved progress"});
    // Space comes back: the sink writes again and says how many it could not save.
    fs::remove(data.dir + "/filler.bin");
    sink.Write(Event(401));
    EXPECT_FALSE(sink.failing());
    EXPECT_TRUE(log.Contains("is written again"));
    EXPECT_EQ(SeqOf(data.Lines(sink.FileName()).back()), 401u);
}

// Pumps the web requests and ticks the sink on real time until `done` or `seconds` pass.
template <class F>
bool Drive(HttpBatchSink& sink, F done, double seconds) {
    const auto start = std::chrono::steady_clock::now();
    for (;;) {
        const double now = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        WebRequest::Pump();
        sink.Tick(now);
        if (done()) return true;
        if (now > seconds) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

HttpBatchSink::Options Quick(const std::string& url) {
    HttpBatchSink::Options o;
    o.url = url;
    o.batchSize = 5;
    o.flushSeconds = 0.05;
    o.timeoutSeconds = 0.6;
    o.firstRetrySeconds = 0.05;
    o.maxRetrySeconds = 0.2;
    o.session = "s1";
    return o;
}

void ExpectEachOnceInOrder(const std::vector<AnalyticsCollector::Event>& got, int n) {
    ASSERT_EQ(static_cast<int>(got.size()), n);
    for (int i = 0; i < n; ++i) {
        EXPECT_EQ(got[static_cast<size_t>(i)].seq, static_cast<unsigned long long>(i + 1));
        EXPECT_EQ(got[static_cast<size_t>(i)].session, "s1");
    }
}

TEST(HttpBatchSink, FailuresAndAHangAreRetriedWithTheSameBatchSoEachEventLandsOnce) {
    AnalyticsCollector collector;
    ASSERT_TRUE(collector.Start());
    // The first request answers 500, the second stores and then hangs past the timeout (so the
    // sink never hears the answer and sends that batch again), then all goes well.
    collector.Script({AnalyticsCollector::Answer::Fail500, AnalyticsCollector::Answer::StoreThenHang});
    collector.hangSeconds = 1.2;
    HttpBatchSink sink(Quick(collector.Url()));
    const int n = 23;
    for (int i = 1; i <= n; ++i) sink.Write(Event(static_cast<std::uint64_t>(i)));
    ASSERT_TRUE(Drive(
        sink, [&] { return sink.queued() == 0 && !sink.inFlight(); }, 20))
        << sink.queued() << " left";
    ExpectEachOnceInOrder(collector.Stored(), n);
    EXPECT_GE(sink.failures(), 2u);
    EXPECT_GE(collector.Repeats(), 5) << "the hung batch came again and was recognised";
    EXPECT_EQ(sink.sentBatches(), 5u) << "23 events in batches of at most 5";
    EXPECT_EQ(sink.dropped(), 0u);
}

TEST(HttpBatchSink, ACollectorThatIsNotThereYetGetsEverythingOnceItIs) {
    const int port = FreeLoopbackPort(); // nothing listens: connections are refused
    HttpBatchSink sink(Quick(LoopbackUrl(port, "/batch")));
    for (int i = 1; i <= 7; ++i) sink.Write(Event(static_cast<std::uint64_t>(i)));
    Drive(
        sink, [&] { return sink.failures() >= 3; }, 5);
    EXPECT_GE(sink.failures(), 3u);
    EXPECT_EQ(sink.queued(), 7u) << "nothing is lost while the collector is away";
    AnalyticsCollector collector;
    ASSERT_TRUE(collector.Start(port));
    for (int i = 8; i <= 12; ++i) sink.Write(Event(static_cast<std::uint64_t>(i)));
    ASSERT_TRUE(Drive(
        sink, [&] { return sink.queued() == 0 && !sink.inFlight(); }, 10));
    ExpectEachOnceInOrder(collector.Stored(), 12);
}

TEST(HttpBatchSink, TheQueueIsBoundedWhileTheCollectorIsAway) {
    HttpBatchSink::Options o = Quick(LoopbackUrl(FreeLoopbackPort(), "/batch"));
    o.maxQueued = 50;
    HttpBatchSink sink(o);
    LogCapture log;
    for (int i = 1; i <= 80; ++i) sink.Write(Event(static_cast<std::uint64_t>(i)));
    EXPECT_EQ(sink.queued(), 50u);
    EXPECT_EQ(sink.dropped(), 30u);
    EXPECT_TRUE(log.Contains("the oldest are dropped"));
}

} // namespace
} // namespace pj::test
