// FaultServer on cpp-httplib. Faults that need the body cut short use content providers: a
// provider that returns false makes httplib close the connection (an orderly FIN); a reset
// also needs the connection's socket, which httplib does not hand out, so it is found by its
// address pair and closed with SO_LINGER 0 (which sends RST instead of FIN).
#include "tests/support/fault_server.h"

#include "tests/support/loopback.h"

#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <filesystem>

namespace pj::test {

namespace {

// Tests register a Route per path, and the request handler turns a private copy of it into either
// a plain response or a content provider that misbehaves on purpose. Three mutexes divide the
// state: routesMutex_ guards the route table and hit counts, stopMutex_ with stopCv_ guards the
// flag that interrupts waits, and lifeMutex_ serialises Start and Stop and covers the port.
// Handlers take the first two but not lifeMutex_, which Stop holds while joining the server
// thread; a handler that took it would deadlock there. Timed waits in providers go through Sleep
// so that Stop can end them early.
constexpr std::size_t kPiece = 64 * 1024;

// The server side of the connection 127.0.0.1:localPort <- 127.0.0.1:remotePort in this
// process, -1 when not found. The client's end (same process) has the ports swapped.
int FindServerSocket(int localPort, int remotePort) {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", ec)) {
        const std::string name = entry.path().filename().string();
        int fd = -1;
        if (std::from_chars(name.data(), name.data() + name.size(), fd).ec != std::errc{}) continue;
        sockaddr_in local{}, peer{};
        socklen_t len = sizeof local;
        if (::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &len) != 0 || local.sin_family != AF_INET ||
            ntohs(local.sin_port) != localPort)
            continue;
        // getsockname overwrote len with the size of the address it returned, so it is set again
        // before reuse.
        len = sizeof peer;
        if (::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &len) == 0 && ntohs(peer.sin_port) == remotePort) return fd;
    }
    return -1;
}

// Aborts the connection with RST. The fd number stays open on a fresh unconnected socket, so
// httplib's own shutdown/close later hit that one and never a reused number.
bool ResetConnection(int localPort, int remotePort) {
    const int fd = FindServerSocket(localPort, remotePort);
    if (fd < 0) return false;
    // Must be set before dup2 below, because linger takes effect at the moment the connection is
    // closed.
    const linger abort{1, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
    const int placeholder = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (placeholder < 0) return false;
    ::dup2(placeholder, fd); // closes the connection: the last reference, linger 0 -> RST
    ::close(placeholder);
    return true;
}

// Writes body[from, to) in pieces; false when the client has gone.
bool WriteRange(httplib::DataSink& sink, const std::string& body, std::size_t from, std::size_t to) {
    // Clamping lets callers pass an offset beyond the body, which then sends everything. A body of
    // 150000 bytes goes out as 65536, 65536 and 18928.
    to = std::min(to, body.size());
    for (std::size_t at = from; at < to;) {
        const std::size_t n = std::min(kPiece, to - at);
        if (!sink.write(body.data() + at, n)) return false;
        at += n;
    }
    return true;
}

} // namespace

using Route = FaultServer::Route;

Route Route::File(std::string body, std::string contentType) {
    Route r;
    r.kind = Kind::File;
    r.body = std::move(body);
    r.contentType = std::move(contentType);
    return r;
}

Route Route::Status(int status, std::string body) {
    Route r;
    r.kind = Kind::Status;
    r.status = status;
    r.body = std::move(body);
    r.contentType = "text/plain";
    return r;
}

// Starts from File for the body and default content type, then replaces the kind; the factories
// below do the same.
Route Route::ResetAfter(std::string body, std::size_t after) {
    Route r = File(std::move(body));
    r.kind = Kind::ResetAfter;
    r.after = after;
    return r;
}

Route Route::CloseAfter(std::string body, std::size_t after) {
    Route r = File(std::move(body));
    r.kind = Kind::CloseAfter;
    r.after = after;
    return r;
}

Route Route::StallAfter(std::string body, std::size_t after, std::chrono::milliseconds stall) {
    Route r = File(std::move(body));
    r.kind = Kind::StallAfter;
    r.after = after;
    r.stall = stall;
    return r;
}

