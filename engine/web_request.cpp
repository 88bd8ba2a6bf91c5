// WebRequest on libcurl's multi interface. One process-wide multi handle; Pump() drives it
// without blocking, so curl callbacks (body, headers, progress) and our completion callbacks
// all run on the thread that pumps: the main thread. Redirects may only lead to http(s), so
// an answer from a server can never make us read a local file. Two checks are our own:
// the stall watchdog (curl's low-speed check averages over seconds and rounds to whole ones)
// and a body longer than its Content-Length (curl stops at the length and reports success).
// Request headers and bodies are handed to curl and never logged: they may carry a token.
#include "engine/web_request.h"

#include "engine/log.h"
#include "engine/net_url.h"

#include "engine/engine.h"

#include <curl/curl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace pj {

struct WebRequest::Transfer {
    CURL* easy = nullptr;
    char errbuf[CURL_ERROR_SIZE] = {};
    std::string statusLine;
    std::string filePath; // file and package addresses: for "File not found" texts
    double timeoutSeconds = 0;
    double stallSeconds = 0; // 0: no watchdog
    std::chrono::steady_clock::time_point lastByte;
    bool http = false;
    bool plainHttp = false; // not TLS: what waits on the socket is the server's own bytes
    long long declared = -1; // this answer's Content-Length (GET), -1 when none
    bool excess = false; // more body came than the Content-Length curl stopped at
    std::size_t maxBody = 0;
    curl_slist* headers = nullptr;
    ~Transfer() {
        if (easy != nullptr) curl_easy_cleanup(easy);
        curl_slist_free_all(headers);
    }
};

namespace {

struct Settings {
    std::string assetsRoot;
    std::string caFile;
    long connectMs = 10000;
    double stallSeconds = 30;
    std::size_t maxBody = std::size_t{512} << 20;
};

Settings& Config() {
    static Settings s;
    return s;
}

std::string Lower(std::string_view s) {
    std::string out(s);
    for (auto& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n')) s.remove_suffix(1);
    return s;
}

std::string FindAssetsRoot() {
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        for (auto dir = exe.parent_path(); !dir.empty(); dir = dir.parent_path()) {
            const auto candidate = dir / "assets" / "package";
            if (std::filesystem::is_directory(candidate, ec)) return candidate.string();
            if (dir == dir.root_path()) break;
        }
    }
    return (std::filesystem::current_path(ec) / "assets" / "package").string();
}

std::string Seconds(double s) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", s);
    return buf;
}

} // namespace

// Owner of the multi handle and of every request in flight (so a request whose caller only
// kept a callback still completes).
struct WebRequestPump {
    CURLM* multi = nullptr;
    std::vector<std::shared_ptr<WebRequest>> active;
    std::vector<std::shared_ptr<WebRequest>> callbacks; // done, callback not yet run
    std::vector<std::shared_ptr<WebRequest>> running; // scratch, reused across frames
    std::vector<curl_socket_t> sockets; // open plain-http sockets
    bool pumping = false;

    static WebRequestPump& Get() {
        static WebRequestPump pump;
        return pump;
    }

    WebRequestPump() {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        multi = curl_multi_init();
    }
    ~WebRequestPump() {
        for (auto& r : active) {
            if (r->transfer_ && r->transfer_->easy) curl_multi_remove_handle(multi, r->transfer_->easy);
            r->transfer_.reset();
        }
        curl_multi_cleanup(multi);
    }

    static std::size_t OnBody(char* data, std::size_t size, std::size_t n, void* user) {
        auto* req = static_cast<WebRequest*>(user);
        const std::size_t len = size * n;
        WebRequest::Transfer& t = *req->transfer_;
        t.lastByte = std::chrono::steady_clock::now();
        if (req->bytes.size() + len > t.maxBody) return 0; // curl fails with a write error
        req->bytes.insert(req->bytes.end(), reinterpret_cast<std::uint8_t*>(data), reinterpret_cast<std::uint8_t*>(data) + len);
        // curl reads a body no further than its Content-Length, so with the last declared byte
        // in hand anything still on the connection is more body than the server declared. Looked
        // at now, before curl may close the socket (a server that ends with "Connection: close").
        if (t.plainHttp && t.declared >= 0 && req->bytes.size() == static_cast<std::size_t>(t.declared) &&
            Get().BytesWaiting(t.easy))
            t.excess = true;
        return len;
    }

