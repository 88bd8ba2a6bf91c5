// nginx on loopback serving the song store to the engine's WebRequest: every file of
// assets/remote byte for byte, HEAD sizes and byte ranges, a throttled download whose progress
// moves, clear start failures, and no nginx left behind however its owner ends (Stop, the
// destructor, a killed test process), as root and as a normal user.
#include "engine/web_request.h"
#include "tests/net/web_pump.h"
#include "tests/support/loopback.h"
#include "tests/support/nginx_server.h"

#include <httplib.h>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using pj::WebRequest;
using pj::test::AsString;
using pj::test::NginxOptions;
using pj::test::NginxServer;
using pj::test::PumpUntilDone;

namespace {

const fs::path kStore = fs::path(PONDJUMP_SOURCE_DIR) / "assets" / "remote";

std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Pids of processes whose command line mentions `needle` (pgrep -f), empty when none. The
// first character goes in brackets so the shell running pgrep, whose own command line holds
// the pattern, does not match it.
std::string Pgrep(const std::string& needle) {
    const std::string cmd = "pgrep -f -- '[" + needle.substr(0, 1) + "]" + needle.substr(1) + "'";
    std::string out;
    if (FILE* p = ::popen(cmd.c_str(), "r")) {
        char buf[256];
        while (std::fgets(buf, sizeof buf, p) != nullptr) out += buf;
        ::pclose(p);
    }
    return out;
}

// Polls until no process mentions `needle`; what pgrep still saw otherwise.
std::string StrayAfter(const std::string& needle, std::chrono::milliseconds grace) {
    const auto deadline = std::chrono::steady_clock::now() + grace;
    std::string seen = Pgrep(needle);
    while (!seen.empty() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        seen = Pgrep(needle);
    }
    return seen;
}

struct TempDir {
    fs::path path;
    explicit TempDir(const std::string& tag) {
        path = fs::temp_directory_path() / ("pj_nginxtest_" + std::to_string(::getpid()) + "_" + tag);
        fs::remove_all(path);
        fs::create_directories(path);
        fs::permissions(path, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read |
                                  fs::perms::others_exec);
    }
    ~TempDir() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

class NginxTest : public ::testing::Test {
protected:
    void TearDown() override { EXPECT_EQ(WebRequest::ActiveCount(), 0u); }
};

TEST_F(NginxTest, ServesTheSongStoreByteForByte) {
    PJ_SKIP_WITHOUT_NGINX();
    NginxServer nginx({.root = kStore.string()});
    ASSERT_TRUE(nginx.Start()) << nginx.error();
    int files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(kStore)) {
        if (!entry.is_regular_file()) continue;
        const std::string rel = "/" + fs::relative(entry.path(), kStore).generic_string();
        SCOPED_TRACE(rel);
        auto req = WebRequest::Get(nginx.Url(rel));
        ASSERT_TRUE(PumpUntilDone(*req).done);
        EXPECT_FALSE(req->isNetworkError || req->isHttpError) << req->error;
        EXPECT_EQ(req->responseCode, 200);
        EXPECT_TRUE(AsString(req->bytes) == ReadFile(entry.path())) << "bytes differ";
        ++files;
    }
    EXPECT_GE(files, 2) << "the store holds a catalogue and songs";
}

// What the download code relies on besides GET: sizes from HEAD, ranges for resuming, and a
// missing file as an HTTP error (not a network one).
TEST_F(NginxTest, AnswersHeadRangesAndMissingFilesLikeAStore) {
    PJ_SKIP_WITHOUT_NGINX();
    NginxServer nginx({.root = kStore.string()});
    ASSERT_TRUE(nginx.Start()) << nginx.error();
    const std::string song = ReadFile(kStore / "fur_elise.mp3");
    ASSERT_GT(song.size(), 1000u);

    auto head = WebRequest::Head(nginx.Url("/fur_elise.mp3"));
    ASSERT_TRUE(PumpUntilDone(*head).done);
    EXPECT_FALSE(head->isNetworkError || head->isHttpError) << head->error;
    EXPECT_EQ(head->ContentLength(), static_cast<std::int64_t>(song.size()));
    EXPECT_TRUE(head->bytes.empty());
    EXPECT_EQ(head->GetResponseHeader("Content-Type"), "audio/mpeg");
    EXPECT_EQ(head->GetResponseHeader("Accept-Ranges"), "bytes");

    httplib::Client client("127.0.0.1", nginx.port());
    struct Case {
        std::string range;
        std::size_t from, length;
    };
    const std::vector<Case> cases = {
        {"bytes=0-99", 0, 100},
        {"bytes=500-", 500, song.size() - 500},
        {"bytes=-10", song.size() - 10, 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.range);
        auto res = client.Get("/fur_elise.mp3", {{"Range", c.range}});
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 206);
        EXPECT_TRUE(res->body == song.substr(c.from, c.length));
    }

