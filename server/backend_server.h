// BackendServer: one running backend: the store, the secrets, the tuning document and an HTTP
// (or HTTPS) server with its worker pool, timeouts and body cap, serving the routes of
// backend_routes.cpp on its own threads. Start binds and returns; Stop ends every thread.
// Deliberately no process concerns (signals, daemonising): those belong to server_main.
#pragma once

#include <memory>
#include <string>
#include <thread>

#include "server/server_options.h"

namespace httplib {
class Server;
}

namespace pj::server {

class Store;
class TokenSigner;
class RemoteConfigDoc;

// What the routes share. Owned by the server; handlers run on its worker threads.
struct BackendContext {
    ServerOptions options;
    std::unique_ptr<Store> store;
    std::unique_ptr<TokenSigner> signer;
    std::string operatorToken;
    std::unique_ptr<RemoteConfigDoc> config;
    std::string dummyPasswordHash; // checked for unknown accounts, so both take as long
    std::string baseUrl;
};

// The handlers capture the returned object: keep it until the server has stopped.
std::shared_ptr<void> InstallRoutes(httplib::Server& server, BackendContext& context);

class BackendServer {
public:
    // Opens the store and loads the secrets; throws std::runtime_error (or StoreError) when it cannot.
    explicit BackendServer(ServerOptions options);
    ~BackendServer();
    BackendServer(const BackendServer&) = delete;
    BackendServer& operator=(const BackendServer&) = delete;

    // Binds and starts serving; throws when the address is taken or TLS files do not load.
    void Start();
    void Stop();
    bool running() const;

    int port() const { return port_; }
    std::string BaseUrl() const; // "http://127.0.0.1:PORT", no trailing slash
    Store& store() { return *context_.store; }
    const ServerOptions& options() const { return context_.options; }
    // The operator token of this server, for tooling in the same process (tests, embedding).
    const std::string& operatorToken() const { return context_.operatorToken; }
    const TokenSigner& signer() const { return *context_.signer; }
    RemoteConfigDoc& config() { return *context_.config; }

private:
    BackendContext context_;
    std::unique_ptr<httplib::Server> http_;
    std::shared_ptr<void> routes_;
    std::thread thread_;
    int port_ = 0;
};

} // namespace pj::server
