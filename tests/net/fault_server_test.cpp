// The fault server's broken answers as the engine's WebRequest sees them: an error status is
// an HTTP error, a reset, an early close or a body longer than its header a network error, a
// stall leaves the request running until the caller's own limit or WebRequest's stall limit
// (which means what it says, below a second too), a drip moves progress; start and stop are
// thread-safe and Stop ends a stall at once.
#include "engine/web_request.h"
#include "tests/net/web_pump.h"
#include "tests/support/fault_server.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
using pj::WebRequest;
using pj::test::AbortAtExit;
using pj::test::AsString;
using pj::test::FaultServer;
using pj::test::PumpUntilDone;
using Route = FaultServer::Route;

namespace {

std::string Body(std::size_t size) {
    std::string s(size, '\0');
    for (std::size_t i = 0; i < size; ++i) s[i] = static_cast<char>((i * 7919) >> 5);
    return s;
}

class FaultServerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        server = std::make_unique<FaultServer>();
        ASSERT_TRUE(server->Start());
    }
    static void TearDownTestSuite() { server.reset(); }
    void TearDown() override {
        EXPECT_EQ(WebRequest::ActiveCount(), 0u) << "a finished test leaves nothing in flight";
        WebRequest::SetTimeouts(10, 30);
    }
    static inline std::unique_ptr<FaultServer> server;
    const std::string body = Body(256 * 1024);
};

TEST_F(FaultServerTest, EachFaultReachesWebRequestAsItsError) {
    struct Case {
        const char* name;
        Route route;
        bool network, http;
        long code;
        std::string textPart; // in req->error
        std::size_t maxBytes; // at most this many bytes kept
    };
    const std::size_t n = body.size();
    const std::vector<Case> cases = {
        {"file", Route::File(body), false, false, 200, "", n},
        {"404", Route::Status(404, "no such song"), false, true, 404, "404", 12},
        {"500", Route::Status(500, "store broke"), false, true, 500, "500", 11},
        {"reset mid-body", Route::ResetAfter(body, 64 * 1024), true, false, 200, "reset", 64 * 1024},
        {"closed mid-body", Route::CloseAfter(body, 64 * 1024), true, false, 200, "transfer closed", 64 * 1024},
        {"length longer than body", Route::LongLength(body, n + 1000), true, false, 200,
         "transfer closed with 1000 bytes remaining", n},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server->Serve("/song.mp3", c.route);
        auto req = WebRequest::Get(server->Url("/song.mp3"));
        ASSERT_TRUE(PumpUntilDone(*req).done);
        EXPECT_EQ(req->isNetworkError, c.network) << req->error;
        EXPECT_EQ(req->isHttpError, c.http) << req->error;
        EXPECT_EQ(req->responseCode, c.code);
        EXPECT_NE(req->error.find(c.textPart), std::string::npos) << req->error;
        EXPECT_LE(req->bytes.size(), c.maxBytes);
        EXPECT_EQ(server->Hits("/song.mp3"), 1);
        if (c.network) {
            EXPECT_LT(req->downloadProgress, 1.0f) << "a broken transfer never shows complete";
        } else if (!c.http) {
            EXPECT_TRUE(AsString(req->bytes) == body);
        }
    }
    auto unrouted = WebRequest::Get(server->Url("/nothing-here"));
    ASSERT_TRUE(PumpUntilDone(*unrouted).done);
    EXPECT_EQ(unrouted->responseCode, 404);
}

// A header shorter than the body: the client stops at the declared length, so what it keeps
// is a truncated file. The bytes are the body's first `declared` bytes; the test below pins
// that WebRequest says so.
TEST_F(FaultServerTest, ShortContentLengthDeliversOnlyTheDeclaredBytes) {
    server->Serve("/short.mp3", Route::ShortLength(body, 1000));
    auto req = WebRequest::Get(server->Url("/short.mp3"));
    ASSERT_TRUE(PumpUntilDone(*req).done);
    EXPECT_EQ(req->ContentLength(), 1000);
    EXPECT_TRUE(AsString(req->bytes) == body.substr(0, 1000));
}

// curl returns OK for it; WebRequest flags it (tests/net/over_long_body_test.cpp tries each
// way the excess can arrive).
TEST_F(FaultServerTest, ShortContentLengthIsFlagged) {
    server->Serve("/short.mp3", Route::ShortLength(body, 1000));
    auto req = WebRequest::Get(server->Url("/short.mp3"));
    ASSERT_TRUE(PumpUntilDone(*req).done);
    EXPECT_TRUE(req->isNetworkError) << "a body longer than its header is not a complete file";
}

