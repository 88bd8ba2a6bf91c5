// LocalBackend: where the game's cloud clients find the backend. By default it starts the
// backend inside the game's process (SQLite under the data folder, a free loopback port, its
// own worker threads) and stops it cleanly at exit; with a backend address (the game's
// `--backend URL`) it starts nothing and points the clients at that server. The only game-side
// file that sees server/: the clients themselves only ever get the address.
#pragma once

#include "services/cloud/cloud_status.h"

#include <memory>
#include <string>

namespace pj {
namespace server {
class EmbeddedBackend;
}

class LocalBackend {
public:
    struct Settings {
        std::string backendUrl; // "--backend URL": use that server; empty: in-process
        std::string folder = "backend"; // inside the data folder, for the in-process store
        std::size_t threads = 4;
        std::string caFile; // trust anchor for an https backend with its own certificate
    };

    LocalBackend();
    ~LocalBackend(); // Stop()
    LocalBackend(const LocalBackend&) = delete;
    LocalBackend& operator=(const LocalBackend&) = delete;

    // False with a readable `error` (a refused address, a data folder or store that cannot be
    // opened); nothing is left running then.
    bool Start(const Settings& settings, std::string& error);
    void Stop();
    bool running() const { return running_; }
    bool inProcess() const { return embedded_ != nullptr; }

    // Addresses and trust anchor for every cloud client.
    const CloudSettings& clientSettings() const { return client_; }
    // The player's account on the in-process backend (one that exists already is fine). False
    // with `error` without an in-process backend or when the account is refused.
    bool AddAccount(const std::string& account, const std::string& name, const std::string& password, std::string& error);
    // The in-process backend (operator work such as the device's account), or null.
    server::EmbeddedBackend* embedded() { return embedded_.get(); }

private:
    std::unique_ptr<server::EmbeddedBackend> embedded_;
    CloudSettings client_;
    bool running_ = false;
};

// The form of a usable backend address: http or https, a host, an optional port and path, no
// user name or password, query or fragment. Gives it without a trailing "/".
bool NormalizeBackendUrl(const std::string& url, std::string& out, std::string& error);

} // namespace pj