    auto missing = WebRequest::Get(nginx.Url("/no_such_song.mp3"));
    ASSERT_TRUE(PumpUntilDone(*missing).done);
    EXPECT_TRUE(missing->isHttpError);
    EXPECT_FALSE(missing->isNetworkError);
    EXPECT_EQ(missing->responseCode, 404);
}

TEST_F(NginxTest, LimitRateShowsTheDownloadPartWay) {
    PJ_SKIP_WITHOUT_NGINX();
    // About 0.4 s for a 1.7 MB song: long enough for a bar to move, short for the suite.
    NginxServer nginx({.root = kStore.string(), .limitRate = "4m"});
    ASSERT_TRUE(nginx.Start()) << nginx.error();
    auto req = WebRequest::Get(nginx.Url("/fur_elise.mp3"));
    const auto trace = PumpUntilDone(*req);
    ASSERT_TRUE(trace.done);
    EXPECT_FALSE(req->isNetworkError || req->isHttpError) << req->error;
    EXPECT_TRUE(std::is_sorted(trace.progress.begin(), trace.progress.end())) << "progress never goes back";
    EXPECT_GE(trace.PartWaySteps(), 5u) << "the bar moves in steps, not 0 then 1";
    EXPECT_EQ(req->downloadProgress, 1.0f);
    EXPECT_TRUE(AsString(req->bytes) == ReadFile(kStore / "fur_elise.mp3"));
}

