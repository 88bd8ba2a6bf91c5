// RemoteConfigClient: conditional fetches of the tuning document; see the header.
#include "services/cloud/remote_config_client.h"

#include "services/cloud/cloud_log.h"
#include "services/cloud/data_snapshot.h"

#include <algorithm>

namespace pj {

using nlohmann::json;

bool ParseTuningDocument(std::string_view text, RemoteConfigClient::Values& out, std::string& error) {
    // Must come before json::parse, so that deep nesting is refused before the parser recurses
    // into it. A nested value this lets through is still turned down by the loop below.
    if (!JsonDepthWithin(text, 2)) {
        error = "tuning document is not flat";
        return false;
    }
    json v = json::parse(text.begin(), text.end(), nullptr, false);
    // Exceptions are off in the parse call, so malformed text comes back as a discarded value.
    // That is no object either, and is told apart only for the message.
    if (!v.is_object()) {
        error = v.is_discarded() ? "tuning document is malformed JSON" : "tuning document is not an object";
        return false;
    }
    // Collected aside, so a bad value late in the document leaves `out` untouched.
    RemoteConfigClient::Values values;
    for (const auto& [key, value] : v.items()) {
        if (value.is_string()) values.emplace(key, value.get<std::string>());
        else if (value.is_number() || value.is_boolean()) values.emplace(key, value.dump());
        else {
            // The key comes from the answer, so at most 64 bytes of it go into the message.
            error = "tuning value of \"" + key.substr(0, 64) + "\" is not a text";
            return false;
        }
    }
    out = std::move(values);
    return true;
}

RemoteConfigClient::RemoteConfigClient(CloudSettings settings, double pollSeconds)
    : http_(std::move(settings)), pollSeconds_(std::max(1.0, pollSeconds)) {}

void RemoteConfigClient::Fetch() {
    // Only one request runs at a time; a call during a fetch is dropped, not queued.
    if (fetching_) return;
    fetching_ = true;
    std::vector<std::pair<std::string, std::string>> headers;
    // Sending the tag back lets the server answer 304 without a body; before the first tagged
    // document there is none to send.
    if (!etag_.empty()) headers.emplace_back("If-None-Match", etag_);
    http_.Send(
        WebRequest::Method::Get, http_.settings().baseUrl + "/config", {}, {}, "RemoteConfigClient.Fetch",
        [this](CloudAnswer& a) {
            // Cleared before any early return below; left set after an error, it would block Fetch
            // and Step for good.
            fetching_ = false;
            fetchedOnce_ = true;
            // Failed answers restart the timer too, so an unreachable server is not asked again
            // each frame. With 300 seconds and an answer at 12, the next fetch is due at 312.
            lastAnswerAt_ = now_;
            lastStatus_ = a.status;
            if (!a.status.ok()) {
                cloud::LogWarn("Pondjump " + a.status.message);
                return;
            }
            // A 304 passes the ok() test above but brings no document, so it has to leave before
            // the parsing.
            if (a.status.httpStatus == 304) return;
            Values next;
            std::string error;
            // A view into the answer's bytes, not a copy; the parsed values own their texts, so
            // nothing refers to it after the handler.
            const std::string_view text(reinterpret_cast<const char*>(a.bytes.data()), a.bytes.size());
            if (!ParseTuningDocument(text, next, error)) {
                lastStatus_ = {CloudError::BadAnswer, a.status.httpStatus, "RemoteConfigClient.Fetch: " + error};
                cloud::LogWarn("Pondjump " + lastStatus_.message);
                return; // the last good document stays
            }
            // A tag that cannot be sent back as a header is not kept.
            etag_ = a.etag.find_first_of("\r\n") == std::string::npos ? a.etag : std::string();
            // By now the new tag is kept even if the values are the same. haveDocument_ lets a
            // first document that is empty still raise OnUpdate, although it equals the empty
            // values_.
            if (haveDocument_ && next == values_) return;
            haveDocument_ = true;
            values_ = std::move(next);
            // Raised after values_ is replaced, so a listener that calls GetFloat or GetInt
            // already reads the new document.
            OnUpdate.Invoke(values_);
        },
        CloudHttp::Body::Raw, std::move(headers));
}

void RemoteConfigClient::Step(double now) {
    // Noted even while a fetch is under way, because the answer handler stamps lastAnswerAt_ with
    // this clock.
    now_ = now;
    if (fetching_) return;
    if (!fetchedOnce_ || now - lastAnswerAt_ >= pollSeconds_) Fetch();
}

float RemoteConfigClient::GetFloat(std::string_view key, float fallback) const {
    // Values compares with std::less<>, so the string_view is looked up without building a
    // std::string.
    auto it = values_.find(key);
    if (it == values_.end()) return fallback;
    return ParseFloat(it->second).value_or(fallback);
}

int RemoteConfigClient::GetInt(std::string_view key, int fallback) const {
    auto it = values_.find(key);
    if (it == values_.end()) return fallback;
    // A text that ParseInt32 does not accept gives the fallback, just like a missing key.
    return ParseInt32(it->second).value_or(fallback);
}

std::string RemoteConfigClient::GetString(std::string_view key, std::string_view fallback) const {
    // Only a missing key gives the fallback; a key with an empty text returns that empty text.
    auto it = values_.find(key);
    return it == values_.end() ? std::string(fallback) : it->second;
}

} // namespace pj
