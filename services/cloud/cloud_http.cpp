// CloudHttp: sending, status mapping and answer parsing; see the header.
#include "services/cloud/cloud_http.h"

#include "services/cloud/cloud_log.h"
#include "services/cloud/data_snapshot.h"

#include <algorithm>

namespace pj {

using nlohmann::json;

namespace {

// Turns an engine web request into a CloudStatus and a CloudAnswer. Send builds the options, keeps
// a weak reference to the request and attaches a callback; once the request is done, that callback
// maps the outcome through StatusOf and then parses the body if JSON was asked for. Refuse takes
// the same callback route for input that is never sent. Both callbacks hold a weak copy of alive_,
// so destroying the client silences them.
CloudError FromFailure(WebRequest::Failure f) {
    switch (f) {
        case WebRequest::Failure::Refused: return CloudError::Refused;
        case WebRequest::Failure::Unreachable: return CloudError::Offline;
        case WebRequest::Failure::Timeout: return CloudError::Timeout;
        case WebRequest::Failure::Dropped: return CloudError::Dropped;
        case WebRequest::Failure::TooLarge: return CloudError::TooLarge;
        case WebRequest::Failure::Tls: return CloudError::Tls;
        default: return CloudError::Network;
    }
}

CloudError FromStatus(long status) {
    switch (status) {
        case 400: return CloudError::BadRequest;
        case 401: return CloudError::Unauthorized;
        case 403: return CloudError::Forbidden;
        case 404: return CloudError::NotFound;
        case 409: return CloudError::Conflict;
        // 413 means our request was too big, so it is not TooLarge, which stands for an answer
        // over the size cap.
        case 413: return CloudError::BadRequest;
        case 503: return CloudError::Unavailable;
        default: return CloudError::HttpError;
    }
}

// The backend's {"error": "..."} text, cut short: it goes into log lines.
std::string ServerErrorText(const WebRequest& req) {
    const std::string_view text = req.Text();
    if (text.empty() || text.size() > 4096) return {};
    // With exceptions off, malformed text yields a discarded value, which fails the object test
    // below and gives an empty detail.
    json v = json::parse(text.begin(), text.end(), nullptr, false);
    if (!v.is_object()) return {};
    auto it = v.find("error");
    if (it == v.end() || !it->is_string()) return {};
    std::string e = it->get<std::string>();
    if (e.size() > 160) e.resize(160);
    return e;
}

} // namespace

// A transport failure is looked at first, then the HTTP status. Anything below 400 keeps the
// default code None and an empty message, so a 304 counts as ok.
CloudStatus CloudHttp::StatusOf(const WebRequest& req, const std::string& what) {
    CloudStatus s;
    s.httpStatus = req.responseCode;
    if (req.isNetworkError) {
        s.code = FromFailure(req.failure);
        s.message = what + ": " + CloudErrorName(s.code) + ": " + req.error;
    } else if (req.responseCode >= 400) {
        s.code = FromStatus(req.responseCode);
        const std::string detail = ServerErrorText(req);
        s.message = what + ": " + CloudErrorName(s.code) + " (" + std::to_string(req.responseCode) +
                    (detail.empty() ? "" : " " + detail) + ")";
    }
    // Masks the finished sentence, because the step name, the transport error and the server's
    // text could each carry a token.
    s.message = cloud::MaskSecrets(s.message);
    return s;
}

CloudHttp::CloudHttp(CloudSettings settings) : settings_(std::move(settings)) {}

CloudHttp::~CloudHttp() {
    alive_.reset(); // handlers check it first: none runs after this
    // The list holds weak references, so requests that are already gone are skipped.
    for (auto& weak : inFlight_)
        if (auto req = weak.lock()) req->Abort();
}

std::size_t CloudHttp::InFlight() const {
    return static_cast<std::size_t>(std::count_if(inFlight_.begin(), inFlight_.end(), [](const auto& w) {
        auto r = w.lock();
        // A finished request may still be held by someone, so a live pointer alone does not count
        // as in flight.
        return r && !r->IsDone();
    }));
}

void CloudHttp::Send(WebRequest::Method method, const std::string& url, std::string body, const std::string& bearer,
                     std::string what, Handler handler, Body expect, std::vector<std::pair<std::string, std::string>> headers) {
    WebRequest::Options o;
    o.timeoutSeconds = settings_.requestSeconds;
    o.stallSeconds = settings_.stallSeconds;
    o.connectSeconds = settings_.connectSeconds;
    o.maxBodyBytes = settings_.maxAnswerBytes;
    o.caFile = settings_.caFile;
    o.headers = std::move(headers);
    if (!bearer.empty()) o.headers.emplace_back("Authorization", "Bearer " + bearer);
    if (!body.empty()) o.headers.emplace_back("Content-Type", "application/json");
    o.headers.emplace_back("Accept", expect == Body::Json ? "application/json" : "*/*");
    if (!settings_.keepAlive) o.headers.emplace_back("Connection", "close");

    // Drops entries of destroyed requests on each send; otherwise the list would grow by one for
    // every request made.
    std::erase_if(inFlight_, [](const auto& w) { return w.expired(); });
    auto req = WebRequest::Send(method, url, std::move(body), std::move(o));
    inFlight_.push_back(req);
    std::weak_ptr<int> alive = alive_;
    // The callback does not capture `this`, which may be gone by then. That works because StatusOf
    // is static and the rest is moved or copied in.
    req->OnDone([alive, what = std::move(what), handler = std::move(handler), expect](WebRequest& r) {
        if (alive.expired()) return;
        CloudAnswer answer;
        answer.status = StatusOf(r, what);
        answer.etag = r.GetResponseHeader("etag");
        // A 304 carries no body, and parsing empty text would turn it into BadAnswer; it is passed
        // on as ok with a null body. Any other ok answer must hold JSON, so an empty 200 ends as
        // BadAnswer.
        if (answer.status.ok() && expect == Body::Json && r.responseCode != 304) {
            const std::string_view text = r.Text();
            // The depth scan uses no recursion and runs before the parser builds a tree from the
            // text.
            if (!JsonDepthWithin(text, kMaxSnapshotDepth)) {
                answer.status = {CloudError::BadAnswer, r.responseCode, what + ": bad answer: nested too deep"};
            } else {
                answer.body = json::parse(text.begin(), text.end(), nullptr, false);
                if (answer.body.is_discarded()) {
                    // Handlers get null here, never the parser's discarded marker.
                    answer.body = nullptr;
                    answer.status = {CloudError::BadAnswer, r.responseCode, what + ": bad answer: malformed JSON"};
                }
            }
        }
        // Moved out last, since the parsing above still reads the request's text. Failed answers
        // hand over their bytes too.
        answer.bytes = std::move(r.bytes);
        if (handler) handler(answer);
    });
}

// The handler gets the caller's status unchanged, not one mapped by StatusOf. The request is not
// added to inFlight_, so InFlight does not count it and the destructor does not abort it; the
// alive check alone stops a late handler.
void CloudHttp::Refuse(const std::string& what, CloudStatus status, Handler handler) {
    auto req = WebRequest::Failed(what, status.message);
    std::weak_ptr<int> alive = alive_;
    req->OnDone([alive, status = std::move(status), handler = std::move(handler)](WebRequest&) {
        if (alive.expired()) return;
        CloudAnswer answer;
        answer.status = status;
        if (handler) handler(answer);
    });
}

std::string EncodePathSegment(std::string_view segment) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(segment.size());
    // Unsigned matters: a negative char shifted right would index outside kHex.
    for (unsigned char c : segment) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
                           c == '_' || c == '~';
        if (plain) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            // High half first: "/" is 0x2F, giving 2 and 15, so "%2F". A slash inside a key
            // therefore cannot split the path.
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

// The same strict set serves here: "&" and "=" are escaped, and a space becomes "%20", not "+".
std::string EncodeQueryValue(std::string_view value) { return EncodePathSegment(value); }

} // namespace pj
