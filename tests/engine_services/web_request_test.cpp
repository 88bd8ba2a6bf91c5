// WebRequest against a loopback HTTP server and local files: downloads with progress, HTTP
// and network errors with their texts, HEAD sizes, file and package addresses, addresses that
// try to leave the assets folder, redirects to local files, abort and completion callbacks.
#include "engine/web_request.h"
#include "tests/engine_services/loopback_server.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using pj::WebRequest;
using pj::test::LoopbackServer;

namespace {

// Pumps until the request is done; false after `seconds` of wall time.
bool PumpUntilDone(const WebRequest& req, double seconds = 10) {
    // The deadline is checked between pumps, so a Pump that blocks would delay the false result by
    // as long as it blocks.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!req.IsDone()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        WebRequest::Pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    WebRequest::Pump(); // callbacks of requests done this frame
    return true;
}

// A port on 127.0.0.1 that nothing listens on (bound, then released).
int ClosedPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // Zeroed, so sin_port is 0 and bind lets the system choose a free port.
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    // getsockname reads this as the buffer size and writes back the length used; the chosen port
    // is then in addr.
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    ::close(fd);
    // The port is stored in network byte order and callers put it into an address as a decimal
    // number. Nothing reserves it after the close, so use it right away.
    return ntohs(addr.sin_port);
}

// One plain HTTP server is shared by the whole suite, while each test gets its own folder. The
// assets root is static state of WebRequest, so SetUp points it at that folder and TearDown clears
// it again.
class WebRequestTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { server = std::make_unique<LoopbackServer>(); }
    static void TearDownTestSuite() { server.reset(); }
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("pj_web_" + std::to_string(::getpid()) + "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Process ids get reused, so a folder of the same name may be left from an earlier run
        // that ended before TearDown.
        fs::remove_all(dir);
        fs::create_directories(dir / "package" / "songs");
        WebRequest::SetAssetsRoot((dir / "package").string());
    }
    void TearDown() override {
        // The count spans the whole process: a request left running here would still be pumped by
        // the next test.
        EXPECT_EQ(WebRequest::ActiveCount(), 0u) << "a finished test leaves nothing in flight";
        WebRequest::SetAssetsRoot("");
        fs::remove_all(dir);
    }
    // The temporary stream closes at the end of the statement, so the bytes are on disk before a
    // request reads them.
    static void Write(const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }
    // Static because SetUpTestSuite runs before any fixture object exists.
    static inline std::unique_ptr<LoopbackServer> server;
    fs::path dir;
};

// Built from a range, so zero bytes inside the data are kept.
std::string AsString(const std::vector<std::uint8_t>& b) { return {b.begin(), b.end()}; }

} // namespace

TEST_F(WebRequestTest, DownloadReportsRisingProgressAndAllBytes) {
    auto req = WebRequest::Get(server->Url("/song.mp3"));
    std::vector<float> seen;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // PumpUntilDone is not used here because progress has to be sampled after each Pump.
    while (!req->IsDone() && std::chrono::steady_clock::now() < deadline) {
        WebRequest::Pump();
        seen.push_back(req->downloadProgress);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(req->IsDone());
    EXPECT_FALSE(req->isNetworkError) << req->error;
    EXPECT_FALSE(req->isHttpError);
    EXPECT_EQ(req->error, "");
    EXPECT_EQ(req->responseCode, 200);
    EXPECT_EQ(req->downloadProgress, 1.0f);
    // Equal neighbours count as sorted, so a Pump that brings no new data is fine.
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end())) << "progress never goes back";
    EXPECT_TRUE(std::any_of(seen.begin(), seen.end(), [](float p) { return p > 0.05f && p < 0.95f; }))
        << "progress is visible part-way, not only 0 then 1";
    EXPECT_EQ(req->bytes.size(), server->song().size());
    // EXPECT_TRUE keeps a mismatch from printing the whole song.
    EXPECT_TRUE(AsString(req->bytes) == server->song());
    EXPECT_EQ(req->GetResponseHeader("Content-Type"), "audio/mpeg");
}

