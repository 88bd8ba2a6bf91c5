// PgStore: the store on a PostgreSQL server through libpq, for a studio whose players outgrow
// one machine. A fixed pool of connections, each with the statements prepared at connect; an
// update is one call of a server-side function, so it is one round trip and one transaction.
// Deliberately no schema migrations yet, and no connection text in any error or log line.
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

#include "server/store.h"

struct pg_conn;

namespace pj::server {

class PgStore final : public Store {
public:
    PgStore(std::string connection, const StoreOptions& options);
    ~PgStore() override;

    std::string Kind() const override { return "postgresql"; }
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
    Lease Borrow();

    std::string connection_;
    std::mutex mutex_;
    std::condition_variable available_;
    std::vector<std::unique_ptr<Connection>> idle_;
};

} // namespace pj::server