Route Route::ShortLength(std::string body, std::size_t declared) {
    Route r = File(std::move(body));
    r.kind = Kind::ShortLength;
    r.declaredLength = declared;
    return r;
}

Route Route::LongLength(std::string body, std::size_t declared) {
    Route r = File(std::move(body));
    r.kind = Kind::LongLength;
    r.declaredLength = declared;
    return r;
}

Route Route::Drip(std::string body, std::size_t bytesPerSecond) {
    Route r = File(std::move(body));
    r.kind = Kind::Drip;
    // At least 1, because the drip provider divides by the rate.
    r.bytesPerSecond = std::max<std::size_t>(1, bytesPerSecond);
    return r;
}

// The thread uses the server, so it must be joined before this object is destroyed; destroying a
// joinable std::thread would also terminate the process.
struct FaultServer::Live {
    httplib::Server server;
    std::thread thread;
};

FaultServer::FaultServer() = default;

FaultServer::~FaultServer() { Stop(); }

void FaultServer::Serve(const std::string& path, Route route) {
    std::lock_guard lock(routesMutex_);
    // Replaces any earlier entry whole, which also puts its hit count back to zero.
    routes_[path] = Served{std::move(route), 0};
}

void FaultServer::Remove(const std::string& path) {
    std::lock_guard lock(routesMutex_);
    routes_.erase(path);
}

int FaultServer::Hits(const std::string& path) const {
    std::lock_guard lock(routesMutex_);
    const auto it = routes_.find(path);
    return it == routes_.end() ? 0 : it->second.hits;
}

// Copies the route out under the lock, so a response already being sent is unaffected by a later
// Serve or Remove. The hit is counted before any of the answer goes out.
bool FaultServer::Lookup(const std::string& path, Route& out) {
    std::lock_guard lock(routesMutex_);
    const auto it = routes_.find(path);
    if (it == routes_.end()) return false;
    ++it->second.hits;
    out = it->second.route;
    return true;
}

bool FaultServer::Sleep(std::chrono::milliseconds d) {
    std::unique_lock lock(stopMutex_);
    // wait_for returns the predicate's value, so a full wait yields true and a stop yields false.
    // If the flag is already set it returns at once.
    return !stopCv_.wait_for(lock, d, [this] { return stopping_; });
}

