// SqliteStore: the embedded store, one database file in WAL mode. One writer connection behind
// a mutex (SQLite has one writer at a time anyway) and a pool of reader connections, each with
// its prepared statements. Deliberately no schema migrations yet: the first version is this one.
#pragma once

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "server/store.h"

struct sqlite3;
struct sqlite3_stmt;

namespace pj::server {

class SqliteStore final : public Store {
public:
    SqliteStore(std::string file, const StoreOptions& options);
    ~SqliteStore() override;

    std::string Kind() const override { return "sqlite"; }
    bool CreateAccount(const Account& account) override;
    std::optional<Account> FindAccountByName(std::string_view account) override;
    std::optional<Account> GetAccount(std::string_view socialId) override;
    void AddFriendship(std::string_view a, std::string_view b) override;
    std::vector<FriendInfo> Friends(std::string_view socialId, size_t offset, size_t limit) override;
    bool AreFriends(std::string_view a, std::string_view b) override;
    std::string CloudUserFor(std::string_view socialId, std::string_view candidate) override;
    bool IsFriendOfCloudUser(std::string_view socialId, std::string_view auId) override;
    std::vector<TreeRow> Read(std::string_view path) override;
    void Apply(const TreeWrite& write) override;
    std::vector<std::pair<std::string, double>> Top(std::string_view parent, size_t count) override;

    class Connection;

private:
    struct Lease;
    Lease Reader();

    std::string file_;
    StoreOptions options_;
    std::mutex writerMutex_;
    std::unique_ptr<Connection> writer_;
    std::mutex poolMutex_;
    std::vector<std::unique_ptr<Connection>> idle_;
};

} // namespace pj::server
