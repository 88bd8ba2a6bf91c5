// BackendServer: set-up and lifetime of one backend; the routes are in backend_routes.cpp.
#include "server/backend_server.h"

#include <httplib.h>
#include <sys/socket.h>

#include <chrono>
#include <stdexcept>

#include "server/crypto.h"
#include "server/default_remote_config.h"
#include "server/remote_config_doc.h"
#include "server/secrets.h"
#include "server/server_log.h"
#include "server/store.h"
#include "server/token.h"

namespace pj::server {
namespace {

// httplib listens with a backlog of 5: a crowd of games connecting at once would see dropped
// handshakes and retries. Listening again on the bound socket raises the backlog.
template <typename Base>
class WideBacklog : public Base {
public:
    using Base::Base;
    void WidenBacklog() { ::listen(this->svr_sock_, SOMAXCONN); }
};

} // namespace

// Prepares all that the routes need, without opening a port. A failure throws from here, so a
// constructed server has its store, secrets and tuning document.
BackendServer::BackendServer(ServerOptions options) {
    context_.options = std::move(options);
    ServerOptions& o = context_.options;
    // Must come first: the secret files, and by default the tuning file, are placed in this
    // directory.
    EnsureDataDir(o.dataDir);
    context_.store = OpenStore(o.database, o.dataDir, o.store);
    context_.signer = std::make_unique<TokenSigner>(LoadOrCreateSecret(o.dataDir + "/signing.key", o.signingKey), o.issuer);
    context_.operatorToken = LoadOrCreateSecret(o.dataDir + "/operator.token", o.operatorToken);
    const std::string configFile = o.configFile.empty() ? o.dataDir + "/remote_config.json" : o.configFile;
    context_.config = std::make_unique<RemoteConfigDoc>(configFile, o.configPollMs, kDefaultRemoteConfig);
    // Uses the iteration count that new accounts get, so a check against it costs as much as a
    // real one. The random password behind it is kept nowhere.
    context_.dummyPasswordHash = HashPassword(RandomAlnum(16), o.passwordIterations);
}

// Needed before the members go: destroying a thread that is still joinable ends the process.
BackendServer::~BackendServer() { Stop(); }

// Does nothing while a server exists. The failure paths for TLS files and binding clear http_
// again, so a later call can try anew.
void BackendServer::Start() {
    if (http_) return;
    const ServerOptions& o = context_.options;
    // Either file name alone turns TLS on, so a half-filled setting fails below instead of quietly
    // serving plain HTTP.
    const bool tls = !o.tlsCert.empty() || !o.tlsKey.empty();
    if (tls) {
        if (o.tlsCert.empty() || o.tlsKey.empty()) throw std::runtime_error("TLS needs both a certificate and a key");
        http_ = std::make_unique<WideBacklog<httplib::SSLServer>>(o.tlsCert.c_str(), o.tlsKey.c_str());
        if (!http_->is_valid()) {
            http_.reset();
            throw std::runtime_error("cannot load the TLS certificate or key");
        }
    } else {
        http_ = std::make_unique<WideBacklog<httplib::Server>>();
    }
    httplib::Server& http = *http_;
    // One worker per connection served at once; httplib takes ownership of the queue it is given.
    const size_t threads = o.threads;
    // Captures the number by value, because httplib keeps this function and calls it when
    // listening begins.
    http.new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
    http.set_read_timeout(o.readTimeoutSec, 0);
    http.set_write_timeout(o.writeTimeoutSec, 0);
    http.set_keep_alive_timeout(o.keepAliveSec);
    http.set_keep_alive_max_count(100000);
    http.set_payload_max_length(o.maxBodyBytes);
    http.set_tcp_nodelay(true); // small answers go out at once, not after a delayed ACK
    http.set_logger([](const httplib::Request& req, const httplib::Response& res) {
        // Method, trimmed path and status only: headers and bodies carry tokens and passwords.
        ServerLog::Write(res.status >= 500 ? LogLevel::Error : LogLevel::Info,
                         req.method + " " + SafePathForLog(req.path) + " " + std::to_string(res.status));
    });
    http.set_exception_handler([](const httplib::Request& req, httplib::Response& res, std::exception_ptr ep) {
        std::string what = "unknown failure";
        int status = 500;
        // Rethrowing is the way to learn the type. StoreError stands first so that the broader
        // clause does not take it; it becomes a 503, which tells clients to retry. The details go
        // to the log only, the client gets a fixed text.
        try {
            std::rethrow_exception(ep);
        } catch (const StoreError& e) {
            what = e.what();
            status = 503;
        } catch (const std::exception& e) {
            what = e.what();
        } catch (...) {}
        ServerLog::Error(req.method + " " + SafePathForLog(req.path) + " failed: " + what);
        res.status = status;
        res.set_content(status == 503 ? R"({"error":"storage unavailable, try again"})" : R"({"error":"internal error"})",
                        "application/json");
    });
    http.set_error_handler([](const httplib::Request&, httplib::Response& res) {
        // Keeps the answers that handlers wrote for their own refusals. Only errors raised by
        // httplib itself, such as an unknown path, arrive without a body.
        if (!res.body.empty()) return;
        const char* text = res.status == 404 ? "no such endpoint" : res.status == 413 ? "request too large" : "request refused";
        res.set_content(std::string(R"({"error":")") + text + "\"}", "application/json");
    });
    routes_ = InstallRoutes(http, context_);

    // Port 0 lets the system choose, and port_ then holds the real number. Both branches report
    // failure as a value that is not positive.
    if (o.port == 0) port_ = http.bind_to_any_port(o.host);
    else port_ = http.bind_to_port(o.host, o.port) ? o.port : -1;
    if (port_ <= 0) {
        http_.reset();
        routes_.reset();
        throw std::runtime_error("cannot listen on " + o.host + ":" + std::to_string(o.port));
    }
    // The cast must name the type created above, which tls decides. It comes after the bind
    // because the socket does not exist earlier.
    if (tls) static_cast<WideBacklog<httplib::SSLServer>&>(http).WidenBacklog();
    else static_cast<WideBacklog<httplib::Server>&>(http).WidenBacklog();
    const std::string host = o.host == "0.0.0.0" || o.host.empty() ? "127.0.0.1" : o.host;
    context_.baseUrl = std::string(tls ? "https" : "http") + "://" + host + ":" + std::to_string(port_);
    // The port is already bound, so a taken address was reported to the caller of Start and not
    // lost on this thread.
    thread_ = std::thread([this] { http_->listen_after_bind(); });
    // Debian's httplib has no wait_until_ready: poll.
    for (int i = 0; i < 5000 && !http_->is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ServerLog::Info("serving on " + context_.baseUrl + " with " + context_.store->Kind() + ", " + std::to_string(threads) +
                    " workers");
}

void BackendServer::Stop() {
    if (!http_) return;
    // The order matters: stop makes listen_after_bind return, join waits for that, and only then
    // may the server and after it the routes its handlers point to be destroyed.
    http_->stop();
    if (thread_.joinable()) thread_.join();
    http_.reset();
    routes_.reset();
}

bool BackendServer::running() const { return http_ && http_->is_running(); }

std::string BackendServer::BaseUrl() const { return context_.baseUrl; }

} // namespace pj::server