bool FaultServer::Start() {
    std::lock_guard life(lifeMutex_);
    if (live_) return true;
    {
        std::lock_guard lock(stopMutex_);
        // Cleared before the new server can accept; left set by an earlier Stop, it would make
        // every Sleep fail immediately.
        stopping_ = false;
    }
    auto live = std::make_unique<Live>();
    // Refers to the heap object, so it stays valid when the unique_ptr is moved into live_ further
    // down.
    httplib::Server& server = live->server;
    // One request per connection: an idle kept-alive connection would hold Stop() for seconds.
    server.set_keep_alive_max_count(1);
    server.Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
        // Shared because httplib calls the content provider after this handler has returned; the
        // lambdas' copies keep the body alive until then.
        auto route = std::make_shared<Route>();
        if (!Lookup(req.path, *route)) {
            res.status = 404;
            res.set_content("no route", "text/plain");
            return;
        }
        const std::string& type = route->contentType;
        const std::size_t size = route->body.size();
        // The providers ignore the offset and length httplib passes in, since each sends
        // everything it has to send within a single call.
        switch (route->kind) {
            case Route::Kind::File: res.set_content(route->body, type); return;
            case Route::Kind::Status:
                res.status = route->status;
                res.set_content(route->body, type);
                return;
            case Route::Kind::ResetAfter: {
                // Copied as values because the provider runs later and should not depend on the
                // request object.
                const int local = req.local_port, remote = req.remote_port;
                res.set_content_provider(
                    size, type, [this, route, local, remote](std::size_t, std::size_t, httplib::DataSink& sink) {
                        // A short pause lets the client read the first bytes before the reset.
                        if (WriteRange(sink, route->body, 0, route->after) && Sleep(std::chrono::milliseconds(50)))
                            ResetConnection(local, remote);
                        // Returned whether or not the reset worked, so httplib gives up on the
                        // response either way.
                        return false;
                    });
                return;
            }
            case Route::Kind::CloseAfter:
                res.set_content_provider(size, type, [route](std::size_t, std::size_t, httplib::DataSink& sink) {
                    WriteRange(sink, route->body, 0, route->after);
                    return false;
                });
                return;
            case Route::Kind::StallAfter:
                res.set_content_provider(size, type, [this, route](std::size_t, std::size_t, httplib::DataSink& sink) {
                    // The steps short-circuit: a client that has gone or a Stop during the stall
                    // gives false, and the rest of the body is not sent.
                    return WriteRange(sink, route->body, 0, route->after) && Sleep(route->stall) &&
                           WriteRange(sink, route->body, route->after, route->body.size());
                });
                return;
            case Route::Kind::ShortLength:
                // httplib passes on whatever the provider writes: the whole body after a short header.
                res.set_content_provider(route->declaredLength, type, [route](std::size_t, std::size_t, httplib::DataSink& sink) {
                    return WriteRange(sink, route->body, 0, route->body.size());
                });
                return;
            case Route::Kind::LongLength:
                res.set_content_provider(route->declaredLength, type, [route](std::size_t, std::size_t, httplib::DataSink& sink) {
                    WriteRange(sink, route->body, 0, route->body.size());
                    return false; // close before the declared length
                });
                return;
            case Route::Kind::Drip:
                res.set_content_provider(size, type, [this, route](std::size_t, std::size_t, httplib::DataSink& sink) {
                    // Pieces of about 20 ms each, paced against the start so the rate holds overall.
                    const std::size_t rate = route->bytesPerSecond;
                    // At 1000 bytes per second a piece is 20 bytes. Below 50 the division gives 0,
                    // so single bytes are sent with longer gaps: 100 ms each at a rate of 10.
                    const std::size_t piece = std::max<std::size_t>(1, rate / 50);
                    const auto start = std::chrono::steady_clock::now();
                    for (std::size_t at = 0; at < route->body.size();) {
                        const std::size_t n = std::min(piece, route->body.size() - at);
                        if (!sink.write(route->body.data() + at, n)) return false;
                        at += n;
                        // Computed from the total sent, so time lost in a slow write, or dropped
                        // when the wait is rounded down to milliseconds, is made up by later
                        // pieces. At 1000 bytes per second, byte 500 is due 500 ms after the
                        // start.
                        const auto due = start + std::chrono::microseconds(at * 1000000 / rate);
                        const auto wait =
                            std::chrono::duration_cast<std::chrono::milliseconds>(due - std::chrono::steady_clock::now());
                        if (wait.count() > 0 && !Sleep(wait)) return false;
                    }
                    return true;
                });
                return;
        }
    });
    // Binding happens here and not on the thread, so the port is known, and a failure reported,
    // before any thread exists.
    const int port = server.bind_to_any_port("127.0.0.1");
    if (port <= 0) return false;
    live->thread = std::thread([s = &live->server] { s->listen_after_bind(); });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // Binding alone does not show that the accept loop has begun, so this polls for up to five
    // seconds.
    while (!server.is_running() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const bool up = server.is_running();
    port_ = port;
    live_ = std::move(live);
    if (!up) {
        live_->server.stop();
        live_->thread.join();
        live_.reset();
    }
    return up;
}

void FaultServer::Stop() {
    std::lock_guard life(lifeMutex_);
    if (!live_) return;
    {
        std::lock_guard lock(stopMutex_);
        // Set under the mutex so that a waiter between testing the flag and blocking cannot miss
        // the notification. It comes before the join, which would otherwise last as long as the
        // longest stall or drip.
        stopping_ = true;
    }
    stopCv_.notify_all();
    live_->server.stop();
    live_->thread.join();
    live_.reset();
}

bool FaultServer::running() const {
    std::lock_guard life(lifeMutex_);
    return live_ != nullptr;
}

int FaultServer::port() const {
    std::lock_guard life(lifeMutex_);
    // 0 until a first successful bind. The number is kept after Stop, so a test can still build a
    // URL to the port that now refuses connections.
    return port_;
}

std::string FaultServer::Url(const std::string& path) const { return LoopbackUrl(port(), path); }

} // namespace pj::test
