// EmbeddedBackend: the backend inside the game's process, so sign-in, records and boards work
// with nothing else running: SQLite in the game's data folder, a free loopback port, a few
// worker threads of its own. Start, ask for the address, Stop (or let it go out of scope).
// Deliberately nothing game-side here: the client only ever sees the address.
#pragma once

#include <memory>
#include <string>

#include "server/accounts.h"
#include "server/server_options.h"

namespace pj::server {

class BackendServer;

class EmbeddedBackend {
public:
    struct Settings {
        std::string dataDir; // e.g. <game data>/backend
        size_t threads = 8;
        int passwordIterations = 600000;
        std::string seedFile; // optional: accounts and friends to create on start
    };

    EmbeddedBackend();
    ~EmbeddedBackend();
    EmbeddedBackend(const EmbeddedBackend&) = delete;
    EmbeddedBackend& operator=(const EmbeddedBackend&) = delete;

    // False with `error` when the store cannot be opened or no port can be bound.
    bool Start(const Settings& settings, std::string& error);
    void Stop();
    bool running() const;

    std::string BaseUrl() const; // "http://127.0.0.1:PORT"
    std::string GraphBase() const; // BaseUrl() + "/graph/": picture addresses and "/me/friends"
    int port() const;
    BackendServer* server() { return server_.get(); }

    // Operator work for the game itself, e.g. the account of the player on this device.
    // Status 503 when the backend is not running.
    AccountResult AddAccount(const NewAccount& account);
    bool AddFriends(const std::string& a, const std::string& b, std::string& error);

private:
    std::unique_ptr<BackendServer> server_;
};

} // namespace pj::server