    static std::size_t OnHeader(char* data, std::size_t size, std::size_t n, void* user) {
        auto* req = static_cast<WebRequest*>(user);
        const std::size_t len = size * n;
        req->transfer_->lastByte = std::chrono::steady_clock::now();
        const std::string_view line = Trim({data, len});
        if (line.starts_with("HTTP/")) {
            // A new status line: the headers of a redirect before it are not this answer's.
            req->responseHeaders.clear();
            req->transfer_->excess = false;
            req->transfer_->declared = -1;
            req->transfer_->statusLine = std::string(line);
            return len;
        }
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos || colon == 0) return len;
        std::string name = Lower(Trim(line.substr(0, colon)));
        const std::string_view value = Trim(line.substr(colon + 1));
        if (name == "content-length" && req->method == WebRequest::Method::Get) {
            std::size_t expect = 0;
            if (std::from_chars(value.data(), value.data() + value.size(), expect).ec == std::errc{}) {
                req->bytes.reserve(std::min(expect, req->transfer_->maxBody));
                req->transfer_->declared = static_cast<long long>(expect);
            }
        }
        req->responseHeaders[std::move(name)] = std::string(value);
        return len;
    }

    // A body longer than its Content-Length that arrived with the headers: curl's only word on
    // it is this informational line (it then closes the connection).
    static int OnDebug(CURL*, curl_infotype type, char* data, std::size_t size, void* user) {
        if (type != CURLINFO_TEXT) return 0;
        constexpr std::string_view kExcess = "Excess found";
        if (std::string_view(data, size).starts_with(kExcess)) static_cast<WebRequest*>(user)->transfer_->excess = true;
        return 0;
    }

    // Plain-http sockets are opened and closed here, so a transfer's socket can be found from
    // its ports while it runs (curl names the socket only once a transfer is done).
    static curl_socket_t OpenSocket(void* pump, curlsocktype, curl_sockaddr* addr) {
        const curl_socket_t fd = ::socket(addr->family, addr->socktype | SOCK_CLOEXEC, addr->protocol);
        if (fd != CURL_SOCKET_BAD) static_cast<WebRequestPump*>(pump)->sockets.push_back(fd);
        return fd;
    }
    static int CloseSocket(void* pump, curl_socket_t fd) {
        auto& open = static_cast<WebRequestPump*>(pump)->sockets;
        open.erase(std::remove(open.begin(), open.end(), fd), open.end());
        return ::close(fd);
    }

    // Whether bytes wait unread on the transfer's connection. Excess still on its way at that
    // moment cannot be seen (the song download checks the file itself).
    bool BytesWaiting(CURL* e) const {
        long localPort = 0, peerPort = 0;
        if (curl_easy_getinfo(e, CURLINFO_LOCAL_PORT, &localPort) != CURLE_OK ||
            curl_easy_getinfo(e, CURLINFO_PRIMARY_PORT, &peerPort) != CURLE_OK)
            return false;
        for (const curl_socket_t fd : sockets) {
            sockaddr_storage local{}, peer{};
            socklen_t len = sizeof local;
            if (::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &len) != 0 || PortOf(local) != localPort) continue;
            len = sizeof peer;
            if (::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &len) != 0 || PortOf(peer) != peerPort) continue;
            char probe = 0;
            return ::recv(fd, &probe, 1, MSG_PEEK | MSG_DONTWAIT) > 0;
        }
        return false;
    }

    static long PortOf(const sockaddr_storage& a) {
        if (a.ss_family == AF_INET) return ntohs(reinterpret_cast<const sockaddr_in&>(a).sin_port);
        if (a.ss_family == AF_INET6) return ntohs(reinterpret_cast<const sockaddr_in6&>(a).sin6_port);
        return -1;
    }

    // curl would hand a kept-alive connection with unread bytes, garbage first, to the next
    // request; shut down, it looks dead to curl and is dropped.
    static void DropConnection(CURL* e) {
        curl_socket_t fd = CURL_SOCKET_BAD;
        if (curl_easy_getinfo(e, CURLINFO_ACTIVESOCKET, &fd) == CURLE_OK && fd != CURL_SOCKET_BAD) ::shutdown(fd, SHUT_RDWR);
    }

    static int OnProgress(void* user, curl_off_t dltotal, curl_off_t dlnow, curl_off_t, curl_off_t) {
        auto* req = static_cast<WebRequest*>(user);
        if (dltotal > 0)
            req->downloadProgress = std::min(1.0f, static_cast<float>(static_cast<double>(dlnow) / static_cast<double>(dltotal)));
        return 0;
    }

    void Fail(WebRequest& req, std::string text, WebRequest::Failure failure = WebRequest::Failure::Other) {
        req.isNetworkError = true;
        req.failure = failure;
        req.error = std::move(text);
        Finish(req);
    }

    void Finish(WebRequest& req) {
        req.done_ = true;
        if (req.onDone_) callbacks.push_back(req.shared_from_this());
    }

    std::shared_ptr<WebRequest> Start(std::shared_ptr<WebRequest> req, WebRequest::Options options, std::string body) {
        const net::Target target = net::Resolve(req->url, WebRequest::AssetsRoot());
        if (target.scheme == net::Scheme::Invalid) {
            Log::Warn("WebRequest: " + target.error);
            Fail(*req, target.error);
            return req;
        }
        const bool fetch = req->method == WebRequest::Method::Get || req->method == WebRequest::Method::Head;
        if (!fetch && target.scheme != net::Scheme::Http) {
            Fail(*req, "Only http(s) addresses take this method: " + req->url);
            return req;
        }
        for (const auto& [name, value] : options.headers) {
            // A line break would start a header (or a request) of the caller's text's choosing.
            const auto bad = [](char c) { return c == '\r' || c == '\n' || c == '\0'; };
            if (name.empty() || std::any_of(name.begin(), name.end(), [&](char c) { return bad(c) || c == ':'; }) ||
                std::any_of(value.begin(), value.end(), bad)) {
                Fail(*req, "Request header with a line break or a bad name refused: " + req->url);
                return req;
            }
        }
        auto t = std::make_unique<WebRequest::Transfer>();
        t->easy = curl_easy_init();
        t->filePath = target.filePath;
        t->timeoutSeconds = options.timeoutSeconds;
        t->stallSeconds = options.stallSeconds > 0 ? options.stallSeconds : Config().stallSeconds;
        t->lastByte = std::chrono::steady_clock::now();
        t->maxBody = options.maxBodyBytes > 0 ? options.maxBodyBytes : Config().maxBody;
        if (t->easy == nullptr) {
            Fail(*req, "Cannot start request: out of memory");
            return req;
        }
        CURL* e = t->easy;
        const Settings& cfg = Config();
        const bool http = target.scheme == net::Scheme::Http;
        t->http = http;
        t->plainHttp = http && target.transportUrl.starts_with("http:");
        curl_easy_setopt(e, CURLOPT_URL, target.transportUrl.c_str());
        curl_easy_setopt(e, CURLOPT_PRIVATE, req.get());
        curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->errbuf);
        curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, http ? "http,https" : "file");
        curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &WebRequestPump::OnBody);
        curl_easy_setopt(e, CURLOPT_WRITEDATA, req.get());
        curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &WebRequestPump::OnHeader);
        curl_easy_setopt(e, CURLOPT_HEADERDATA, req.get());
        curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, &WebRequestPump::OnProgress);
        curl_easy_setopt(e, CURLOPT_XFERINFODATA, req.get());
        if (req->method == WebRequest::Method::Head) curl_easy_setopt(e, CURLOPT_NOBODY, 1L);
        if (http) {
            // Only fetches follow redirects: a write goes where it was sent or nowhere.
            curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, fetch ? 1L : 0L);
            curl_easy_setopt(e, CURLOPT_MAXREDIRS, 5L);
            curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
            curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS,
                             options.connectSeconds > 0 ? std::max(1L, std::lround(options.connectSeconds * 1000))
                                                        : cfg.connectMs);
            // Verbose only feeds OnDebug (nothing is printed): it is how an over-long body shows.
            curl_easy_setopt(e, CURLOPT_VERBOSE, 1L);
            curl_easy_setopt(e, CURLOPT_DEBUGFUNCTION, &WebRequestPump::OnDebug);
            curl_easy_setopt(e, CURLOPT_DEBUGDATA, req.get());
            if (t->plainHttp) {
                curl_easy_setopt(e, CURLOPT_OPENSOCKETFUNCTION, &WebRequestPump::OpenSocket);
                curl_easy_setopt(e, CURLOPT_OPENSOCKETDATA, this);
                curl_easy_setopt(e, CURLOPT_CLOSESOCKETFUNCTION, &WebRequestPump::CloseSocket);
                curl_easy_setopt(e, CURLOPT_CLOSESOCKETDATA, this);
            }
            curl_easy_setopt(e, CURLOPT_USERAGENT, "Pondjump/0.1");
            const std::string& ca = !options.caFile.empty() ? options.caFile : cfg.caFile;
            if (!ca.empty()) curl_easy_setopt(e, CURLOPT_CAINFO, ca.c_str());
            SetMethod(*req, *t, body, options);
        }
        if (options.timeoutSeconds > 0)
            curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(std::ceil(options.timeoutSeconds * 1000)));
        if (curl_multi_add_handle(multi, e) != CURLM_OK) {
            Fail(*req, "Cannot start request for " + req->url);
            return req;
        }
        req->transfer_ = std::move(t);
        active.push_back(req);
        return req;
    }

    static void SetMethod(const WebRequest& req, WebRequest::Transfer& t, const std::string& body,
                          const WebRequest::Options& options) {
        using M = WebRequest::Method;
        CURL* e = t.easy;
        for (const auto& [name, value] : options.headers) t.headers = curl_slist_append(t.headers, (name + ": " + value).c_str());
        if (req.method != M::Get && req.method != M::Head) {
            // No "Expect: 100-continue" wait before a larger body.
            t.headers = curl_slist_append(t.headers, "Expect:");
            // curl would call a body a form; without a type of the caller's it is plain bytes.
            const bool typed = std::any_of(options.headers.begin(), options.headers.end(),
                                           [](const auto& h) { return Lower(h.first) == "content-type"; });
            if (!typed) t.headers = curl_slist_append(t.headers, "Content-Type: application/octet-stream");
            static constexpr const char* kNames[] = {"GET", "HEAD", "POST", "PUT", "PATCH", "DELETE"};
            curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, kNames[static_cast<int>(req.method)]);
            if (!body.empty() || req.method != M::Delete) {
                curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
                curl_easy_setopt(e, CURLOPT_COPYPOSTFIELDS, body.c_str());
            }
        }
        if (t.headers != nullptr) curl_easy_setopt(e, CURLOPT_HTTPHEADER, t.headers);
    }

    static WebRequest::Failure FailureOf(CURLcode code, long osErrno) {
        using F = WebRequest::Failure;
        switch (code) {
            case CURLE_COULDNT_RESOLVE_HOST:
            case CURLE_COULDNT_RESOLVE_PROXY: return F::Unreachable;
            case CURLE_COULDNT_CONNECT: return osErrno == ECONNREFUSED ? F::Refused : F::Unreachable;
            case CURLE_OPERATION_TIMEDOUT: return F::Timeout;
            case CURLE_WRITE_ERROR: return F::TooLarge;
            case CURLE_PEER_FAILED_VERIFICATION:
            case CURLE_SSL_CONNECT_ERROR:
            case CURLE_SSL_CERTPROBLEM:
            case CURLE_SSL_CACERT_BADFILE: return F::Tls;
            case CURLE_GOT_NOTHING:
            case CURLE_RECV_ERROR:
            case CURLE_SEND_ERROR:
            case CURLE_PARTIAL_FILE: return F::Dropped;
            default: return F::Other;
        }
    }

    std::string Describe(const WebRequest& req, CURLcode code, long osErrno) const {
        const WebRequest::Transfer& t = *req.transfer_;
        const std::string detail = t.errbuf[0] != '\0' ? std::string(t.errbuf) : std::string(curl_easy_strerror(code));
        switch (code) {
            case CURLE_COULDNT_RESOLVE_HOST: return "Cannot resolve destination host (" + detail + "): " + req.url;
            case CURLE_COULDNT_CONNECT:
                if (osErrno == ECONNREFUSED) return "Cannot connect to destination host: connection refused: " + req.url;
                return "Cannot connect to destination host (" + detail + "): " + req.url;
            case CURLE_OPERATION_TIMEDOUT:
                if (t.timeoutSeconds > 0 && std::strstr(t.errbuf, "Operation timed out") != nullptr)
                    return "Request timeout: no complete answer within " + Seconds(t.timeoutSeconds) + " s: " + req.url;
                return "Request timeout (" + detail + "): " + req.url;
            case CURLE_FILE_COULDNT_READ_FILE: {
                std::error_code ec;
                if (!std::filesystem::exists(t.filePath, ec)) return "File not found: " + t.filePath;
                return "Cannot read file: " + t.filePath;
            }
            case CURLE_WRITE_ERROR: return "Answer larger than " + std::to_string(t.maxBody) + " bytes: " + req.url;
            case CURLE_TOO_MANY_REDIRECTS: return "Too many redirects: " + req.url;
            case CURLE_UNSUPPORTED_PROTOCOL:
                // curl's code for an answer without a status line too (HTTP/0.9 is refused).
                if (std::strstr(t.errbuf, "HTTP/0.9") != nullptr) return "Not an HTTP answer (" + detail + "): " + req.url;
                return "Redirected to an address that is not http(s): " + req.url;
            case CURLE_PEER_FAILED_VERIFICATION:
            case CURLE_SSL_CONNECT_ERROR: return "Secure connection failed (" + detail + "): " + req.url;
            default: return std::string(curl_easy_strerror(code)) + " (" + detail + "): " + req.url;
        }
    }

    void Complete(WebRequest& req, CURLcode code) {
        CURL* e = req.transfer_->easy;
        curl_easy_getinfo(e, CURLINFO_RESPONSE_CODE, &req.responseCode);
        long osErrno = 0;
        curl_easy_getinfo(e, CURLINFO_OS_ERRNO, &osErrno);
        if (code != CURLE_OK) {
            req.isNetworkError = true;
            req.failure = FailureOf(code, osErrno);
            req.error = Describe(req, code, osErrno);
        } else if (req.transfer_->excess) {
            // What arrived is not the file the server sent: a cut copy must not pass as whole.
            DropConnection(e);
            req.isNetworkError = true;
            req.failure = WebRequest::Failure::Other;
            req.error = "Answer longer than its Content-Length (" + std::to_string(req.ContentLength()) +
                        " bytes declared, more sent): " + req.url;
        } else {
            req.downloadProgress = 1.0f;
            if (req.responseCode >= 400) {
                req.isHttpError = true;
                const std::string& status = req.transfer_->statusLine;
                req.error = status.empty() ? "HTTP error " + std::to_string(req.responseCode) : status;
            }
        }
        curl_multi_remove_handle(multi, e);
        req.transfer_.reset();
        Finish(req);
    }

    void Pump() {
        if (pumping || (active.empty() && callbacks.empty())) return;
        pumping = true;
        if (!active.empty()) {
            int still = 0;
            curl_multi_perform(multi, &still);
            int left = 0;
            while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
                if (msg->msg != CURLMSG_DONE) continue;
                WebRequest* req = nullptr;
                curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &req);
                const CURLcode code = msg->data.result;
                auto it = std::find_if(active.begin(), active.end(), [&](const auto& p) { return p.get() == req; });
                if (it == active.end()) continue;
                std::shared_ptr<WebRequest> keep = *it; // Finish may queue it for its callback
                active.erase(it);
                Complete(*keep, code);
            }
            EndStalled();
        }
        RunCallbacks();
        pumping = false;
    }

    // The watchdog: after curl has read what arrived, a transfer that has had no byte for its
    // stall limit ends. Checked at each pump, so it is as precise as the frame rate.
    void EndStalled() {
        const auto now = std::chrono::steady_clock::now();
        std::size_t i = 0;
        while (i < active.size()) {
            WebRequest& req = *active[i];
            const WebRequest::Transfer* t = req.transfer_.get();
            if (t == nullptr || t->stallSeconds <= 0 ||
                std::chrono::duration<double>(now - t->lastByte).count() < t->stallSeconds) {
                ++i;
                continue;
            }
            std::shared_ptr<WebRequest> keep = active[i];
            active.erase(active.begin() + static_cast<std::ptrdiff_t>(i));
            curl_easy_getinfo(t->easy, CURLINFO_RESPONSE_CODE, &req.responseCode);
            const std::string text = "Request timeout: stalled, no data for " + Seconds(t->stallSeconds) + " s: " + req.url;
            Log::Warn("WebRequest: " + text);
            curl_multi_remove_handle(multi, t->easy);
            req.transfer_.reset();
            Fail(req, text, WebRequest::Failure::Timeout);
        }
    }

    void RunCallbacks() {
        running.swap(callbacks); // callbacks may start requests, which queue into `callbacks`
        for (auto& req : running) {
            auto cb = std::move(req->onDone_);
            req->onDone_ = nullptr;
            if (!cb) continue;
            try {
                cb(*req);
            } catch (const std::exception& ex) {
                Log::Error(std::string("WebRequest: completion handler of ") + req->url + " threw: " + ex.what());
            }
        }
        running.clear();
    }

    void Abort(WebRequest& req) {
        if (req.done_) return;
        auto it = std::find_if(active.begin(), active.end(), [&](const auto& p) { return p.get() == &req; });
        std::shared_ptr<WebRequest> keep;
        if (it != active.end()) {
            keep = *it;
            active.erase(it);
        }
        if (req.transfer_) {
            curl_multi_remove_handle(multi, req.transfer_->easy);
            req.transfer_.reset();
        }
        Fail(req, "Request aborted: " + req.url);
    }
};

