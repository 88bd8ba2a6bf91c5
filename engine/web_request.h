// WebRequest: GET and HEAD of http(s)://, file:// and package ("jar:file://...!/assets/<file>")
// addresses on libcurl's multi interface, pumped once per frame on the main thread; results
// and completion callbacks therefore only change on the main thread, inside Pump().
// Send() adds the other methods with a body and request headers, for the cloud clients.
// Deliberately no cookies, multipart forms or streaming uploads: bodies are small texts.
//
//   auto req = pj::WebRequest::Get(pj::WebRequest::PackageUrl() + "song.mp3");
//   co_await req;                          // in a routine: resumes once IsDone()
//   if (req->isNetworkError || req->isHttpError) Log::Warn(req->error); else Use(req->bytes);
//
// With an Engine, the pump runs as a frame hook (registered at the first request); without
// one (tests, tools), call WebRequest::Pump() yourself.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pj {

struct WebRequestOptions {
    double timeoutSeconds = 0; // whole request; 0 = no limit beyond the stall timeout
    // How long the request may receive no byte at all (headers or body) before it fails;
    // 0 = the process-wide limit of SetTimeouts. Any positive value holds to a pump.
    double stallSeconds = 0;
    double connectSeconds = 0; // 0 = the process-wide limit of SetTimeouts
    // Sent as given ("Authorization", "Bearer ..."). Never logged: they may hold a token.
    std::vector<std::pair<std::string, std::string>> headers;
    std::string caFile; // trust anchors for https; empty = SetCaFile's, else the system's
    std::size_t maxBodyBytes = 0; // largest answer kept; 0 = the process-wide SetMaxBodyBytes
};

class WebRequest : public std::enable_shared_from_this<WebRequest> {
public:
    enum class Method { Get, Head, Post, Put, Patch, Delete };
    // Why a request got no answer, for callers that react differently (try later, say offline).
    enum class Failure {
        None, // an answer came (it may still be an HTTP error)
        Refused, // nobody listens at that address (server not running)
        Unreachable, // no route: name not resolved, network down (offline)
        Timeout, // connect, whole-request or stall limit reached
        Dropped, // the connection broke mid-answer (server went away), or nothing came back
        TooLarge, // the answer passed the body limit
        Tls, // the peer's certificate was refused, or the handshake failed
        Other // a bad address, a file that is missing, an abort, a bad redirect
    };
    using Options = WebRequestOptions;

    // Start the request at once. Never null; an address that cannot be fetched gives a request
    // that is already done with isNetworkError and an error text.
    static std::shared_ptr<WebRequest> Get(std::string url, Options options = {});
    static std::shared_ptr<WebRequest> Head(std::string url, Options options = {});
    // Any method on http(s) addresses, with `body` sent as is (application/octet-stream unless
    // a Content-Type header is given).
    static std::shared_ptr<WebRequest> Send(Method method, std::string url, std::string body, Options options = {});
    // A request that is already done with isNetworkError and `error`, sending nothing: for a
    // caller that refuses its own input yet answers like any request, from the next Pump().
    static std::shared_ptr<WebRequest> Failed(std::string url, std::string error);

    // Results: written only by Pump() (and Abort), read-only for callers.
    std::string url;
    Method method = Method::Get;
    float downloadProgress = 0; // 0..1; stays 0 while the size is unknown, 1 once complete
    bool isNetworkError = false; // no answer: refused, timeout, stall, missing file, bad address,
        // or a body longer than its Content-Length (not the file sent)
    Failure failure = Failure::None; // the kind of network error; None when isNetworkError is false
    bool isHttpError = false; // an answer with status 400 or above (bytes hold its body)
    std::string error; // empty when neither flag is set
    long responseCode = 0; // HTTP status; 0 for file and package addresses
    std::vector<std::uint8_t> bytes;
    std::map<std::string, std::string> responseHeaders; // names in lower case

    bool IsDone() const { return done_; }
    std::string_view Text() const { return {reinterpret_cast<const char*>(bytes.data()), bytes.size()}; }
    // Case-insensitive; empty when absent.
    std::string GetResponseHeader(std::string_view name) const;
    // The Content-Length header as a number (HEAD of a file or server), -1 when unknown.
    std::int64_t ContentLength() const;

    // Ends the request with isNetworkError and "Request aborted"; nothing if already done.
    void Abort();
    // Runs once on the main thread when the request is done (from the next Pump() if it
    // already is). Set it right after Get/Head.
    void OnDone(std::function<void(WebRequest&)> callback);

    // Advances every transfer and runs completion callbacks. Cheap and allocation-free when
    // nothing is in flight. Reentrant calls (from a callback) return at once.
    static void Pump();
    static std::size_t ActiveCount();

    // Folder that package addresses map to. Default: the nearest "assets/package" above the
    // running program, else "assets/package" under the working folder.
    static void SetAssetsRoot(std::string folder);
    static const std::string& AssetsRoot();
    // "jar:file://" + package path + "!/assets/", the prefix of shipped files.
    static std::string PackageUrl();

    // Extra certificate bundle for https (a self-signed test server); peers are always verified.
    static void SetCaFile(std::string path);
    // Connect timeout, and how long a transfer may deliver nothing before it fails (our own
    // watchdog, checked at every pump against a monotonic clock, so 0.3 means 0.3; 0 or less
    // turns it off).
    static void SetTimeouts(double connectSeconds, double stallSeconds);
    // Largest body kept in memory; a larger answer fails with a clear error.
    static void SetMaxBodyBytes(std::size_t limit);

    ~WebRequest();
    WebRequest(const WebRequest&) = delete;
    WebRequest& operator=(const WebRequest&) = delete;

    struct Transfer; // libcurl state, private to web_request.cpp

private:
    WebRequest() = default;
    static std::shared_ptr<WebRequest> Start(std::string url, Method method, Options options, std::string body = {});
    friend struct WebRequestPump;

    bool done_ = false;
    std::function<void(WebRequest&)> onDone_;
    std::unique_ptr<Transfer> transfer_;
};

} // namespace pj
