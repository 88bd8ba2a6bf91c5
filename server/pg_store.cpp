// PgStore: libpq with prepared statements and the pj_apply function; see the header.
#include "server/pg_store.h"

#include <libpq-fe.h>

#include <nlohmann/json.hpp>

#include <functional>
#include <map>

namespace pj::server {
namespace {

// Paths compare bytewise (COLLATE "C"), so a subtree is one range whatever the cluster's locale.
constexpr const char* kSchema = R"SQL(
CREATE TABLE IF NOT EXISTS accounts(social_id TEXT PRIMARY KEY, account TEXT NOT NULL UNIQUE,
  name TEXT NOT NULL, password TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS friends(a TEXT NOT NULL, b TEXT NOT NULL, PRIMARY KEY(a, b));
CREATE TABLE IF NOT EXISTS cloud_users(social_id TEXT PRIMARY KEY, au_id TEXT NOT NULL UNIQUE);
CREATE TABLE IF NOT EXISTS nodes(path TEXT COLLATE "C" PRIMARY KEY, parent TEXT COLLATE "C" NOT NULL,
  value TEXT NOT NULL, num DOUBLE PRECISION);
CREATE INDEX IF NOT EXISTS nodes_by_parent ON nodes(parent, num);
CREATE OR REPLACE FUNCTION pj_apply(w jsonb) RETURNS void LANGUAGE plpgsql AS $fn$
DECLARE p text;
BEGIN
  -- Writers of one record take its lock in sorted order, so two never interleave or deadlock.
  FOR p IN SELECT jsonb_array_elements_text(w->'locks') ORDER BY 1 LOOP
    PERFORM pg_advisory_xact_lock(hashtextextended(p, 0));
  END LOOP;
  -- Index probes for the written paths and those above them in one statement, then one range
  -- per written path for what lies under it (an OR of both would scan the table).
  DELETE FROM nodes WHERE path = ANY(ARRAY(SELECT jsonb_array_elements_text(w->'cleared')
                                           UNION ALL SELECT jsonb_array_elements_text(w->'ancestors')));
  FOR p IN SELECT jsonb_array_elements_text(w->'cleared') LOOP
    DELETE FROM nodes WHERE path >= p || '/' AND path < p || '0';
  END LOOP;
  INSERT INTO nodes(path, parent, value, num)
    SELECT e->>0, e->>1, e->>2, (e->>3)::double precision FROM jsonb_array_elements(w->'leaves') e
    ON CONFLICT (path) DO UPDATE SET parent = EXCLUDED.parent, value = EXCLUDED.value, num = EXCLUDED.num;
END
$fn$;
)SQL";

// One prepared statement: Run picks it by name, and the caller's parameters must follow the order
// of $1, $2 and so on in the SQL.
struct Statement {
    const char* name;
    const char* sql;
};
// Each connection prepares this whole table, so any pooled connection can serve any call.
// add_friend stores both directions, which lets are_friends and friends look at column a alone. In
// cloud_user both halves of the UNION see the same snapshot, so a freshly inserted row comes back
// once, from ins, and an existing row comes from the second half.
constexpr Statement kStatements[] = {
    {"create_account", "INSERT INTO accounts(social_id, account, name, password) VALUES($1, $2, $3, $4) ON CONFLICT DO NOTHING"},
    {"account_by_name", "SELECT social_id, account, name, password FROM accounts WHERE account = $1"},
    {"account_by_id", "SELECT social_id, account, name, password FROM accounts WHERE social_id = $1"},
    {"add_friend", "INSERT INTO friends(a, b) VALUES($1, $2), ($2, $1) ON CONFLICT DO NOTHING"},
    {"friends", "SELECT f.b, a.name FROM friends f JOIN accounts a ON a.social_id = f.b WHERE f.a = $1 ORDER BY f.b "
                "LIMIT $2::bigint OFFSET $3::bigint"},
    {"are_friends", "SELECT 1 FROM friends WHERE a = $1 AND b = $2"},
    {"cloud_user", "WITH ins AS (INSERT INTO cloud_users(social_id, au_id) VALUES($1, $2) ON CONFLICT (social_id) DO NOTHING "
                   "RETURNING au_id) SELECT au_id FROM ins UNION ALL SELECT au_id FROM cloud_users WHERE social_id = $1"},
    {"friend_of_user", "SELECT 1 FROM cloud_users u JOIN friends f ON f.b = u.social_id WHERE u.au_id = $1 AND f.a = $2"},
    {"read_all", "SELECT path, value FROM nodes ORDER BY path"},
    {"read", "SELECT path, value FROM nodes WHERE path = $1 OR (path >= $2 AND path < $3) ORDER BY path"},
    {"apply", "SELECT pj_apply($1::jsonb)"},
    {"top", "SELECT path, num FROM nodes WHERE parent = $1 AND num IS NOT NULL ORDER BY num DESC, path LIMIT $2::bigint"},
};

using ResultPtr = std::unique_ptr<PGresult, decltype(&PQclear)>;

} // namespace

// Owns one libpq connection together with its prepared statements, and turns failures into
// StoreError. It has no lock of its own; the pool keeps it to one borrower at a time.
class PgStore::Connection {
public:
    explicit Connection(const std::string& connection) : conn_(PQconnectdb(connection.c_str())) {
        if (!conn_ || PQstatus(conn_) != CONNECTION_OK) {
            // libpq's message names host and user, never the password; the string is not echoed.
            const std::string why = conn_ ? PQerrorMessage(conn_) : "out of memory";
            // libpq returns a connection object even when connecting fails, and it must still be
            // freed. The message belongs to that object, so it is copied into why beforehand.
            PQfinish(conn_);
            conn_ = nullptr;
            throw StoreError("cannot connect to PostgreSQL: " + why);
        }
        try {
            Prepare();
        } catch (...) {
            PQfinish(conn_); // the destructor does not run for a constructor that throws
            throw;
        }
    }
    ~Connection() { PQfinish(conn_); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // PQexec accepts several statements in one string, as kSchema needs, and runs them as a single
    // transaction, so a failure leaves no half-made schema.
    void Exec(const char* sql) {
        ResultPtr r(PQexec(conn_, sql), &PQclear);
        Check(r.get(), "database error");
    }

    // Runs a prepared statement; `row` sees each row (text columns). Returns the affected count.
    long Run(const char* name, std::initializer_list<std::string_view> params,
             const std::function<void(PGresult*, int)>& row = {}) {
        // At most two rounds. When the connection drops after the server did the work but before
        // the answer arrived, the statement runs twice, so any statement added to the table should
        // leave the same data when repeated.
        for (int attempt = 0;; ++attempt) {
            std::vector<std::string> owned(params.begin(), params.end()); // libpq wants NUL-terminated texts
            std::vector<const char*> values;
            // These pointers lead into owned, which must stay alive and unchanged until the call
            // returns.
            for (const auto& p : owned) values.push_back(p.c_str());
            ResultPtr r(PQexecPrepared(conn_, name, static_cast<int>(values.size()), values.data(), nullptr, nullptr, 0),
                        &PQclear);
            // A connection the server dropped (restart, idle cut) is reset once and the call retried.
            if (PQstatus(conn_) == CONNECTION_BAD && attempt == 0) {
                PQreset(conn_);
                if (PQstatus(conn_) == CONNECTION_OK) {
                    // Prepared statements belong to a server session and the reset opened a new
                    // one, so they are all prepared again before the retry.
                    Prepare();
                    continue;
                }
            }
            // A failed reset also ends up here, and the failed result makes Check throw. Rows are
            // handed out only after this check, so a retried call does not show row the same data
            // twice.
            Check(r.get(), "database error");
            if (row)
                for (int i = 0; i < PQntuples(r.get()); ++i) row(r.get(), i);
            // The count arrives as text and is empty for commands that have none, which is
            // reported as 0.
            const char* affected = PQcmdTuples(r.get());
            return affected && *affected ? std::strtol(affected, nullptr, 10) : 0;
        }
    }

private:
    // Serves both a new connection and one just reset. On an empty database the first statement
    // fails for want of its table, the schema is created, and the same statement is prepared
    // again; the later ones then find their tables.
    void Prepare() {
        { ResultPtr r(PQexec(conn_, "SET client_min_messages = warning"), &PQclear); }
        for (const auto& s : kStatements) {
            ResultPtr r(PQprepare(conn_, s.name, s.sql, 0, nullptr), &PQclear);
            // The function and tables may not exist yet on the very first connection.
            if (PQresultStatus(r.get()) != PGRES_COMMAND_OK) {
                // Repeating the schema is harmless, since it uses only IF NOT EXISTS and OR
                // REPLACE.
                ResultPtr schema(PQexec(conn_, kSchema), &PQclear);
                Check(schema.get(), "cannot create the schema");
                ResultPtr again(PQprepare(conn_, s.name, s.sql, 0, nullptr), &PQclear);
                Check(again.get(), "cannot prepare a statement");
            }
        }
    }

    // Accepts commands without rows and queries with rows. A null result means libpq could not
    // build one, so the message is taken from the connection instead.
    void Check(PGresult* r, const char* what) {
        const auto status = r ? PQresultStatus(r) : PGRES_FATAL_ERROR;
        if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) return;
        throw StoreError(std::string(what) + ": " + (r ? PQresultErrorMessage(r) : PQerrorMessage(conn_)));
    }