WebRequest::~WebRequest() = default;

namespace {

// The hook holds a token; when its engine goes, the token goes with the hook, so the next
// request hooks the pump into whichever engine is live then (tests make many in turn).
void HookIntoEngine() {
    static std::weak_ptr<int> hookAlive;
    Engine* engine = Engine::TryCurrent();
    if (engine == nullptr || !hookAlive.expired()) return;
    auto token = std::make_shared<int>(0);
    hookAlive = token;
    engine->AddFrameHook([token] { WebRequest::Pump(); });
}

} // namespace

std::shared_ptr<WebRequest> WebRequest::Start(std::string url, Method method, Options options, std::string body) {
    HookIntoEngine();
    std::shared_ptr<WebRequest> req(new WebRequest()); // private constructor: make_shared cannot reach it
    req->url = std::move(url);
    req->method = method;
    return WebRequestPump::Get().Start(std::move(req), std::move(options), std::move(body));
}

std::shared_ptr<WebRequest> WebRequest::Send(Method method, std::string url, std::string body, Options options) {
    return Start(std::move(url), method, std::move(options), std::move(body));
}

std::shared_ptr<WebRequest> WebRequest::Get(std::string url, Options options) {
    return Start(std::move(url), Method::Get, options);
}

std::shared_ptr<WebRequest> WebRequest::Head(std::string url, Options options) {
    return Start(std::move(url), Method::Head, options);
}

