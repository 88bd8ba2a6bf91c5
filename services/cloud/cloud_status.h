// CloudStatus: how a request to the backend ended, as one code a controller can branch on
// (offline, server down, refused by the rules, a bad answer...), with the HTTP status and a
// log-safe sentence. Also the strict "text -> 32-bit integer" reading every record value goes
// through, and a small retry back-off. Deliberately no retry loop of its own: when and whether
// to try again is the caller's choice.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pj {

// Where the clients find the backend and how long they wait for it. Addresses and limits are
// settings (the boot fills them from the in-process backend or --backend URL).
struct CloudSettings {
    std::string baseUrl; // "http://127.0.0.1:8080", no trailing slash
    std::string graphBase; // baseUrl + "/graph/": "/me", friends, picture addresses
    std::string caFile; // trust anchor for https (a self-signed test server); empty: system CAs
    double connectSeconds = 10; // to open the connection
    double requestSeconds = 30; // for the whole answer
    double stallSeconds = 15; // with no byte at all (a peer that stops sending)
    std::size_t maxAnswerBytes = std::size_t{8} << 20; // a larger answer fails as TooLarge
    // Off for the in-process backend: a connection kept open would hold its stop at exit for
    // the server's keep-alive time, and a loopback connect costs next to nothing.
    bool keepAlive = true;
};

enum class CloudError {
    None,
    Offline, // no route to the server: no network, name not resolved
    Refused, // nothing listens there: the server is not running
    Timeout, // no (complete) answer in time, or the peer stalled
    Dropped, // the server went away mid-answer
    TooLarge, // the answer passed the size cap
    Tls, // the server's certificate was not trusted
    Network, // another transport failure (bad address, aborted)
    BadRequest, // 400: a path or value the backend does not take
    Unauthorized, // 401: token missing, forged or expired: sign in again
    Forbidden, // 403: the rules refuse this to this player
    NotFound, // 404
    Conflict, // 409
    Unavailable, // 503: the store failed; try again
    HttpError, // any other status of 400 or above
    BadAnswer, // a 2xx answer that is not what the endpoint sends (malformed JSON, wrong shape)
};

struct CloudStatus {
    CloudError code = CloudError::None;
    long httpStatus = 0; // 0 when no answer came
    std::string message; // for logs: never holds a token

    bool ok() const { return code == CloudError::None; }
    // A transport failure or a 503: the same request may work later.
    bool Retryable() const;
    // No network at all, as opposed to a server that refuses connections.
    bool IsOffline() const { return code == CloudError::Offline; }
    bool IsRefused() const { return code == CloudError::Refused; }
};

const char* CloudErrorName(CloudError code);

// The reading every value taken from a record goes through: the value's text, trimmed of
// spaces, an optional sign and decimal digits that fit in 32 bits. Anything else ("12.0",
// "1e3", "", "2147483648", "12abc") is absent, so the caller keeps what it had.
std::optional<std::int32_t> ParseInt32(std::string_view text);
// Finite decimal floats only; "nan", "inf" and trailing text are absent.
std::optional<float> ParseFloat(std::string_view text);

// Exponential back-off for a caller that retries: 1 s, 2 s, 4 s... up to a ceiling, each
// scaled by a jitter in [0.5, 1] so many devices do not come back in step.
class Backoff {
public:
    explicit Backoff(double firstSeconds = 1, double maxSeconds = 300, double factor = 2)
        : first_(firstSeconds), max_(maxSeconds), factor_(factor) {}
    // The wait before the next try; `random01` in [0, 1] (1: the full delay).
    double NextDelay(double random01 = 1.0);
    void Reset() { attempts_ = 0; }
    int attempts() const { return attempts_; }

private:
    double first_, max_, factor_;
    int attempts_ = 0;
};

} // namespace pj