TEST_F(WebRequestTest, RedirectsWithinHttpAreFollowed) {
    auto req = WebRequest::Get(server->Url("/to-song"));
    ASSERT_TRUE(PumpUntilDone(*req));
    EXPECT_FALSE(req->isNetworkError) << req->error;
    // The code belongs to the final answer, not to the redirect that led there.
    EXPECT_EQ(req->responseCode, 200);
    EXPECT_EQ(req->bytes.size(), server->song().size());
}

TEST_F(WebRequestTest, HeadGivesTheSizeWithoutTheBody) {
    Write(dir / "local.mp3", std::string(12345, 'x'));
    struct Case {
        std::string url;
        std::int64_t length;
    };
    // The same call has to work for both kinds of address: over HTTP the length is that of the
    // served song, for a file it is the 12345 bytes written above.
    const std::vector<Case> cases = {{server->Url("/song.mp3"), static_cast<std::int64_t>(server->song().size())},
                                     {"file://" + (dir / "local.mp3").string(), 12345}};
    for (const auto& c : cases) {
        auto req = WebRequest::Head(c.url);
        ASSERT_TRUE(PumpUntilDone(*req)) << c.url;
        EXPECT_FALSE(req->isNetworkError) << req->error;
        EXPECT_EQ(req->ContentLength(), c.length) << c.url;
        EXPECT_TRUE(req->bytes.empty()) << c.url;
        EXPECT_EQ(req->method, WebRequest::Method::Head);
    }
}

// Every failure is done, flagged the right way, and says what went wrong in words.
TEST_F(WebRequestTest, FailuresAreFlaggedWithClearTexts) {
    // The space in the name shows that the error text gives the path as it was written, not
    // escaped.
    const std::string missingFile = (dir / "nothing here.mp3").string();
    struct Case {
        const char* name;
        std::string url;
        bool network;
        bool http;
        std::string textPart;
        long code;
    };
    // An HTTP error is a complete answer with a bad status, so the 404 row sets http and not
    // network. The other rows are network errors with code 0, except the redirect to a file: its
    // 302 had already arrived when the target was refused, so the code stays.
    const std::vector<Case> cases = {
        {"404", server->Url("/missing.bin"), false, true, "404 Not Found", 404},
        {"refused", "http://127.0.0.1:" + std::to_string(ClosedPort()) + "/x.mp3", true, false,
         "Cannot connect to destination host: connection refused", 0},
        {"missing file", "file://" + missingFile, true, false, "File not found: " + missingFile, 0},
        {"relative file", "file://songs/a.mp3", true, false, "absolute path", 0},
        {"unsupported", "ftp://127.0.0.1/a.mp3", true, false, "Unsupported address", 0},
        {"redirect to file", server->Url("/to-file"), true, false, "not http(s)", 302},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto req = WebRequest::Get(c.url);
        ASSERT_TRUE(PumpUntilDone(*req));
        EXPECT_EQ(req->isNetworkError, c.network);
        EXPECT_EQ(req->isHttpError, c.http);
        EXPECT_NE(req->error.find(c.textPart), std::string::npos) << req->error;
        EXPECT_EQ(req->responseCode, c.code);
        // The 404 row is left out because its body does arrive in full.
        if (c.network) {
            EXPECT_LT(req->downloadProgress, 1.0f) << "a failed transfer is not complete";
        }
    }
}

TEST_F(WebRequestTest, HttpErrorKeepsTheBody) {
    auto req = WebRequest::Get(server->Url("/missing.bin"));
    ASSERT_TRUE(PumpUntilDone(*req));
    EXPECT_EQ(req->Text(), "no such song");
}

