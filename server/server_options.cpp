// ServerOptions from switches and environment; see the header.
#include "server/server_options.h"

#include <charconv>
#include <cstdlib>
#include <functional>
#include <map>

namespace pj::server {
namespace {

// Holds one table of settings, each with its name, help text and a function that checks and stores
// a value; the environment reader, the switch parser and the help text are all driven by it. A new
// entry is therefore picked up by all three. Values are written straight into the caller's
// options, so of two sources the one applied later wins, and a false return can leave earlier
// settings already changed.
template <typename T>
bool ParseNumber(const std::string& text, T& out, T min, T max) {
    T v{};
    // from_chars takes no leading space or plus sign and does not depend on the locale.
    const auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // Comparing p with the end refuses trailing text: "80x" stops at the x. A number too big for T
    // sets ec. In each of these cases out keeps its old value.
    if (ec != std::errc() || p != text.data() + text.size() || v < min || v > max) return false;
    out = v;
    return true;
}

// One row of the table. The name must be in lower case with dashes, because EnvName derives the
// variable from it; apply returns false for a value that is not acceptable.
struct Setting {
    const char* name; // switch without "--"; env is PJ_SERVER_ + upper case with '_'
    const char* help;
    std::function<bool(ServerOptions&, const std::string&)> apply;
};

// Built on the first call and never changed afterwards, so the pointer ParseSwitches keeps to an
// entry stays valid.
const std::vector<Setting>& Settings() {
    static const std::vector<Setting> settings = {
        {"data", "data folder (database, secrets, tuning file)",
         [](ServerOptions& o, const std::string& v) {
             // An empty value is stored before it is refused; both callers stop at false, so the
             // options must not be used after that.
             o.dataDir = v;
             return !v.empty();
         }},
        {"host", "address to listen on (default 127.0.0.1)",
         [](ServerOptions& o, const std::string& v) {
             o.host = v;
             return !v.empty();
         }},
        {"port", "port (0: any free port; default 8080)",
         [](ServerOptions& o, const std::string& v) { return ParseNumber(v, o.port, 0, 65535); }},
        {"db", "database: sqlite (default) or a PostgreSQL connection string",
         [](ServerOptions& o, const std::string& v) {
             // Accepted unchecked, even when empty; the text is interpreted only when the store is
             // opened.
             o.database = v;
             return true;
         }},
        {"tls-cert", "PEM certificate: serve HTTPS",
         [](ServerOptions& o, const std::string& v) {
             // The certificate and the key are separate entries, so neither one can check here
             // that the other is set.
             o.tlsCert = v;
             return true;
         }},
        {"tls-key", "PEM private key for --tls-cert",
         [](ServerOptions& o, const std::string& v) {
             o.tlsKey = v;
             return true;
         }},
        {"config-file", "tuning document (default <data>/remote_config.json)",
         [](ServerOptions& o, const std::string& v) {
             o.configFile = v;
             return true;
         }},
        {"config-poll-ms", "how often the tuning file is checked (0: never)",
         [](ServerOptions& o, const std::string& v) { return ParseNumber(v, o.configPollMs, 0, 3600000); }},
        {"threads", "worker threads, one per connection served at once (default 64)",
         [](ServerOptions& o, const std::string& v) { return ParseNumber<size_t>(v, o.threads, 1, 4096); }},
        {"read-timeout", "seconds a read may wait (default 5)",
         [](ServerOptions& o, const std::string& v) { return ParseNumber(v, o.readTimeoutSec, 1, 300); }},
        {"write-timeout", "seconds a write may wait (default 5)",
         [](ServerOptions& o, const std::string& v) { return ParseNumber(v, o.writeTimeoutSec, 1, 300); }},
        {"keep-alive", "seconds an idle connection stays open (default 5)",
         [](ServerOptions& o, const std::string& v) { return ParseNumber(v, o.keepAliveSec, 1, 300); }},
        {"max-body", "largest request body in bytes (default 262144)",
         [](ServerOptions& o, const std::string& v) { return ParseNumber<size_t>(v, o.maxBodyBytes, 1024, 64u << 20); }},
        {"password-iterations", "PBKDF2 iterations for new passwords (default 600000)",
         [](ServerOptions& o, const std::string& v) { return ParseNumber(v, o.passwordIterations, 1000, 10000000); }},
        {"social-token-seconds", "lifetime of social access tokens",
         [](ServerOptions& o, const std::string& v) {
             // From one minute to 365 days, which is 31536000 seconds; the template argument is
             // spelled out because the bounds have different integer types.
             return ParseNumber<int64_t>(v, o.socialTokenSeconds, 60, 365LL * 24 * 3600);
         }},
        {"cloud-token-seconds", "lifetime of cloud ID tokens (default 3600)",
         [](ServerOptions& o, const std::string& v) {
             // At most seven days, 604800 seconds.
             return ParseNumber<int64_t>(v, o.cloudTokenSeconds, 60, 7LL * 24 * 3600);
         }},
        {"signing-key", "token signing key (default: <data>/signing.key)",
         [](ServerOptions& o, const std::string& v) {
             // The same minimum that LoadOrCreateSecret demands of a secret read from a file. This
             // matters because a given secret is returned there without a length check.
             if (v.size() < 16) return false;
             o.signingKey = v;
             return true;
         }},
        {"operator-token", "operator token (default: <data>/operator.token)",
         [](ServerOptions& o, const std::string& v) {
             if (v.size() < 16) return false;
             o.operatorToken = v;
             return true;
         }},
        {"sqlite-synchronous", "NORMAL (default: survives a killed server) or FULL (also a power cut)",
         [](ServerOptions& o, const std::string& v) {
             // The comparison is exact, so lower case is refused. The store also knows EXTRA,
             // which this setting does not offer.
             if (v != "NORMAL" && v != "FULL") return false;
             o.store.sqliteSynchronous = v;
             return true;
         }},
        {"pg-pool", "PostgreSQL connections (default 8)",
         [](ServerOptions& o, const std::string& v) { return ParseNumber<size_t>(v, o.store.pgPoolSize, 1, 512); }},
    };
    return settings;
}

// Turns "pg-pool" into PJ_SERVER_PG_POOL.
std::string EnvName(const char* name) {
    std::string env = "PJ_SERVER_";
    // toupper is undefined for negative values, hence the cast to unsigned char.
    for (const char* p = name; *p; ++p) env += *p == '-' ? '_' : static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
    return env;
}

} // namespace

bool ApplyEnvironment(ServerOptions& options, std::string& error) {
    for (const auto& s : Settings()) {
        const std::string name = EnvName(s.name);
        const char* v = std::getenv(name.c_str());
        // A variable set to nothing counts as not set, so it cannot blank out a default.
        if (!v || !*v) continue;
        if (!s.apply(options, v)) {
            // The value is not echoed: it may be a secret or a connection string with a password.
            error = "bad value in " + name;
            return false;
        }
    }
    return true;
}

bool ParseSwitches(const std::vector<std::string>& args, ServerOptions& options, std::vector<std::string>& rest,
                   std::string& error) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Only two dashes mark a switch; a word with a single dash counts as positional.
        if (!arg.starts_with("--")) {
            rest.push_back(arg);
            continue;
        }
        std::string name = arg.substr(2), value;
        bool hasValue = false;
        // Splits at the first '=' only, so --db=host=x user=y, passed as one argument, gives the
        // name "db" and the value "host=x user=y".
        if (auto eq = name.find('='); eq != std::string::npos) {
            value = name.substr(eq + 1);
            name = name.substr(0, eq);
            hasValue = true;
        }
        const Setting* found = nullptr;
        for (const auto& s : Settings())
            if (name == s.name) found = &s;
        if (!found) {
            error = "unknown switch --" + name;
            return false;
        }
        if (!hasValue) {
            // The next argument is taken whatever it looks like: in "--port --threads" the value
            // is "--threads", which then fails as a number.
            if (i + 1 >= args.size()) {
                error = "--" + name + " needs a value";
                return false;
            }
            // Advancing i here keeps the value from being seen again as a positional argument.
            value = args[++i];
        }
        // Refused before apply runs, so a secret from the command line never gets into the
        // options.
        if (name == "signing-key" || name == "operator-token") {
            // Every user of the machine can read a command line.
            error = "give --" + name + " through " + EnvName(found->name) + " or the data folder file, not the command line";
            return false;
        }
        if (!found->apply(options, value)) {
            // Secrets are not echoed back.
            error = "bad value for --" + name + (name == "db" ? std::string() : ": " + value);
            return false;
        }
    }
    return true;
}

std::string SwitchHelp() {
    std::string out;
    for (const auto& s : Settings()) {
        const std::string name = s.name;
        // These names must match the ones ParseSwitches refuses, or the help would offer a switch
        // that does not work.
        const bool envOnly = name == "signing-key" || name == "operator-token";
        // A normal entry reads "--port VALUE", its help and [PJ_SERVER_PORT]; an entry for the
        // environment alone starts with its variable name.
        out += (envOnly ? "  " + EnvName(s.name) + "  " : "  --" + name + " VALUE  ") + s.help +
               (envOnly ? std::string("\n") : " [" + EnvName(s.name) + "]\n");
    }
    return out;
}

} // namespace pj::server
