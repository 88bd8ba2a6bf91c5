// FaultServer: a cpp-httplib server on 127.0.0.1 (free port) that answers chosen paths with
// chosen faults, so download code can be tried against each way a real store goes wrong:
// an error status, a connection reset or closed mid-body, a stall after some bytes, a
// Content-Length shorter or longer than the body, a slow drip, or a normal file.
// Routes may be changed while it runs; Start/Stop are thread-safe and Stop ends stalls and
// drips at once. Deliberately GET/HEAD only, plain HTTP, one request per connection.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace httplib {
class Server;
}

namespace pj::test {

class FaultServer {
public:
    struct Route {
        enum class Kind { File, Status, ResetAfter, CloseAfter, StallAfter, ShortLength, LongLength, Drip };
        Kind kind = Kind::File;
        std::string body;
        std::string contentType = "application/octet-stream";
        int status = 200;
        std::size_t after = 0; // ResetAfter/CloseAfter/StallAfter: bytes sent first
        std::size_t declaredLength = 0; // ShortLength/LongLength: the Content-Length sent
        std::chrono::milliseconds stall{0};
        std::size_t bytesPerSecond = 0; // Drip

        // The body with its true length.
        static Route File(std::string body, std::string contentType = "application/octet-stream");
        // An error status (404, 500, ...) with a short body.
        static Route Status(int status, std::string body = {});
        // `after` bytes, then a TCP reset (RST): the client's read fails.
        static Route ResetAfter(std::string body, std::size_t after);
        // `after` bytes, then an orderly close (FIN) before the declared length.
        static Route CloseAfter(std::string body, std::size_t after);
        // `after` bytes, then nothing for `stall`, then the rest of the body.
        static Route StallAfter(std::string body, std::size_t after, std::chrono::milliseconds stall);
        // Declares `declared` (< body size) bytes but sends the whole body.
        static Route ShortLength(std::string body, std::size_t declared);
        // Declares `declared` (> body size) bytes, sends the body, then closes.
        static Route LongLength(std::string body, std::size_t declared);
        // The whole body at about `bytesPerSecond`, in small pieces.
        static Route Drip(std::string body, std::size_t bytesPerSecond);
    };

    FaultServer();
    ~FaultServer(); // Stop()
    FaultServer(const FaultServer&) = delete;
    FaultServer& operator=(const FaultServer&) = delete;

    // Any path without a route answers 404 "no route".
    void Serve(const std::string& path, Route route);
    void Remove(const std::string& path);
    // GET and HEAD requests seen for `path` since the route was last set.
    int Hits(const std::string& path) const;

    // Listens on a fresh free port; true once it accepts. A second Start while running is a
    // no-op; after Stop, Start listens again (on a new port).
    bool Start();
    // Ends stalls and drips, closes the listener and waits for its threads. Afterwards the
    // port refuses connections.
    void Stop();
    bool running() const;
    int port() const;
    std::string Url(const std::string& path) const; // path starts with "/"

private:
    struct Served {
        Route route;
        int hits = 0;
    };
    struct Live; // one httplib server and its listening thread

    bool Lookup(const std::string& path, Route& out);
    bool Sleep(std::chrono::milliseconds d); // false when Stop() cut it short

    mutable std::mutex routesMutex_;
    std::map<std::string, Served> routes_;

    mutable std::mutex lifeMutex_; // Start/Stop
    std::unique_ptr<Live> live_;
    int port_ = 0;

    std::mutex stopMutex_;
    std::condition_variable stopCv_;
    bool stopping_ = false;
};

} // namespace pj::test