TEST_F(WebRequestTest, TimeoutsEndASilentServer) {
    auto start = std::chrono::steady_clock::now();
    // The limit of 0.3 s also appears in the expected error text, so the two must change together.
    auto req = WebRequest::Get(server->Url("/slow"), {.timeoutSeconds = 0.3});
    ASSERT_TRUE(PumpUntilDone(*req, 5));
    // The margin over 0.3 s allows for a busy machine while still showing that the request's own
    // limit ended it.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    EXPECT_TRUE(req->isNetworkError);
    EXPECT_NE(req->error.find("Request timeout: no complete answer within 0.3 s"), std::string::npos) << req->error;

    // Requests without their own limit (all the game makes) still end when nothing arrives.
    WebRequest::SetTimeouts(10, 1);
    start = std::chrono::steady_clock::now();
    auto stalled = WebRequest::Get(server->Url("/slow"));
    // Kept in a variable so the limits can be put back first. A failed ASSERT returns from the
    // test at once and would leave the 1 s limit in force for later tests.
    const bool done = PumpUntilDone(*stalled, 5);
    WebRequest::SetTimeouts(10, 30);
    ASSERT_TRUE(done);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(2900)) << "before the server answers";
    EXPECT_TRUE(stalled->isNetworkError);
    EXPECT_NE(stalled->error.find("Request timeout"), std::string::npos) << stalled->error;
}

TEST_F(WebRequestTest, FileAddressesReadLocalFilesAsWritten) {
    // The explicit length is needed because the data holds zero bytes, where a plain C string
    // would end after 4. It adds up as 3 + 1 + 2 + 6 + 1 = 13.
    const std::string bytes("ID3\x04\0\0binary\xff", 13);
    // Imported songs keep their names: spaces, '#', '%' and non-ASCII go into the address raw.
    for (const char* name : {"plain.mp3", "my song #1.mp3", "100% Grüße.mp3"}) {
        SCOPED_TRACE(name);
        Write(dir / name, bytes);
        // The name is appended without escaping, so a '#' must not be cut off as a fragment, nor a
        // '%' taken as the start of an escape.
        auto req = WebRequest::Get("file://" + (dir / name).string());
        ASSERT_TRUE(PumpUntilDone(*req));
        EXPECT_FALSE(req->isNetworkError) << req->error;
        EXPECT_EQ(AsString(req->bytes), bytes);
        EXPECT_EQ(req->downloadProgress, 1.0f);
    }
    // An escaped address still works when the literal name does not exist.
    auto escaped = WebRequest::Get("file://" + (dir / "my%20song%20%231.mp3").string());
    // Here %20 becomes a space and %23 a '#', which gives "my song #1.mp3", a file the loop above
    // has written.
    ASSERT_TRUE(PumpUntilDone(*escaped));
    EXPECT_EQ(AsString(escaped->bytes), bytes) << escaped->error;
}

TEST_F(WebRequestTest, PackageAddressesMapIntoTheAssetsFolder) {
    Write(dir / "package" / "Song A.mp3", "song-a");
    Write(dir / "package" / "songs" / "b.bin", "note-b");
    // The root appears in the address where an Android package path would stand, followed by the
    // fixed "!/assets/".
    EXPECT_EQ(WebRequest::PackageUrl(), "jar:file://" + (dir / "package").string() + "!/assets/");
    struct Case {
        std::string url;
        std::string bytes;
    };
    // What follows "!/assets/" picks the file below the root, and the package path before it is
    // ignored. The last row adds an upper-case scheme and an escape: "Song%20A.mp3" finds "Song
    // A.mp3".
    const std::vector<Case> cases = {
        {WebRequest::PackageUrl() + "Song A.mp3", "song-a"},
        {WebRequest::PackageUrl() + "songs/b.bin", "note-b"},
        {"jar:file:///data/app/base.apk!/assets/songs/b.bin", "note-b"}, // whatever the package path
        {"JAR:FILE:///x.apk!/assets/Song%20A.mp3", "song-a"},
    };
    for (const auto& c : cases) {
        auto req = WebRequest::Get(c.url);
        ASSERT_TRUE(PumpUntilDone(*req)) << c.url;
        EXPECT_FALSE(req->isNetworkError) << c.url << ": " << req->error;
        EXPECT_EQ(AsString(req->bytes), c.bytes) << c.url;
    }
    auto head = WebRequest::Head(WebRequest::PackageUrl() + "songs/b.bin");
    ASSERT_TRUE(PumpUntilDone(*head));
    // The length of "note-b".
    EXPECT_EQ(head->ContentLength(), 6);

    auto missing = WebRequest::Get(WebRequest::PackageUrl() + "absent.mp3");
    ASSERT_TRUE(PumpUntilDone(*missing));
    EXPECT_TRUE(missing->isNetworkError);
    // The error names the mapped path on disk rather than the jar address, so it shows where the
    // file was looked for.
    EXPECT_NE(missing->error.find("File not found: " + (dir / "package" / "absent.mp3").string()), std::string::npos)
        << missing->error;
}

