// LocalBackend: the in-process backend or a named server; see the header.
#include "services/cloud/local_backend.h"

#include "engine/file_system.h"
#include "engine/log.h"
#include "server/embedded_backend.h"

namespace pj {

bool NormalizeBackendUrl(const std::string& url, std::string& out, std::string& error) {
    // Index just past the scheme, 7 or 8: where the host starts, and the point the trimming of
    // slashes below may not cross.
    std::size_t rest = 0;
    if (url.starts_with("http://")) rest = 7;
    else if (url.starts_with("https://")) rest = 8;
    else {
        error = "backend address must start with http:// or https://";
        return false;
    }
    // The bytes are read as unsigned, since with a signed char those from 0x80 up would be
    // negative and be refused as control characters.
    for (unsigned char c : url)
        if (c <= 0x20 || c == 0x7f) {
            error = "backend address holds a space or a control character";
            return false;
        }
    if (url.find_first_of("?#") != std::string::npos) {
        error = "backend address may not have a query or fragment";
        return false;
    }
    const std::size_t slash = url.find('/', rest);
    const std::string authority = url.substr(rest, slash == std::string::npos ? std::string::npos : slash - rest);
    if (authority.empty() || authority.front() == ':') {
        error = "backend address has no host";
        return false;
    }
    if (authority.find('@') != std::string::npos) {
        // It would be sent to the server and shown in logs as part of every address.
        error = "backend address may not carry a user name or password";
        return false;
    }
    out = url;
    while (out.size() > rest && out.back() == '/') out.pop_back();
    return true;
}

LocalBackend::LocalBackend() = default;

LocalBackend::~LocalBackend() { Stop(); }

bool LocalBackend::Start(const Settings& settings, std::string& error) {
    // Whatever ran before is stopped first, so a failed Start also ends the earlier backend.
    Stop();
    // Filled aside and moved into client_ only on success; a failed Start leaves the previous
    // client settings as they were.
    CloudSettings client;
    client.caFile = settings.caFile;
    if (!settings.backendUrl.empty()) {
        if (!NormalizeBackendUrl(settings.backendUrl, client.baseUrl, error)) return false;
        // The trailing slash is needed: IdentityClient appends "me" directly to graphBase.
        client.graphBase = client.baseUrl + "/graph/";
        Log::Info("Pondjump LocalBackend: using the backend at " + client.baseUrl);
    } else {
        auto dir = FileSystem::ResolveInDataFolder(settings.folder, &error);
        if (!dir) {
            error = "backend folder refused: " + error;
            return false;
        }
        auto backend = std::make_unique<server::EmbeddedBackend>();
        server::EmbeddedBackend::Settings s;
        s.dataDir = *dir;
        s.threads = settings.threads;
        // Until it has started, the backend is owned by this function alone, so a failure destroys
        // it on return and embedded_ stays null.
        if (!backend->Start(s, error)) {
            error = "in-process backend did not start: " + error;
            return false;
        }
        client.baseUrl = backend->BaseUrl();
        client.graphBase = backend->GraphBase();
        client.keepAlive = false;
        embedded_ = std::move(backend);
        Log::Info("Pondjump LocalBackend: in-process backend at " + client.baseUrl);
    }
    client_ = std::move(client);
    running_ = true;
    return true;
}

bool LocalBackend::AddAccount(const std::string& account, const std::string& name, const std::string& password,
                              std::string& error) {
    if (!embedded_) {
        error = "no in-process backend";
        return false;
    }
    const server::AccountResult r = embedded_->AddAccount({account, name, password, ""});
    // 409 is the HTTP status for a conflict, here an account that exists already, so repeating the
    // call at every start succeeds.
    if (r.status == 0 || r.status == 409) return true;
    error = r.error;
    return false;
}

void LocalBackend::Stop() {
    // May be called repeatedly, as Start and the destructor both do: without an in-process backend
    // only the flag is cleared.
    if (embedded_) {
        embedded_->Stop();
        embedded_.reset();
    }
    running_ = false;
}

} // namespace pj