// Start failures say why, and leave nothing running.
TEST_F(NginxTest, StartFailuresAreClear) {
    PJ_SKIP_WITHOUT_NGINX();
    TempDir root("fail");
    struct Case {
        const char* name;
        NginxOptions options;
        std::string textPart;
    };
    const std::vector<Case> cases = {
        {"missing root", {.root = (root.path / "absent").string()}, "nginx root is not a folder"},
        {"bad directive",
         {.root = root.path.string(), .extraConfig = "no_such_directive on;"},
         "unknown directive \"no_such_directive\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        NginxServer nginx(c.options);
        EXPECT_FALSE(nginx.Start());
        EXPECT_NE(nginx.error().find(c.textPart), std::string::npos) << nginx.error();
        EXPECT_FALSE(nginx.running());
    }
}

// However the owner ends, no nginx is left: pgrep by the server's own work folder.
TEST_F(NginxTest, NoNginxOutlivesItsOwner) {
    PJ_SKIP_WITHOUT_NGINX();
    TempDir root("owner");
    std::ofstream(root.path / "a.txt") << "a";

    { // Stop() by pid; the port then refuses connections.
        NginxServer nginx({.root = root.path.string()});
        ASSERT_TRUE(nginx.Start()) << nginx.error();
        const std::string dir = nginx.workDir();
        EXPECT_NE(Pgrep(dir).find(std::to_string(nginx.pid())), std::string::npos) << "pgrep sees the live server";
        const std::string url = nginx.Url("/a.txt");
        nginx.Stop();
        EXPECT_EQ(StrayAfter(dir, std::chrono::milliseconds(0)), "");
        EXPECT_FALSE(fs::exists(dir)) << "its temp folder is removed";
        auto req = WebRequest::Get(url);
        ASSERT_TRUE(PumpUntilDone(*req).done);
        EXPECT_TRUE(req->isNetworkError);
        nginx.Stop(); // twice is harmless
    }
    std::string dir;
    { // The destructor.
        NginxServer nginx({.root = root.path.string()});
        ASSERT_TRUE(nginx.Start()) << nginx.error();
        dir = nginx.workDir();
    }
    EXPECT_EQ(StrayAfter(dir, std::chrono::milliseconds(0)), "");

    // A test process that dies without unwinding: nginx gets the parent-death signal.
    const std::string crashDir = (root.path / "crashed-owner").string();
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t owner = ::fork();
    if (owner == 0) {
        ::close(ready[0]);
        NginxServer nginx({.root = root.path.string(), .workDir = crashDir});
        const char ok = nginx.Start() ? '1' : '0';
        (void)!::write(ready[1], &ok, 1);
        ::raise(SIGKILL);
    }
    ::close(ready[1]);
    char started = 0;
    (void)!::read(ready[0], &started, 1);
    ::close(ready[0]);
    int status = 0;
    ::waitpid(owner, &status, 0);
    ASSERT_EQ(started, '1') << "the owner started nginx";
    EXPECT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(StrayAfter(crashDir, std::chrono::seconds(3)), "") << "nginx died with its owner";
}

// nginx keeps none of the test process's descriptors, even those without close-on-exec: a
// listener the test closes while nginx runs then refuses at once instead of staying half-open
// inside nginx.
TEST_F(NginxTest, HoldsNoneOfTheTestsSockets) {
    PJ_SKIP_WITHOUT_NGINX();
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0); // no SOCK_CLOEXEC on purpose
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(::listen(listener, 4), 0);
    ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len), 0);
    NginxServer nginx({.root = kStore.string()});
    ASSERT_TRUE(nginx.Start()) << nginx.error();
    ::close(listener);
    auto req = WebRequest::Get(pj::test::LoopbackUrl(ntohs(addr.sin_port), "/x"), {.timeoutSeconds = 2});
    ASSERT_TRUE(PumpUntilDone(*req).done);
    EXPECT_NE(req->error.find("connection refused"), std::string::npos) << req->error;
}

// CI runs as root; a developer runs as themself. As root, the same server is started by a
// child that has become `nobody`, so the normal-user path (temp paths, logs) is tried too.
TEST_F(NginxTest, StartsAsANormalUser) {
    PJ_SKIP_WITHOUT_NGINX();
    if (::geteuid() != 0) {
        NginxServer nginx({.root = kStore.string()});
        ASSERT_TRUE(nginx.Start()) << nginx.error();
        return;
    }
    TempDir root("user");
    std::ofstream(root.path / "song.bin") << "tiles on the beat";
    ::chmod((root.path / "song.bin").c_str(), 0644);
    int out[2];
    ASSERT_EQ(::pipe(out), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(out[0]);
        std::string report;
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) {
            report = "cannot become nobody";
        } else {
            NginxServer nginx({.root = root.path.string()});
            if (!nginx.Start()) {
                report = "start: " + nginx.error();
            } else {
                httplib::Client client("127.0.0.1", nginx.port());
                auto res = client.Get("/song.bin");
                if (!res || res->status != 200 || res->body != "tiles on the beat")
                    report = "fetch: " + (res ? std::to_string(res->status) + " " + res->body : std::string("no answer"));
            }
        }
        (void)!::write(out[1], report.data(), report.size());
        ::_exit(report.empty() ? 0 : 1);
    }
    ::close(out[1]);
    std::string report;
    char buf[512];
    for (ssize_t n; (n = ::read(out[0], buf, sizeof buf)) > 0;) report.append(buf, static_cast<std::size_t>(n));
    ::close(out[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << report;
}

} // namespace