// A stall: the first bytes, then silence. The request stays running with its progress frozen;
// the caller's own no-byte limit (here 300 ms, the game's 15 s) is what ends it.
TEST_F(FaultServerTest, StallKeepsTheRequestRunningUntilTheCallersLimit) {
    const std::size_t first = 32 * 1024;
    server->Serve("/stall.mp3", Route::StallAfter(body, first, 3s));
    auto req = WebRequest::Get(server->Url("/stall.mp3"));
    AbortAtExit guard{req};
    // The caller's clock starts at the first byte, so a slow start on a busy machine is not a stall.
    const auto firstDeadline = std::chrono::steady_clock::now() + 5s;
    while (req->bytes.empty() && !req->IsDone() && std::chrono::steady_clock::now() < firstDeadline) {
        WebRequest::Pump();
        std::this_thread::sleep_for(1ms);
    }
    ASSERT_FALSE(req->bytes.empty()) << req->error;
    const auto callerLimit = 300ms;
    auto lastChange = std::chrono::steady_clock::now();
    std::size_t lastSize = req->bytes.size();
    while (!req->IsDone() && std::chrono::steady_clock::now() - lastChange < callerLimit) {
        WebRequest::Pump();
        if (req->bytes.size() != lastSize) {
            lastSize = req->bytes.size();
            lastChange = std::chrono::steady_clock::now();
        }
        std::this_thread::sleep_for(1ms);
    }
    EXPECT_FALSE(req->IsDone()) << "still running when the caller's limit is reached: " << req->error;
    EXPECT_EQ(req->bytes.size(), first);
    EXPECT_GT(req->downloadProgress, 0.0f);
    EXPECT_LT(req->downloadProgress, 1.0f);
    req->Abort(); // what the caller does at its limit
    EXPECT_TRUE(req->isNetworkError);
}

// With no caller limit, WebRequest's own stall limit ends a server that sends its headers and
// then nothing (shortest setting: 1 s).
TEST_F(FaultServerTest, SilenceAfterTheHeadersEndsAtTheStallLimit) {
    WebRequest::SetTimeouts(10, 1);
    server->Serve("/stall.mp3", Route::StallAfter(body, 0, 5s));
    auto req = WebRequest::Get(server->Url("/stall.mp3"));
    AbortAtExit guard{req};
    ASSERT_TRUE(PumpUntilDone(*req, 4s).done) << "ends before the server resumes";
    EXPECT_TRUE(req->isNetworkError);
    EXPECT_NE(req->error.find("Request timeout"), std::string::npos) << req->error;
    EXPECT_EQ(req->responseCode, 200);
    EXPECT_LT(req->downloadProgress, 1.0f);
}

// Once bytes have flowed, a stall still ends at the limit (curl's own low-speed check averages
// over about 5 s and would end it 5-6 s late).
TEST_F(FaultServerTest, StallAfterSomeBytesEndsAtTheStallLimit) {
    WebRequest::SetTimeouts(10, 1);
    server->Serve("/stall.mp3", Route::StallAfter(body, 32 * 1024, 20s));
    auto req = WebRequest::Get(server->Url("/stall.mp3"));
    AbortAtExit guard{req};
    ASSERT_TRUE(PumpUntilDone(*req, 3s).done) << "1 s without a byte is past a 1 s stall limit";
    EXPECT_TRUE(req->isNetworkError);
}

// A stall shorter than the limit is only a pause: the download completes whole.
TEST_F(FaultServerTest, StallShorterThanTheStallLimitIsOnlyAPause) {
    WebRequest::SetTimeouts(10, 1);
    server->Serve("/pause.mp3", Route::StallAfter(body, 32 * 1024, 300ms));
    auto req = WebRequest::Get(server->Url("/pause.mp3"));
    AbortAtExit guard{req};
    ASSERT_TRUE(PumpUntilDone(*req).done);
    EXPECT_FALSE(req->isNetworkError) << req->error;
    EXPECT_TRUE(AsString(req->bytes) == body);
}

// A stall limit below a second holds as given (curl's low-speed time is whole seconds).
TEST_F(FaultServerTest, SubSecondStallLimitEndsAShortStall) {
    WebRequest::SetTimeouts(10, 0.3);
    server->Serve("/stall.mp3", Route::StallAfter(body, 0, 900ms));
    auto req = WebRequest::Get(server->Url("/stall.mp3"));
    AbortAtExit guard{req};
    ASSERT_TRUE(PumpUntilDone(*req).done);
    EXPECT_TRUE(req->isNetworkError) << "0.9 s of silence is past a 0.3 s stall limit";
}