std::shared_ptr<WebRequest> WebRequest::Failed(std::string url, std::string error) {
    HookIntoEngine();
    std::shared_ptr<WebRequest> req(new WebRequest());
    req->url = std::move(url);
    WebRequestPump::Get().Fail(*req, std::move(error));
    return req;
}

std::string WebRequest::GetResponseHeader(std::string_view name) const {
    const auto it = responseHeaders.find(Lower(name));
    return it == responseHeaders.end() ? std::string() : it->second;
}

std::int64_t WebRequest::ContentLength() const {
    const std::string v = GetResponseHeader("content-length");
    std::int64_t n = -1;
    if (v.empty() || std::from_chars(v.data(), v.data() + v.size(), n).ec != std::errc{} || n < 0) return -1;
    return n;
}

void WebRequest::Abort() { WebRequestPump::Get().Abort(*this); }

void WebRequest::OnDone(std::function<void(WebRequest&)> callback) {
    const bool queued = static_cast<bool>(onDone_);
    onDone_ = std::move(callback);
    if (done_ && onDone_ && !queued) WebRequestPump::Get().callbacks.push_back(shared_from_this());
}

void WebRequest::Pump() { WebRequestPump::Get().Pump(); }

std::size_t WebRequest::ActiveCount() { return WebRequestPump::Get().active.size(); }

void WebRequest::SetAssetsRoot(std::string folder) { Config().assetsRoot = std::move(folder); }

const std::string& WebRequest::AssetsRoot() {
    auto& root = Config().assetsRoot;
    if (root.empty()) root = FindAssetsRoot();
    return root;
}

std::string WebRequest::PackageUrl() { return "jar:file://" + AssetsRoot() + "!/assets/"; }

void WebRequest::SetCaFile(std::string path) { Config().caFile = std::move(path); }

void WebRequest::SetTimeouts(double connectSeconds, double stallSeconds) {
    Config().connectMs = std::max(1L, static_cast<long>(std::lround(connectSeconds * 1000)));
    Config().stallSeconds = stallSeconds > 0 ? stallSeconds : 0;
}

void WebRequest::SetMaxBodyBytes(std::size_t limit) { Config().maxBody = limit; }

} // namespace pj
