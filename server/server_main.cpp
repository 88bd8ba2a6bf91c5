// pondjump-server: runs the backend, or does one piece of operator work on its store.
//   pondjump-server [serve] [--seed FILE] [switches]   serve until SIGINT/SIGTERM
//   pondjump-server seed FILE [switches]               create the accounts and friends of a seed file
//   pondjump-server add-account NAME "Display" [ID]    the password is read from standard input
//   pondjump-server add-friends A B                    by account name or social id
#include <signal.h>

#include <fstream>
#include <iostream>
#include <sstream>

#include "server/accounts.h"
#include "server/backend_server.h"
#include "server/secrets.h"
#include "server/server_log.h"
#include "server/store.h"

namespace {

using namespace pj::server;

// Reads the command line, then either serves until a signal arrives or does one operation on the
// store and exits. The first argument picks the command, with serve as the default; the
// environment is applied before the switches, so switches win. Serving hands the options to
// BackendServer, while the other commands open the store directly through OpenFor. The exit code
// is 0 for success, 1 for a failed operation and 2 for bad settings or usage.
int Usage(int code) {
    std::cerr << "usage: pondjump-server [serve] [--seed FILE] [switches]\n"
                 "       pondjump-server seed FILE [switches]\n"
                 "       pondjump-server add-account NAME \"Display name\" [SOCIAL_ID] [switches]  (password on stdin)\n"
                 "       pondjump-server add-friends A B [switches]\n"
                 "switches (each also read from the environment variable in brackets):\n"
              << SwitchHelp();
    return code;
}

bool ReadSeed(const std::string& file, nlohmann::json& seed) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    seed = nlohmann::json::parse(text.str(), nullptr, false);
    // A file that cannot be opened leaves the stream failed, and an empty one does not parse; both
    // end here. The shape of the JSON is not checked at this point.
    if (!in || seed.is_discarded()) {
        std::cerr << "pondjump-server: cannot read the seed file " << file << "\n";
        return false;
    }
    return true;
}

std::unique_ptr<Store> OpenFor(const ServerOptions& o) {
    // The folder must come first: SQLite creates a missing database file but not a missing folder.
    EnsureDataDir(o.dataDir);
    return OpenStore(o.database, o.dataDir, o.store);
}

int Serve(const ServerOptions& options, const std::string& seedFile) {
    // Signals wait for sigwait below; worker threads inherit the blocked mask.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    // Must run before the server is constructed, since a thread started earlier would not have the
    // signals blocked and could be ended by them.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    // Writing to a connection the peer has closed then returns an error instead of ending the
    // process.
    signal(SIGPIPE, SIG_IGN);
    BackendServer server(options);
    if (!seedFile.empty()) {
        nlohmann::json seed;
        if (!ReadSeed(seedFile, seed)) return 1;
        // Applied before Start, so the seeded accounts exist when the first request is served.
        ApplySeed(server.store(), seed, options.passwordIterations);
    }
    server.Start();
    // std::endl flushes, so a program reading this through a pipe sees the address at once.
    std::cout << "pondjump-server listening on " << server.BaseUrl() << std::endl;
    int sig = 0;
    // The main thread sleeps here for as long as the server runs; the blocked signal is taken as a
    // return value, so the shutdown below is ordinary code and not a signal handler.
    sigwait(&stopSignals, &sig);
    ServerLog::Info("stopping on signal " + std::to_string(sig));
    server.Stop();
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string command = "serve";
    // A leading switch means that no command was given: "--port 9000" serves on port 9000.
    if (!args.empty() && !args[0].starts_with("--")) {
        command = args[0];
        args.erase(args.begin());
    }
    if (command == "help" || command == "--help" || command == "-h") return Usage(0);
    std::string seedFile;
    // Taken out before ParseSwitches, which does not know --seed and would refuse it. A --seed at
    // the very end has no value, stays in the list and is reported as unknown.
    for (size_t i = 0; i + 1 < args.size(); ++i) {
        if (args[i] == "--seed") {
            seedFile = args[i + 1];
            args.erase(args.begin() + static_cast<std::ptrdiff_t>(i), args.begin() + static_cast<std::ptrdiff_t>(i) + 2);
            break;
        }
    }
    ServerOptions options;
    std::vector<std::string> rest;
    std::string error;
    if (!ApplyEnvironment(options, error) || !ParseSwitches(args, options, rest, error)) {
        std::cerr << "pondjump-server: " << error << "\n";
        return Usage(2);
    }
    try {
        // Stray positional arguments match no branch and fall through to the usage text at the
        // end.
        if (command == "serve" && rest.empty()) return Serve(options, seedFile);
        if (command == "seed" && rest.size() == 1) {
            nlohmann::json seed;
            // Read before the store is opened, so an unreadable seed file does not leave a new
            // database behind.
            if (!ReadSeed(rest[0], seed)) return 1;
            auto store = OpenFor(options);
            const int problems = ApplySeed(*store, seed, options.passwordIterations);
            std::cout << "seed applied with " << problems << " problem(s)\n";
            return problems == 0 ? 0 : 1;
        }
        if (command == "add-account" && (rest.size() == 2 || rest.size() == 3)) {
            std::string password;
            std::getline(std::cin, password);
            // getline removes only the newline; input with CRLF line ends would otherwise add a
            // '\r' to the password.
            if (!password.empty() && password.back() == '\r') password.pop_back();
            auto store = OpenFor(options);
            const auto made =
                CreateAccount(*store, {rest[0], rest[1], password, rest.size() == 3 ? rest[2] : ""}, options.passwordIterations);
            if (made.status != 0) {
                std::cerr << "pondjump-server: " << made.error << "\n";
                return 1;
            }
            // Prints only the id on standard output, so a script can capture it; errors go to
            // standard error.
            std::cout << made.socialId << "\n";
            return 0;
        }
        if (command == "add-friends" && rest.size() == 2) {
            auto store = OpenFor(options);
            if (!MakeFriends(*store, rest[0], rest[1], error)) {
                std::cerr << "pondjump-server: " << error << "\n";
                return 1;
            }
            return 0;
        }
    } catch (const std::exception& e) {
        std::cerr << "pondjump-server: " << e.what() << "\n";
        return 1;
    }
    return Usage(2);
}
