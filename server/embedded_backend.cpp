// EmbeddedBackend: a BackendServer on loopback with settings for one player's device.
#include "server/embedded_backend.h"

#include <fstream>
#include <sstream>

#include "server/accounts.h"
#include "server/backend_server.h"
#include "server/server_log.h"

namespace pj::server {

EmbeddedBackend::EmbeddedBackend() = default;
EmbeddedBackend::~EmbeddedBackend() { Stop(); }

bool EmbeddedBackend::Start(const Settings& settings, std::string& error) {
    // A repeated Start keeps the server already held and ignores the new settings; call Stop first
    // to change them.
    if (server_) return true;
    ServerOptions o;
    o.dataDir = settings.dataDir;
    o.host = "127.0.0.1";
    // Port 0 makes the OS pick a free port, so the address is known only after Start.
    o.port = 0;
    o.threads = settings.threads;
    o.passwordIterations = settings.passwordIterations;
    o.configPollMs = 2000;
    try {
        auto server = std::make_unique<BackendServer>(o);
        if (!settings.seedFile.empty()) {
            std::ifstream in(settings.seedFile);
            std::stringstream text;
            text << in.rdbuf();
            // With exceptions off, a missing or malformed file yields a discarded value, which
            // costs a warning but does not stop the start.
            const auto seed = nlohmann::json::parse(text.str(), nullptr, false);
            if (!in || seed.is_discarded()) ServerLog::Warn("embedded backend: seed file " + settings.seedFile + " not read");
            else ApplySeed(server->store(), seed, o.passwordIterations);
        }
        // Seeding comes first, so the seeded accounts exist before the first request. If anything
        // throws, server_ stays null and the local pointer destroys the unfinished server.
        server->Start();
        server_ = std::move(server);
        return true;
    } catch (const std::exception& e) {
        error = e.what();
        return false;
    }
}

void EmbeddedBackend::Stop() {
    if (server_) server_->Stop();
    server_.reset();
}

bool EmbeddedBackend::running() const { return server_ && server_->running(); }
std::string EmbeddedBackend::BaseUrl() const { return server_ ? server_->BaseUrl() : std::string(); }
std::string EmbeddedBackend::GraphBase() const { return server_ ? server_->BaseUrl() + "/graph/" : std::string(); }
int EmbeddedBackend::port() const { return server_ ? server_->port() : 0; }

AccountResult EmbeddedBackend::AddAccount(const NewAccount& account) {
    if (!server_) return {{}, 503, "the backend is not running"};
    try {
        // Exceptions become a 503 result, so callers handle a store failure like a stopped
        // backend.
        return CreateAccount(server_->store(), account, server_->options().passwordIterations);
    } catch (const std::exception& e) {
        return {{}, 503, e.what()};
    }
}

bool EmbeddedBackend::AddFriends(const std::string& a, const std::string& b, std::string& error) {
    if (!server_) {
        error = "the backend is not running";
        return false;
    }
    try {
        return MakeFriends(server_->store(), a, b, error);
    } catch (const std::exception& e) {
        error = e.what();
        return false;
    }
}

} // namespace pj::server
