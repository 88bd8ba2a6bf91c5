// CloudStatus helpers: names, the strict integer and float readings, back-off.
#include "services/cloud/cloud_status.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

namespace pj {

// Classifies errors as worth retrying or not, names them for messages, reads numbers strictly from
// text and computes retry waits. The number readers share one trimming step and return nothing
// instead of a partial value. The only state is the attempt count, which NextDelay advances on
// each call until the caller resets it.
bool CloudStatus::Retryable() const {
    switch (code) {
        case CloudError::Offline:
        case CloudError::Refused:
        case CloudError::Timeout:
        case CloudError::Dropped:
        case CloudError::Network:
        case CloudError::Unavailable: return true;
        default: return false;
    }
}

const char* CloudErrorName(CloudError code) {
    switch (code) {
        case CloudError::None: return "ok";
        case CloudError::Offline: return "offline";
        case CloudError::Refused: return "server not running";
        case CloudError::Timeout: return "timeout";
        case CloudError::Dropped: return "connection dropped";
        case CloudError::TooLarge: return "answer too large";
        case CloudError::Tls: return "untrusted certificate";
        case CloudError::Network: return "network error";
        case CloudError::BadRequest: return "bad request";
        case CloudError::Unauthorized: return "not signed in";
        case CloudError::Forbidden: return "not allowed";
        case CloudError::NotFound: return "not found";
        case CloudError::Conflict: return "conflict";
        case CloudError::Unavailable: return "server busy";
        case CloudError::HttpError: return "http error";
        case CloudError::BadAnswer: return "bad answer";
    }
    // The switch has no default, so compilers can warn about an unnamed enumerator; only a value
    // outside the enum gets here.
    return "unknown";
}

namespace {

std::string_view TrimSpaces(std::string_view s) {
    const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!s.empty() && space(s.front())) s.remove_prefix(1);
    while (!s.empty() && space(s.back())) s.remove_suffix(1);
    return s;
}

} // namespace

std::optional<std::int32_t> ParseInt32(std::string_view text) {
    std::string_view s = TrimSpaces(text);
    bool negative = false;
    if (!s.empty() && (s.front() == '-' || s.front() == '+')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    // Tested after the sign is removed, so a lone "-" is absent too.
    if (s.empty() || s.size() > 32) return std::nullopt;
    std::int64_t v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return std::nullopt;
        v = v * 10 + (c - '0');
        // Checking at every digit keeps v small enough that the next multiplication cannot
        // overflow 64 bits. Exactly 2147483648 is let through, because with a minus sign it is a
        // valid INT32_MIN; without one the range test below rejects it.
        if (v > std::int64_t{1} << 31) return std::nullopt; // past any 32-bit magnitude
    }
    if (negative) v = -v;
    if (v < INT32_MIN || v > INT32_MAX) return std::nullopt;
    return static_cast<std::int32_t>(v);
}

std::optional<float> ParseFloat(std::string_view text) {
    const std::string s(TrimSpaces(text));
    if (s.empty()) return std::nullopt;
    const char* begin = s.c_str();
    char* end = nullptr;
    const float v = std::strtof(begin, &end);
    // strtof stops at the first character it cannot use, so "1.5x" leaves `end` short of the
    // text's end. "1e50" overflows to infinity and is refused as well.
    if (end != begin + s.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

double Backoff::NextDelay(double random01) {
    // Capping the exponent keeps the power from growing without bound. With the defaults, attempt
    // 3 gives 8 s, and attempt 9 gives 512 s, cut to 300.
    const double base = std::min(max_, first_ * std::pow(factor_, std::min(attempts_, 60)));
    ++attempts_;
    // Scales by 0.5 to 1: a base of 8 s with random01 0.5 waits 6 s.
    return base * (0.5 + 0.5 * std::clamp(random01, 0.0, 1.0));
}

} // namespace pj