TEST_F(WebRequestTest, PackageAddressesCannotLeaveTheAssetsFolder) {
    // This file lies one level above the assets root, so "../secret.txt" would reach it if the
    // path were simply joined. "songs/../../secret.txt" gets there too: down one, up two.
    Write(dir / "secret.txt", "private");
    Write(dir / "package" / "songs" / "ok.bin", "ok");
    const std::string base = "jar:file:///app.apk!/assets/";
    // The rows climb with plain dots, with escaped dots in either case and with backslashes, or
    // give an absolute path, an empty name, a folder other than assets, or an escaped zero byte.
    const std::vector<std::string> hostile = {
        base + "../secret.txt",
        base + "songs/../../secret.txt",
        base + "%2e%2e/secret.txt",
        base + "songs/%2E%2E/%2e%2e/secret.txt",
        base + "..",
        base + "/" + (dir / "secret.txt").string(),
        base + "songs\\..\\..\\secret.txt",
        base + "",
        "jar:file:///app.apk!/other/secret.txt",
        base + "ok.bin%00.mp3",
    };
    for (const auto& url : hostile) {
        auto req = WebRequest::Get(url);
        // Checked before any Pump, so the refusal has to come from Get itself.
        EXPECT_TRUE(req->IsDone()) << url << " is refused before any transfer";
        ASSERT_TRUE(PumpUntilDone(*req));
        EXPECT_TRUE(req->isNetworkError) << url;
        EXPECT_TRUE(req->bytes.empty()) << url;
        EXPECT_FALSE(req->error.empty()) << url;
    }
    // A name that merely contains dots is a file like any other.
    Write(dir / "package" / "..song..mp3", "dots");
    // The dots here are part of a longer name. A check that searched for ".." anywhere in the
    // address would wrongly refuse it.
    auto dots = WebRequest::Get(base + "..song..mp3");
    ASSERT_TRUE(PumpUntilDone(*dots));
    EXPECT_EQ(AsString(dots->bytes), "dots") << dots->error;
}

TEST_F(WebRequestTest, CallbacksRunOnceInPumpAndMayChainRequests) {
    Write(dir / "package" / "a.bin", "first");
    int calls = 0;
    std::shared_ptr<WebRequest> second;
    auto first = WebRequest::Get(WebRequest::PackageUrl() + "a.bin");
    // The lambda captures calls and second by reference, so both must outlive the request.
    first->OnDone([&](WebRequest& r) {
        ++calls;
        EXPECT_TRUE(r.IsDone());
        EXPECT_EQ(r.Text(), "first");
        // This starts a request from inside Pump, while Pump is still running callbacks, so Pump
        // has to cope with new requests arriving at that point.
        second = WebRequest::Get(server->Url("/missing.bin"));
    });
    EXPECT_EQ(calls, 0) << "never from inside Get";
    // The final Pump in PumpUntilDone matters here: the callback must have run by the time calls
    // is checked.
    ASSERT_TRUE(PumpUntilDone(*first));
    ASSERT_EQ(calls, 1);
    ASSERT_TRUE(second);
    ASSERT_TRUE(PumpUntilDone(*second));
    EXPECT_TRUE(second->isHttpError);
    // Pumping the second request must not run the first one's callback again.
    EXPECT_EQ(calls, 1);

    // A callback set on a finished request (or on one refused at once) runs at the next Pump.
    int late = 0;
    auto refused = WebRequest::Get("gopher://x");
    refused->OnDone([&](WebRequest&) { ++late; });
    // This request has already run one callback; a new one set afterwards still gets its turn.
    first->OnDone([&](WebRequest&) { ++late; });
    EXPECT_EQ(late, 0);
    WebRequest::Pump();
    // Both callbacks ran in a single Pump, and the next Pump below must add nothing.
    EXPECT_EQ(late, 2);
    WebRequest::Pump();
    EXPECT_EQ(late, 2);
}

