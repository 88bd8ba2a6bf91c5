// ServerOptions: every setting of a backend, with the defaults a laptop demo wants, read from
// command-line switches and PJ_SERVER_* environment variables (switches win). Secrets are
// settings too, but left empty they come from the data folder (secrets.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "server/store.h"

namespace pj::server {

struct ServerOptions {
    std::string dataDir = "pondjump-data";
    std::string host = "127.0.0.1";
    int port = 8080; // 0: any free port
    std::string database; // empty: SQLite in the data folder; else see OpenStore
    std::string tlsCert, tlsKey; // both set: HTTPS
    std::string configFile; // empty: <dataDir>/remote_config.json
    int configPollMs = 1000;
    size_t threads = 64; // worker threads = connections served at once
    int readTimeoutSec = 5; // per read: a silent peer is cut after this
    int writeTimeoutSec = 5;
    int keepAliveSec = 5;
    size_t maxBodyBytes = 256 * 1024;
    int passwordIterations = 600000; // PBKDF2-HMAC-SHA256 for new passwords
    int64_t socialTokenSeconds = 30 * 24 * 3600;
    int64_t cloudTokenSeconds = 3600;
    std::string signingKey; // empty: <dataDir>/signing.key
    std::string operatorToken; // empty: <dataDir>/operator.token
    std::string issuer = "pondjump-backend";
    StoreOptions store;
};

// Reads PJ_SERVER_* variables into `options`; false with `error` naming a variable whose value
// does not read (a secret under 16 characters, a port out of range, ...). Empty ones are ignored.
bool ApplyEnvironment(ServerOptions& options, std::string& error);
// Reads switches from args (after the subcommand); false with `error` on an unknown or bad one.
// Leftover positional arguments go to `rest`.
bool ParseSwitches(const std::vector<std::string>& args, ServerOptions& options, std::vector<std::string>& rest,
                   std::string& error);
std::string SwitchHelp();

} // namespace pj::server
