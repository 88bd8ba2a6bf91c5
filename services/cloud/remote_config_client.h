// RemoteConfigClient: fetches the backend's tuning document (key -> text) with its entity tag,
// at start and then on a timer. An unchanged document (304, or the same values under a new
// tag) raises nothing; a changed one raises OnUpdate once with the whole new map. Values are
// texts with typed lookups and fallbacks. Deliberately unaware of the tuning store: the one
// line that feeds it is TuningFeed (tuning_feed.h), wired by whoever picks the providers.
#pragma once

#include "engine/event.h"
#include "services/cloud/cloud_http.h"

#include <map>
#include <string>
#include <string_view>

namespace pj {

class RemoteConfigClient {
public:
    using Values = std::map<std::string, std::string, std::less<>>;

    // `pollSeconds`: the timer between fetches (a setting; at least 1 s).
    explicit RemoteConfigClient(CloudSettings settings, double pollSeconds = 300);

    // Fetches now unless a fetch is under way.
    void Fetch();
    // Call once per frame with the real-time clock: fetches at the first call and then
    // `pollSeconds` after the last answer.
    void Step(double now);

    const Values& values() const { return values_; }
    const std::string& etag() const { return etag_; }
    bool fetching() const { return fetching_; }
    const CloudStatus& lastStatus() const { return lastStatus_; }
    double pollSeconds() const { return pollSeconds_; }

    bool HasKey(std::string_view key) const { return values_.find(key) != values_.end(); }
    float GetFloat(std::string_view key, float fallback) const;
    int GetInt(std::string_view key, int fallback) const;
    std::string GetString(std::string_view key, std::string_view fallback) const;

    // Once per changed document, with the new map (also held in values()).
    Event<const Values&> OnUpdate;

private:
    CloudHttp http_;
    double pollSeconds_;
    Values values_;
    std::string etag_;
    bool fetching_ = false;
    bool fetchedOnce_ = false;
    bool haveDocument_ = false;
    double lastAnswerAt_ = 0;
    double now_ = 0;
    CloudStatus lastStatus_;
};

// The tuning document: a flat object whose values are texts (numbers and booleans are taken
// as their JSON text). False with `error` when it is not an object or a value is an object,
// list or null.
bool ParseTuningDocument(std::string_view json, RemoteConfigClient::Values& out, std::string& error);

} // namespace pj