// The limit counts from the last byte, not from the start: a trickle that takes longer than
// the limit but never pauses that long completes.
TEST_F(FaultServerTest, ASteadyTrickleLongerThanTheStallLimitIsNoStall) {
    WebRequest::SetTimeouts(10, 0.3);
    const std::string small = Body(48 * 1024);
    server->Serve("/trickle.mp3", Route::Drip(small, 60 * 1024)); // about 0.8 s, a piece every 20 ms
    auto req = WebRequest::Get(server->Url("/trickle.mp3"));
    AbortAtExit guard{req};
    ASSERT_TRUE(PumpUntilDone(*req).done);
    EXPECT_FALSE(req->isNetworkError) << req->error;
    EXPECT_TRUE(AsString(req->bytes) == small);
}

TEST_F(FaultServerTest, DripMovesProgressAndDeliversTheWholeBody) {
    const std::string small = Body(48 * 1024);
    server->Serve("/drip.mp3", Route::Drip(small, 120 * 1024)); // about 0.4 s
    const auto start = std::chrono::steady_clock::now();
    auto req = WebRequest::Get(server->Url("/drip.mp3"));
    const auto trace = PumpUntilDone(*req);
    ASSERT_TRUE(trace.done);
    EXPECT_FALSE(req->isNetworkError || req->isHttpError) << req->error;
    EXPECT_TRUE(AsString(req->bytes) == small);
    EXPECT_GE(trace.PartWaySteps(), 5u);
    EXPECT_TRUE(std::is_sorted(trace.progress.begin(), trace.progress.end()));
    EXPECT_GE(std::chrono::steady_clock::now() - start, 200ms) << "the drip is throttled";
}

// Routes change while the server runs; a HEAD counts as a hit and gets the route's length.
TEST_F(FaultServerTest, RoutesCanChangeWhileRunning) {
    server->Serve("/a.bin", Route::File("first"));
    auto one = WebRequest::Get(server->Url("/a.bin"));
    ASSERT_TRUE(PumpUntilDone(*one).done);
    EXPECT_EQ(one->Text(), "first");
    server->Serve("/a.bin", Route::Status(500));
    auto head = WebRequest::Head(server->Url("/a.bin"));
    ASSERT_TRUE(PumpUntilDone(*head).done);
    EXPECT_EQ(head->responseCode, 500);
    EXPECT_EQ(server->Hits("/a.bin"), 1) << "counted since the route was set";
    server->Remove("/a.bin");
    auto gone = WebRequest::Get(server->Url("/a.bin"));
    ASSERT_TRUE(PumpUntilDone(*gone).done);
    EXPECT_EQ(gone->Text(), "no route");
}

// Stop cuts a stall short (it does not wait for the server to resume), and the port then
// refuses; Start again listens anew. Concurrent Start/Stop calls do not break it.
TEST_F(FaultServerTest, StopEndsAStallAndStartStopAreThreadSafe) {
    FaultServer local;
    ASSERT_TRUE(local.Start());
    local.Serve("/stall.mp3", Route::StallAfter(body, 1024, 60s));
    auto req = WebRequest::Get(local.Url("/stall.mp3"));
    while (req->bytes.size() < 1024 && !req->IsDone()) {
        WebRequest::Pump();
        std::this_thread::sleep_for(1ms);
    }
    const auto before = std::chrono::steady_clock::now();
    local.Stop();
    EXPECT_LT(std::chrono::steady_clock::now() - before, 10s) << "Stop does not wait out a 60 s stall";
    ASSERT_TRUE(PumpUntilDone(*req).done);
    EXPECT_TRUE(req->isNetworkError);

    auto refused = WebRequest::Get(local.Url("/stall.mp3"));
    ASSERT_TRUE(PumpUntilDone(*refused).done);
    EXPECT_NE(refused->error.find("connection refused"), std::string::npos) << refused->error;

    std::vector<std::thread> threads;
    std::atomic<int> failedStarts{0};
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&, i] {
            for (int k = 0; k < 5; ++k) {
                if ((i + k) % 2 == 0) {
                    if (!local.Start()) ++failedStarts;
                } else {
                    local.Stop();
                }
            }
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(failedStarts.load(), 0);
    ASSERT_TRUE(local.Start());
    local.Serve("/ok", Route::File("ok"));
    auto ok = WebRequest::Get(local.Url("/ok"));
    ASSERT_TRUE(PumpUntilDone(*ok).done);
    EXPECT_EQ(ok->Text(), "ok") << ok->error;
}

} // namespace
