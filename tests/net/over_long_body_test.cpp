// A body longer than its Content-Length, however its bytes arrive: with the headers, after
// them on a kept-alive connection, or before the server closes. curl stops at the declared
// length and reports success; WebRequest must flag each as an error, and must not hand the
// connection with the unread bytes to the next request. A server written on raw sockets, so
// each answer's bytes go out exactly as scripted (the fault server adds its own headers).
#include "engine/web_request.h"
#include "tests/net/web_pump.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
using pj::WebRequest;
using pj::test::AsString;
using pj::test::PumpUntilDone;

namespace {

// Answers one request per connection, the n-th connection with the n-th script: pieces sent
// with a pause before each, then the connection closed (FIN) or kept open until the end.
class ScriptedServer {
public:
    struct Piece {
        std::string bytes;
        std::chrono::milliseconds pauseBefore{0};
    };
    struct Script {
        std::vector<Piece> pieces;
        bool close = false;
    };

    explicit ScriptedServer(std::vector<Script> scripts) : scripts_(std::move(scripts)) {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ::listen(listener_, 8);
        socklen_t len = sizeof addr;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
        thread_ = std::thread([this] { Serve(); });
    }
    ~ScriptedServer() {
        ::shutdown(listener_, SHUT_RDWR); // ends a pending accept
        thread_.join();
        for (int fd : open_) ::close(fd);
        ::close(listener_);
    }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/song.mp3"; }
    int connections() const { return accepted_; }

private:
    void Serve() {
        for (const Script& script : scripts_) {
            const int fd = ::accept(listener_, nullptr, nullptr);
            if (fd < 0) return;
            ++accepted_;
            open_.push_back(fd);
            char request[4096];
            if (::recv(fd, request, sizeof request, 0) <= 0) continue; // one request per connection
            for (const Piece& p : script.pieces) {
                std::this_thread::sleep_for(p.pauseBefore);
                ::send(fd, p.bytes.data(), p.bytes.size(), MSG_NOSIGNAL);
            }
            if (script.close) ::shutdown(fd, SHUT_WR);
        }
    }
    std::vector<Script> scripts_;
    int listener_ = -1;
    int port_ = 0;
    std::thread thread_;
    std::vector<int> open_;
    std::atomic<int> accepted_{0};
};

std::string Header(std::size_t length, bool close = false) {
    return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(length) + (close ? "\r\nConnection: close" : "") + "\r\n\r\n";
}

TEST(OverLongBody, IsFlaggedHoweverItArrivesAndItsConnectionIsNotReused) {
    const std::string body(100000, 'a');
    const std::string excess(50000, 'b');
    const std::string clean = Header(5) + "clean";
    struct Case {
        const char* what;
        ScriptedServer::Script script;
    };
    const std::vector<Case> cases = {
        {"in the same read as the headers", {{{Header(1000) + body.substr(0, 1000) + excess.substr(0, 1000)}}}},
        {"after the headers, kept alive", {{{Header(body.size())}, {body + excess, 20ms}}}},
        {"before the server closes", {{{Header(body.size(), true)}, {body + excess, 20ms}}, true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedServer server({c.script, {{{clean}}}});
        auto req = WebRequest::Get(server.Url());
        ASSERT_TRUE(PumpUntilDone(*req).done);
        EXPECT_TRUE(req->isNetworkError) << "what arrived is not the file that was sent";
        EXPECT_NE(req->error.find("longer than its Content-Length"), std::string::npos) << req->error;
        EXPECT_FALSE(req->isHttpError);
        EXPECT_EQ(req->responseCode, 200);

        auto next = WebRequest::Get(server.Url());
        ASSERT_TRUE(PumpUntilDone(*next).done);
        EXPECT_FALSE(next->isNetworkError) << "the next request starts clean: " << next->error;
        EXPECT_EQ(AsString(next->bytes), "clean");
        EXPECT_EQ(server.connections(), 2) << "on a new connection";
    }
}

// The same arrival with an honest length: no false alarm.
TEST(OverLongBody, AnExactBodyIsNotFlagged) {
    const std::string body(100000, 'a');
    ScriptedServer server({{{{Header(body.size())}, {body, 20ms}}}});
    auto req = WebRequest::Get(server.Url());
    ASSERT_TRUE(PumpUntilDone(*req).done);
    EXPECT_FALSE(req->isNetworkError) << req->error;
    EXPECT_TRUE(AsString(req->bytes) == body);
}

} // namespace
