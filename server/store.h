// Store: what the backend keeps, behind one interface with two implementations: SQLite (WAL,
// embedded, the default) and PostgreSQL (a studio's cluster). Accounts and friendships of the
// identity provider, the social id -> auId map, and the JSON tree as leaves. Every method is
// thread-safe and throws StoreError when the database fails. Deliberately no access rules.
#pragma once

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "server/tree.h"

namespace pj::server {

class StoreError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct Account {
    std::string socialId;
    std::string account; // login name, lower case
    std::string name; // display name
    std::string passwordHash;
};

struct FriendInfo {
    std::string id;
    std::string name;
};

struct StoreOptions {
    std::string sqliteSynchronous = "NORMAL"; // NORMAL survives a killed process; FULL also a power cut
    size_t pgPoolSize = 8; // a few per core: more backends only queue for the same CPUs
};

class Store {
public:
    virtual ~Store() = default;
    virtual std::string Kind() const = 0;

    // False when the account name or the social id is taken.
    virtual bool CreateAccount(const Account& account) = 0;
    virtual std::optional<Account> FindAccountByName(std::string_view account) = 0;
    virtual std::optional<Account> GetAccount(std::string_view socialId) = 0;
    // Both directions; adding an existing friendship changes nothing.
    virtual void AddFriendship(std::string_view a, std::string_view b) = 0;
    virtual std::vector<FriendInfo> Friends(std::string_view socialId, size_t offset, size_t limit) = 0;
    virtual bool AreFriends(std::string_view a, std::string_view b) = 0;

    // The auId of a social id: the stored one, or `candidate` stored now (first sign-in).
    virtual std::string CloudUserFor(std::string_view socialId, std::string_view candidate) = 0;
    // True when the cloud user `auId` signed in with a social id that is a friend of `socialId`.
    virtual bool IsFriendOfCloudUser(std::string_view socialId, std::string_view auId) = 0;

    // The leaf at `path`, or every leaf under it, sorted by path.
    virtual std::vector<TreeRow> Read(std::string_view path) = 0;
    // One transaction: all of it lands or none.
    virtual void Apply(const TreeWrite& write) = 0;
    // Numeric children of `parent`, highest first (ties by key); key is the last path segment.
    virtual std::vector<std::pair<std::string, double>> Top(std::string_view parent, size_t count) = 0;
};

// `connection`: empty or "sqlite" for <dataDir>/pondjump.db, "sqlite:<file>", or a PostgreSQL
// connection string ("postgresql://..." or "host=... dbname=..."). Throws StoreError.
std::unique_ptr<Store> OpenStore(const std::string& connection, const std::string& dataDir, const StoreOptions& options);
bool IsPostgresConnection(std::string_view connection);

std::unique_ptr<Store> OpenSqliteStore(const std::string& file, const StoreOptions& options);
std::unique_ptr<Store> OpenPgStore(const std::string& connection, const StoreOptions& options);

} // namespace pj::server