TEST_F(WebRequestTest, AbortEndsARequestAndItsCallbackSeesTheError) {
    auto req = WebRequest::Get(server->Url("/slow"));
    std::string seen;
    req->OnDone([&](WebRequest& r) { seen = r.error; });
    // Twenty rounds of at least 1 ms give the transfer time to get under way, so Abort meets a
    // running request and not one that was just created.
    for (int i = 0; i < 20; ++i) {
        WebRequest::Pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_FALSE(req->IsDone());
    req->Abort();
    EXPECT_TRUE(req->IsDone());
    EXPECT_TRUE(req->isNetworkError);
    // Abort takes the request out of the active set at once, with no Pump in between.
    EXPECT_EQ(WebRequest::ActiveCount(), 0u);
    // The callback still waits for Pump, as it does for a request that ends by itself.
    WebRequest::Pump();
    EXPECT_NE(seen.find("Request aborted"), std::string::npos);
    req->Abort(); // twice is harmless
}

TEST_F(WebRequestTest, RequestsCompleteWithoutTheCallerKeepingThem) {
    Write(dir / "package" / "c.bin", "kept");
    std::string got;
    // The returned pointer is gone at the end of this statement, so the request has to be kept
    // alive elsewhere until its callback has run.
    WebRequest::Get(WebRequest::PackageUrl() + "c.bin")->OnDone([&](WebRequest& r) { got = r.Text(); });
    // With no handle to ask, the loop watches got instead. The 1000 rounds bound the wait if the
    // callback never comes.
    for (int i = 0; i < 1000 && got.empty(); ++i) {
        WebRequest::Pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(got, "kept");
}

TEST_F(WebRequestTest, DefaultAssetsRootIsAPackageFolder) {
    // An empty root selects the default, in place of the folder SetUp chose.
    WebRequest::SetAssetsRoot("");
    const std::string root = WebRequest::AssetsRoot();
    EXPECT_TRUE(root.ends_with("/assets/package")) << root;
}

// Peers are verified: a self-signed server is refused until its certificate is trusted.
TEST_F(WebRequestTest, HttpsVerifiesThePeer) {
    const std::string cert = (dir / "cert.pem").string();
    const std::string key = (dir / "key.pem").string();
    ASSERT_TRUE(pj::test::MakeSelfSignedCert(cert, key));
    // A second server beside the shared one, because this one needs a certificate. It is destroyed
    // when the test body ends, before TearDown removes the folder holding its files.
    LoopbackServer tls(cert, key);

    auto refused = WebRequest::Get(tls.Url("/missing.bin"));
    ASSERT_TRUE(PumpUntilDone(*refused));
    EXPECT_TRUE(refused->isNetworkError);
    EXPECT_NE(refused->error.find("Secure connection failed"), std::string::npos) << refused->error;

    // This setting covers all later requests, unlike the caFile option of a single Send, so it is
    // cleared again below.
    WebRequest::SetCaFile(cert);
    auto trusted = WebRequest::Get(tls.Url("/missing.bin"));
    ASSERT_TRUE(PumpUntilDone(*trusted));
    WebRequest::SetCaFile("");
    EXPECT_FALSE(trusted->isNetworkError) << trusted->error;
    // The 404 and its body show that the exchange went through to the end once the certificate was
    // trusted.
    EXPECT_EQ(trusted->responseCode, 404);
    EXPECT_EQ(trusted->Text(), "no such song");
}
