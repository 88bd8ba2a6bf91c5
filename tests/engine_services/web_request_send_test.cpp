// WebRequest::Send: the methods with a body and request headers the cloud clients use, the
// per-request trust anchor, body cap and connect limit, and the failure kinds callers branch on
// (refused, dropped mid-answer, timed out, too large, refused certificate).
#include "engine/web_request.h"
#include "tests/engine_services/loopback_server.h"
#include "tests/support/fault_server.h"
#include "tests/support/loopback.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>

namespace fs = std::filesystem;
using pj::WebRequest;
using Method = pj::WebRequest::Method;
using Failure = pj::WebRequest::Failure;

namespace {

// Returning false means the deadline passed with the request still running, so callers assert on
// the result before they read any field of the request.
bool PumpUntilDone(const WebRequest& req, double seconds = 10) {
    // The steady clock is unaffected by changes to the system time, and the double duration allows
    // fractions such as 0.5 s.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!req.IsDone()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        WebRequest::Pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // A request refused inside Send skips the loop entirely, so this call guarantees at least one
    // Pump for it too.
    WebRequest::Pump();
    return true;
}

// Echoes what it was sent: "<METHOD> <path> <x-test header> <authorization> <body>".
class EchoServer {
public:
    // The order matters: routes first, then the bind, then the thread, then the wait. Once the
    // constructor returns, Url has a real port and the server is running, so a test can send at
    // once.
    EchoServer() {
        // A header that was not sent reads as an empty string, but its separating space stays. A
        // PUT without either header therefore echoes as "PUT /echo", three spaces, then the body.
        auto echo = [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(req.method + " " + req.path + " " + req.get_header_value("X-Test") + " " +
                                req.get_header_value("Authorization") + " " + req.body,
                            "text/plain");
        };
        server_.Get("/echo", echo);
        server_.Post("/echo", echo);
        server_.Put("/echo", echo);
        server_.Patch("/echo", echo);
        server_.Delete("/echo", echo);
        // One request per connection: a kept-alive idle connection would hold stop() for seconds.
        server_.set_keep_alive_max_count(1);
        // A 307 asks the client to repeat the same method and body at the new address. A client
        // that followed it would end with the echo's 200, which makes following visible.
        server_.Post("/moved", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/echo", 307); });
        // Binding on the constructing thread sets port_ before the listener thread exists, so Url
        // needs no lock.
        port_ = server_.bind_to_any_port("127.0.0.1");
        // The thread holds this object's address, so the object must stay in place until the
        // destructor has joined it.
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~EchoServer() {
        // stop() makes listen_after_bind return. Without it the join would wait forever, and
        // without the join, destroying a running std::thread ends the process.
        server_.stop();
        thread_.join();
    }
    std::string Url(const std::string& path) const { return pj::test::LoopbackUrl(port_, path); }

private:
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
};

} // namespace

TEST(WebRequestSendTest, EachMethodCarriesItsBodyAndHeaders) {
    EchoServer server;
    struct Case {
        Method method;
        std::string body;
        std::string expect;
    };
    // An empty body leaves the expected text ending in a space, since the echo puts one before the
    // body.
    const Case cases[] = {
        {Method::Post, R"({"a":1})", R"(POST /echo one Bearer t0k {"a":1})"},
        {Method::Put, "put-body", "PUT /echo one Bearer t0k put-body"},
        {Method::Patch, R"({"x/y":null})", R"(PATCH /echo one Bearer t0k {"x/y":null})"},
        {Method::Delete, "", "DELETE /echo one Bearer t0k "},
        {Method::Get, "", "GET /echo one Bearer t0k "},
    };
    for (const Case& c : cases) {
        WebRequest::Options o;
        // Content-Type is sent but not echoed, so the comparison covers the other two headers.
        o.headers = {{"X-Test", "one"}, {"Authorization", "Bearer t0k"}, {"Content-Type", "application/json"}};
        auto req = WebRequest::Send(c.method, server.Url("/echo"), c.body, o);
        ASSERT_TRUE(PumpUntilDone(*req));
        EXPECT_FALSE(req->isNetworkError) << req->error;
        EXPECT_EQ(req->responseCode, 200);
        EXPECT_EQ(req->Text(), c.expect);
        EXPECT_EQ(req->failure, Failure::None);
    }
}

TEST(WebRequestSendTest, ALargerBodyGoesWhole) {
    EchoServer server;
    std::string big(60 * 1024, 'b');
    big[12345] = '\0'; // bodies are bytes, not C strings
    auto req = WebRequest::Send(Method::Put, server.Url("/echo"), big);
    ASSERT_TRUE(PumpUntilDone(*req));
    EXPECT_EQ(req->responseCode, 200) << req->error;
    // Compared inside EXPECT_TRUE so that a failure prints a size and not 60 KB of text. A full
    // echo is 9 + 3 + 61440 = 61452 bytes.
    EXPECT_TRUE(req->Text() == "PUT /echo   " + big) << req->Text().size() << " bytes came back";
}

TEST(WebRequestSendTest, WritesDoNotFollowRedirects) {
    EchoServer server;
    auto req = WebRequest::Send(Method::Post, server.Url("/moved"), "x");
    ASSERT_TRUE(PumpUntilDone(*req));
    EXPECT_EQ(req->responseCode, 307);
}

TEST(WebRequestSendTest, BadHeadersAndNonHttpAddressesAreRefusedBeforeSending) {
    EchoServer server;
    // Each entry is a header list with one defect: a line break in the value, a line break in the
    // name, an empty name, a colon in the name.
    const std::vector<std::pair<std::string, std::string>> bad[] = {
        {{"X-Test", "one\r\nX-Evil: 1"}},
        {{"X-Te\nst", "one"}},
        {{"", "one"}},
        {{"X-Test:", "one"}},
    };
    for (const auto& headers : bad) {
        WebRequest::Options o;
        o.headers = headers;
        auto req = WebRequest::Send(Method::Post, server.Url("/echo"), "b", o);
        // No Pump has run yet, so this holds only if Send itself finished the request.
        ASSERT_TRUE(req->IsDone());
        EXPECT_TRUE(req->isNetworkError);
        // The text must mention the header, or an unrelated failure such as a lost connection
        // would pass as well.
        EXPECT_NE(req->error.find("header"), std::string::npos) << req->error;
    }
    auto file = WebRequest::Send(Method::Put, "file:///tmp/pj-never-written", "b");
    ASSERT_TRUE(file->IsDone());
    EXPECT_TRUE(file->isNetworkError);
    EXPECT_FALSE(fs::exists("/tmp/pj-never-written"));
}

TEST(WebRequestSendTest, FailureKindsTellRefusedFromDroppedFromSlowFromLarge) {
    pj::test::FaultServer faults;
    ASSERT_TRUE(faults.Start());
    const std::string body(64 * 1024, 'x');
    faults.Serve("/reset", pj::test::FaultServer::Route::ResetAfter(body, 1000));
    faults.Serve("/stall", pj::test::FaultServer::Route::StallAfter(body, 1000, std::chrono::milliseconds(3000)));
    faults.Serve("/big", pj::test::FaultServer::Route::File(body));

    struct Case {
        std::string url;
        WebRequest::Options options;
        Failure expect;
    };
    WebRequest::Options stall;
    // The limit is a tenth of the 3000 ms given to the stall route, so the timeout comes well
    // before the stall ends.
    stall.stallSeconds = 0.3;
    WebRequest::Options small;
    // The body of /big is 65536 bytes, far over this cap of 1000.
    small.maxBodyBytes = 1000;
    const Case cases[] = {
        {pj::test::LoopbackUrl(pj::test::FreeLoopbackPort(), "/x"), {}, Failure::Refused},
        {faults.Url("/reset"), {}, Failure::Dropped},
        {faults.Url("/stall"), stall, Failure::Timeout},
        {faults.Url("/big"), small, Failure::TooLarge},
    };
    for (const Case& c : cases) {
        auto req = WebRequest::Send(Method::Get, c.url, "", c.options);
        ASSERT_TRUE(PumpUntilDone(*req)) << c.url;
        EXPECT_TRUE(req->isNetworkError) << c.url;
        // All of these set isNetworkError, so the failure kind is what tells them apart.
        EXPECT_EQ(req->failure, c.expect) << c.url << ": " << req->error;
    }
    // The per-request cap leaves the process-wide one alone.
    auto whole = WebRequest::Get(faults.Url("/big"));
    ASSERT_TRUE(PumpUntilDone(*whole));
    EXPECT_EQ(whole->bytes.size(), body.size());
}

TEST(WebRequestSendTest, PerRequestTrustAnchorVerifiesASelfSignedServer) {
    // The process id keeps test processes running at the same time out of each other's folder.
    const fs::path dir = fs::temp_directory_path() / ("pj_send_tls_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string cert = (dir / "cert.pem").string(), key = (dir / "key.pem").string();
    ASSERT_TRUE(pj::test::MakeSelfSignedCert(cert, key));
    {
        // The inner scope destroys the server before its certificate files are removed.
        pj::test::LoopbackServer server(cert, key);
        WebRequest::Options trusted;
        trusted.caFile = cert;
        auto ok = WebRequest::Send(Method::Get, server.Url("/missing.bin"), "", trusted);
        ASSERT_TRUE(PumpUntilDone(*ok));
        EXPECT_FALSE(ok->isNetworkError) << ok->error;
        // A 404 is proof enough of a working handshake: an HTTP status can arrive only after the
        // certificate was accepted.
        EXPECT_EQ(ok->responseCode, 404);

        // Same server and address without caFile. It fails if peers go unverified, or if the
        // previous request's anchor carried over to later ones.
        auto refused = WebRequest::Send(Method::Get, server.Url("/missing.bin"), "");
        ASSERT_TRUE(PumpUntilDone(*refused));
        EXPECT_TRUE(refused->isNetworkError);
        EXPECT_EQ(refused->failure, Failure::Tls) << refused->error;
    }
    fs::remove_all(dir);
}