    PGconn* conn_;
};

// Holds a borrowed connection and puts it back in the pool when destroyed, also when a call
// throws. In Borrow()->Run(...) the temporary lease lives until the end of the full expression, so
// the connection is returned only after the row callbacks are done. The store must outlive its
// leases.
struct PgStore::Lease {
    PgStore* store;
    std::unique_ptr<Connection> conn;
    Lease(PgStore* s, std::unique_ptr<Connection> c) : store(s), conn(std::move(c)) {}
    Lease(Lease&&) = default;
    ~Lease() {
        // A lease that was moved from has a null conn and must not put an empty entry into the
        // pool.
        if (!conn) return;
        {
            std::lock_guard lock(store->mutex_);
            store->idle_.push_back(std::move(conn));
        }
        // Signalled after the lock is released, so the woken thread does not run straight into a
        // held mutex. One connection came back, so one waiter is enough.
        store->available_.notify_one();
    }
    Connection* operator->() { return conn.get(); }
};

namespace {
// Copies by the reported length instead of searching for a terminator.
std::string Col(PGresult* r, int row, int col) {
    return std::string(PQgetvalue(r, row, col), static_cast<size_t>(PQgetlength(r, row, col)));
}
} // namespace

PgStore::PgStore(std::string connection, const StoreOptions& options) : connection_(std::move(connection)) {
    // At least one connection, since with an empty pool Borrow would wait forever.
    const size_t size = std::max<size_t>(1, options.pgPoolSize);
    {
        // The schema first, on one connection, so the others find it.
        auto first = std::make_unique<Connection>(connection_);
        // Prepare runs the schema only when a statement fails to prepare. Running it here as well
        // puts the current pj_apply in place in a database that already has the tables and a
        // function of that name.
        first->Exec(kSchema);
        idle_.push_back(std::move(first));
    }
    for (size_t i = 1; i < size; ++i) idle_.push_back(std::make_unique<Connection>(connection_));
}

// Defined here and not in the header, because destroying idle_ needs the complete Connection type.
PgStore::~PgStore() = default;

// Waits without a time limit until a connection is idle. Code that already holds a lease must not
// borrow again: with a pool of one it would wait for itself.
PgStore::Lease PgStore::Borrow() {
    std::unique_lock lock(mutex_);
    available_.wait(lock, [&] { return !idle_.empty(); });
    auto conn = std::move(idle_.back());
    idle_.pop_back();
    return Lease(this, std::move(conn));
}

// A social id or account name already in use makes the insert a no-op with a count of 0, so
// duplicates return false instead of throwing.
bool PgStore::CreateAccount(const Account& a) {
    return Borrow()->Run("create_account", {a.socialId, a.account, a.name, a.passwordHash}) == 1;
}

std::optional<Account> PgStore::FindAccountByName(std::string_view account) {
    std::optional<Account> out;
    Borrow()->Run("account_by_name", {account}, [&](PGresult* r, int i) {
        out = Account{Col(r, i, 0), Col(r, i, 1), Col(r, i, 2), Col(r, i, 3)};
    });
    return out;
}

std::optional<Account> PgStore::GetAccount(std::string_view socialId) {
    std::optional<Account> out;
    Borrow()->Run("account_by_id", {socialId}, [&](PGresult* r, int i) {
        out = Account{Col(r, i, 0), Col(r, i, 1), Col(r, i, 2), Col(r, i, 3)};
    });
    return out;
}

void PgStore::AddFriendship(std::string_view a, std::string_view b) { Borrow()->Run("add_friend", {a, b}); }

// The fixed order by friend id is what makes paging work: offset 20 with limit 10 gives the 21st
// to 30th friend. The statement takes the limit before the offset, and a friend without an account
// row is dropped by the join.
std::vector<FriendInfo> PgStore::Friends(std::string_view socialId, size_t offset, size_t limit) {
    std::vector<FriendInfo> out;
    const std::string l = std::to_string(limit), o = std::to_string(offset);
    Borrow()->Run("friends", {socialId, l, o}, [&](PGresult* r, int i) { out.push_back({Col(r, i, 0), Col(r, i, 1)}); });
    return out;
}

bool PgStore::AreFriends(std::string_view a, std::string_view b) {
    bool found = false;
    Borrow()->Run("are_friends", {a, b}, [&](PGresult*, int) { found = true; });
    return found;
}

// Stores candidate only if the player has no cloud id yet and otherwise returns the stored one, so
// callers must use the result, not their candidate. A candidate that belongs to another player
// breaks the UNIQUE rule on au_id, which ON CONFLICT (social_id) does not cover, and throws
// StoreError.
std::string PgStore::CloudUserFor(std::string_view socialId, std::string_view candidate) {
    std::string auId;
    Borrow()->Run("cloud_user", {socialId, candidate}, [&](PGresult* r, int i) {
        if (auId.empty()) auId = Col(r, i, 0);
    });
    // Two first sign-ins racing: the loser's insert did nothing and its read may precede the
    // winner's commit; reading once more finds the winner's row.
    if (auId.empty())
        Borrow()->Run("cloud_user", {socialId, candidate}, [&](PGresult* r, int i) {
            if (auId.empty()) auId = Col(r, i, 0);
        });
    if (auId.empty()) throw StoreError("cloud user not stored");
    return auId;
}

bool PgStore::IsFriendOfCloudUser(std::string_view socialId, std::string_view auId) {
    bool found = false;
    // The cloud id goes first: the query maps it to a social id, then looks for that id among the
    // friends of socialId.
    Borrow()->Run("friend_of_user", {auId, socialId}, [&](PGresult*, int) { found = true; });
    return found;
}

// Rows come back in path order. An empty path means the whole tree; any other path gives the node
// itself plus what lies under it, and no rows if neither exists.
std::vector<TreeRow> PgStore::Read(std::string_view path) {
    std::vector<TreeRow> rows;
    auto take = [&](PGresult* r, int i) { rows.push_back({Col(r, i, 0), Col(r, i, 1)}); };
    if (path.empty()) {
        Borrow()->Run("read_all", {}, take);
        return rows;
    }
    const std::string low = SubtreeLow(path), high = SubtreeHigh(path);
    Borrow()->Run("read", {path, low, high}, take);
    return rows;
}

// Sends the whole write as one JSON document to pj_apply, so it takes effect completely or not at
// all, and the advisory locks last until that transaction ends. Old rows are deleted before the
// leaves go in. Each cleared path p also loses the range from p/ up to p0, '0' being the byte
// after '/': for a/b that covers a/b/c but not a/bc.
void PgStore::Apply(const TreeWrite& w) {
    nlohmann::json leaves = nlohmann::json::array();
    for (const auto& leaf : w.leaves) {
        nlohmann::json num = nullptr;
        if (leaf.num) num = *leaf.num;
        // pj_apply reads these by position, so the order must stay path, parent, value, num. A
        // JSON null becomes SQL NULL, which keeps the leaf out of Top.
        leaves.push_back({leaf.path, leaf.parent, leaf.value, num});
    }
    const nlohmann::json doc = {{"locks", w.lockKeys}, {"cleared", w.cleared}, {"ancestors", w.ancestors}, {"leaves", leaves}};
    // dump throws nlohmann's own exception, not StoreError, when a string is not valid UTF-8;
    // nothing has been sent by then.
    Borrow()->Run("apply", {doc.dump()});
}

// Ranks the direct children of parent that have a number, highest first, with ties in path order.
std::vector<std::pair<std::string, double>> PgStore::Top(std::string_view parent, size_t count) {
    std::vector<std::pair<std::string, double>> out;
    const std::string n = std::to_string(count);
    Borrow()->Run("top", {parent, n}, [&](PGresult* r, int i) {
        const std::string path = Col(r, i, 0);
        // Keeps the last path segment: a/b/7 gives 7. Without a slash, rfind returns npos, adding
        // 1 wraps to 0, and the whole path is kept.
        out.emplace_back(path.substr(path.rfind('/') + 1), std::strtod(PQgetvalue(r, i, 1), nullptr));
    });
    return out;
}

std::unique_ptr<Store> OpenPgStore(const std::string& connection, const StoreOptions& options) {
    return std::make_unique<PgStore>(connection, options);
}

} // namespace pj::server
