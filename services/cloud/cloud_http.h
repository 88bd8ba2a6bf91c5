// CloudHttp: the one way the cloud clients talk to the backend. It sends a request through the
// engine's WebRequest (so answers arrive on the main loop, inside its pump) with the bearer
// token in the Authorization header only, the settings' timeouts, size cap and trust anchor,
// and turns the outcome into a CloudStatus plus the parsed JSON body. Deliberately no retries
// and no token handling of its own: the clients above decide what a 401 or a timeout means.
#pragma once

#include "engine/web_request.h"
#include "services/cloud/cloud_status.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace pj {

struct CloudAnswer {
    CloudStatus status;
    nlohmann::json body; // parsed JSON of a 2xx answer (when asked for), else null
    std::vector<std::uint8_t> bytes; // the raw answer
    std::string etag; // the ETag header, when sent
};

class CloudHttp {
public:
    using Handler = std::function<void(CloudAnswer&)>;
    enum class Body { Json, Raw };

    explicit CloudHttp(CloudSettings settings);
    // Requests still in flight are aborted and their handlers never run.
    ~CloudHttp();
    CloudHttp(const CloudHttp&) = delete;
    CloudHttp& operator=(const CloudHttp&) = delete;

    // `bearer` may be empty (no Authorization header). `what` names the step in log lines
    // ("CloudDatabase.Read Users/abc"). JSON bodies of 2xx answers are parsed (nesting capped);
    // one that does not parse gives BadAnswer.
    void Send(WebRequest::Method method, const std::string& url, std::string body, const std::string& bearer, std::string what,
              Handler handler, Body expect = Body::Json, std::vector<std::pair<std::string, std::string>> headers = {});
    // Answers `status` like a request would, from the next pump: for input refused before sending.
    void Refuse(const std::string& what, CloudStatus status, Handler handler);

    const CloudSettings& settings() const { return settings_; }
    std::size_t InFlight() const;

    // Maps a finished request onto a status (exposed for tests and the fuzz target).
    static CloudStatus StatusOf(const WebRequest& req, const std::string& what);

private:
    CloudSettings settings_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
    std::vector<std::weak_ptr<WebRequest>> inFlight_;
};

// Percent-encodes one path segment (every byte outside A-Z a-z 0-9 - . _ ~).
std::string EncodePathSegment(std::string_view segment);
// Percent-encodes a query value.
std::string EncodeQueryValue(std::string_view value);

} // namespace pj
