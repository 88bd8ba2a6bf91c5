// SqliteStore: SQL over the sqlite3 C API with cached prepared statements; see the header.
#include "server/sqlite_store.h"

#include <sqlite3.h>

#include <functional>
#include <variant>

namespace pj::server {
namespace {

// Keeps accounts, friendships, cloud users and a tree of path-keyed values in one SQLite file.
// Writes share a single connection under writerMutex_, while plain reads borrow a connection of
// their own from a pool, and WAL mode lets them go on during a write. Parametrised SQL goes
// through Connection::Run, which reuses prepared statements and turns SQLite failures into
// StoreError, or into ConstraintError for a broken constraint. The tree has one row per leaf, and
// num holds the value that Top ranks by.
constexpr const char* kSchema = R"SQL(
CREATE TABLE IF NOT EXISTS accounts(social_id TEXT PRIMARY KEY, account TEXT NOT NULL UNIQUE,
  name TEXT NOT NULL, password TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS friends(a TEXT NOT NULL, b TEXT NOT NULL, PRIMARY KEY(a, b)) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS cloud_users(social_id TEXT PRIMARY KEY, au_id TEXT NOT NULL UNIQUE);
CREATE TABLE IF NOT EXISTS nodes(path TEXT PRIMARY KEY, parent TEXT NOT NULL, value TEXT NOT NULL, num REAL) WITHOUT ROWID;
CREATE INDEX IF NOT EXISTS nodes_by_parent ON nodes(parent, num);
)SQL";

} // namespace

// One sqlite3 handle with its statements, prepared once and reset after each use.
class SqliteStore::Connection {
public:
    Connection(const std::string& file, const std::string& synchronous) {
        // NOMUTEX turns off SQLite's own locking of the handle, so a connection must serve one
        // thread at a time: the writer through writerMutex_, a reader through its lease.
        if (sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr) !=
            SQLITE_OK) {
            // A failed open can still leave a handle that carries the message, so the text is
            // copied before the handle is closed.
            const std::string why = db_ ? sqlite3_errmsg(db_) : "out of memory";
            sqlite3_close(db_);
            db_ = nullptr;
            throw StoreError("cannot open the database file: " + why);
        }
        sqlite3_busy_timeout(db_, 10000);
        try {
            Exec("PRAGMA journal_mode=WAL"); // the first statement to read the file: a damaged one fails here
            Exec("PRAGMA synchronous=" + synchronous);
        } catch (...) {
            sqlite3_close(db_); // the destructor does not run for a constructor that throws
            throw;
        }
    }
    ~Connection() {
        // Statements go first, because sqlite3_close refuses to close a handle that still has any.
        for (auto& [sql, stmt] : statements_) sqlite3_finalize(stmt);
        sqlite3_close(db_);
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // For fixed statements without parameters or results. The message belongs to SQLite, so it is
    // copied before it is freed.
    void Exec(const std::string& sql) {
        char* err = nullptr;
        if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
            const std::string why = err ? err : "unknown error";
            sqlite3_free(err);
            throw StoreError("database error: " + why);
        }
    }

    // Runs `sql` with text/real parameters; `row` sees each result row. Returns the step result.
    using Param = std::variant<std::string_view, double, int64_t, std::nullptr_t>;
    // Binds the parameters in order, steps through every row and leaves the statement ready for
    // its next use. Failure is reported by exception alone. The row callback must copy what it
    // needs, since column data does not outlast the step.
    void Run(const char* sql, std::initializer_list<Param> params, const std::function<void(sqlite3_stmt*)>& row = {}) {
        sqlite3_stmt* stmt = Prepared(sql);
        // SQLite numbers its parameters from 1.
        int index = 1;
        for (const Param& p : params) {
            if (auto* s = std::get_if<std::string_view>(&p))
                sqlite3_bind_text(stmt, index, s->data(), static_cast<int>(s->size()), SQLITE_TRANSIENT);
            else if (auto* d = std::get_if<double>(&p)) sqlite3_bind_double(stmt, index, *d);
            else if (auto* i = std::get_if<int64_t>(&p)) sqlite3_bind_int64(stmt, index, *i);
            else sqlite3_bind_null(stmt, index);
            ++index;
        }
        int rc;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW)
            if (row) row(stmt);
        // Done before any throw: a cached statement left in mid-run would hold its read
        // transaction open and could not be bound again.
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
        if (rc != SQLITE_DONE) {
            // Extended result codes are not switched on, so this one code covers every kind of
            // constraint.
            if (rc == SQLITE_CONSTRAINT) throw ConstraintError();
            throw StoreError(std::string("database error: ") + sqlite3_errmsg(db_));
        }
    }
    // Has no base class, so a handler for std::exception does not catch it; it has to be caught by
    // this type.
    struct ConstraintError {};

    sqlite3* db() const { return db_; }

private:
    sqlite3_stmt* Prepared(const char* sql) {
        // Compares addresses, not text, so callers must pass string literals. A temporary buffer
        // could later hold other SQL at the same address and get the wrong statement.
        auto it = statements_.find(sql);
        if (it != statements_.end()) return it->second;
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) != SQLITE_OK)
            throw StoreError(std::string("database error: ") + sqlite3_errmsg(db_));
        statements_.emplace(sql, stmt);
        return stmt;
    }

    sqlite3* db_ = nullptr;
    std::map<const char*, sqlite3_stmt*> statements_; // keyed by the literal's address
};

// A reader connection borrowed from the pool and handed back when the lease ends.
struct SqliteStore::Lease {
    SqliteStore* store;
    std::unique_ptr<Connection> conn;
    Lease(SqliteStore* s, std::unique_ptr<Connection> c) : store(s), conn(std::move(c)) {}
    Lease(Lease&&) = default;
    ~Lease() {
        // A lease that was moved from holds no connection and gives nothing back.
        if (!conn) return;
        std::lock_guard lock(store->poolMutex_);
        // The connection returns with its prepared statements, so the next reader saves both
        // opening and preparing. The store must outlive its leases.
        store->idle_.push_back(std::move(conn));
    }
    Connection* operator->() { return conn.get(); }
};

namespace {
std::string Text(sqlite3_stmt* stmt, int col) {
    // The text is fetched before the byte count, so the count refers to the UTF-8 form. A NULL
    // column becomes an empty string.
    const auto* p = sqlite3_column_text(stmt, col);
    return p ? std::string(reinterpret_cast<const char*>(p), static_cast<size_t>(sqlite3_column_bytes(stmt, col)))
             : std::string();
}
} // namespace

SqliteStore::SqliteStore(std::string file, const StoreOptions& options) : file_(std::move(file)), options_(options) {
    const std::string& sync = options_.sqliteSynchronous;
    if (sync != "NORMAL" && sync != "FULL" && sync != "EXTRA")
        throw StoreError("sqlite synchronous must be NORMAL, FULL or EXTRA");
    // The writer opens first and creates the tables, so a reader opened later finds the schema in
    // place.
    writer_ = std::make_unique<Connection>(file_, sync);
    writer_->Exec(kSchema);
}

SqliteStore::~SqliteStore() = default;

SqliteStore::Lease SqliteStore::Reader() {
    {
        std::lock_guard lock(poolMutex_);
        if (!idle_.empty()) {
            auto conn = std::move(idle_.back());
            idle_.pop_back();
            return Lease(this, std::move(conn));
        }
    }
    // Opened outside the pool lock, so a slow open does not hold up other readers. There is no
    // upper limit: the pool grows to the largest number of leases held at once.
    return Lease(this, std::make_unique<Connection>(file_, options_.sqliteSynchronous));
}

// Returns false when either the social id or the account name is already taken, as both are
// unique; other failures still throw.
bool SqliteStore::CreateAccount(const Account& a) {
    std::lock_guard lock(writerMutex_);
    try {
        writer_->Run("INSERT INTO accounts(social_id, account, name, password) VALUES(?, ?, ?, ?)",
                     {a.socialId, a.account, a.name, a.passwordHash});
    } catch (const Connection::ConstraintError&) {
        return false;
    }
    return true;
}

namespace {
// Columns are read by position, so the SQL passed in must list social_id, account, name and
// password in that order. Both callers search by a unique column, so at most one row arrives.
std::optional<Account> ReadAccount(SqliteStore::Connection& c, const char* sql, std::string_view key) {
    std::optional<Account> out;
    c.Run(sql, {key}, [&](sqlite3_stmt* s) { out = Account{Text(s, 0), Text(s, 1), Text(s, 2), Text(s, 3)}; });
    return out;
}
} // namespace

std::optional<Account> SqliteStore::FindAccountByName(std::string_view account) {
    auto c = Reader();
    return ReadAccount(*c.conn, "SELECT social_id, account, name, password FROM accounts WHERE account = ?", account);
}

std::optional<Account> SqliteStore::GetAccount(std::string_view socialId) {
    auto c = Reader();
    return ReadAccount(*c.conn, "SELECT social_id, account, name, password FROM accounts WHERE social_id = ?", socialId);
}

void SqliteStore::AddFriendship(std::string_view a, std::string_view b) {
    std::lock_guard lock(writerMutex_);
    // Takes the write lock at once, so a wait for another process happens here and not halfway
    // through the transaction.
    writer_->Exec("BEGIN IMMEDIATE");
    try {
        // The pair is stored in both directions, so a lookup needs to search column a only. OR
        // IGNORE makes repeating a friendship harmless.
        writer_->Run("INSERT OR IGNORE INTO friends(a, b) VALUES(?, ?)", {a, b});
        writer_->Run("INSERT OR IGNORE INTO friends(a, b) VALUES(?, ?)", {b, a});
        writer_->Exec("COMMIT");
    } catch (...) {
        writer_->Exec("ROLLBACK");
        throw;
    }
}

std::vector<FriendInfo> SqliteStore::Friends(std::string_view socialId, size_t offset, size_t limit) {
    auto c = Reader();
    std::vector<FriendInfo> out;
    // The join leaves out friends without an account row. The fixed order keeps pages consistent:
    // limit 2 with offset 2 gives the third and fourth ids.
    c->Run("SELECT f.b, a.name FROM friends f JOIN accounts a ON a.social_id = f.b WHERE f.a = ? ORDER BY f.b LIMIT ? OFFSET ?",
           {socialId, static_cast<int64_t>(limit), static_cast<int64_t>(offset)}, [&](sqlite3_stmt* s) {
               out.push_back({Text(s, 0), Text(s, 1)});
           });
    return out;
}

bool SqliteStore::AreFriends(std::string_view a, std::string_view b) {
    auto c = Reader();
    bool found = false;
    c->Run("SELECT 1 FROM friends WHERE a = ? AND b = ?", {a, b}, [&](sqlite3_stmt*) { found = true; });
    return found;
}

// Keeps the first id stored for a social id: the candidate goes in only if there is none yet, and
// the select returns whichever is there. Both run under the writer lock.
std::string SqliteStore::CloudUserFor(std::string_view socialId, std::string_view candidate) {
    std::lock_guard lock(writerMutex_);
    writer_->Run("INSERT OR IGNORE INTO cloud_users(social_id, au_id) VALUES(?, ?)", {socialId, candidate});
    std::string auId;
    writer_->Run("SELECT au_id FROM cloud_users WHERE social_id = ?", {socialId}, [&](sqlite3_stmt* s) { auId = Text(s, 0); });
    // Reached when the candidate already belongs to another social id: the unique column makes the
    // insert do nothing, and the select finds no row.
    if (auId.empty()) throw StoreError("cloud user not stored");
    return auId;
}

bool SqliteStore::IsFriendOfCloudUser(std::string_view socialId, std::string_view auId) {
    auto c = Reader();
    bool found = false;
    // Goes from the cloud id to its social id and then looks for the friendship row that starts at
    // socialId; an unknown cloud id gives false.
    c->Run("SELECT 1 FROM cloud_users u JOIN friends f ON f.b = u.social_id WHERE u.au_id = ? AND f.a = ?", {auId, socialId},
           [&](sqlite3_stmt*) { found = true; });
    return found;
}

std::vector<TreeRow> SqliteStore::Read(std::string_view path) {
    auto c = Reader();
    std::vector<TreeRow> rows;
    auto take = [&](sqlite3_stmt* s) { rows.push_back({Text(s, 0), Text(s, 1)}); };
    // An empty path stands for the root, so the whole tree is returned.
    if (path.empty()) {
        c->Run("SELECT path, value FROM nodes ORDER BY path", {}, take);
        return rows;
    }
    const std::string low = SubtreeLow(path), high = SubtreeHigh(path);
    // The node itself is matched by equality and its descendants by a half-open range on the
    // primary key. Unlike with LIKE, a % or _ in a path has no special meaning. No match gives an
    // empty list.
    c->Run("SELECT path, value FROM nodes WHERE path = ? OR (path >= ? AND path < ?) ORDER BY path", {path, low, high}, take);
    return rows;
}

void SqliteStore::Apply(const TreeWrite& w) {
    std::lock_guard lock(writerMutex_);
    writer_->Exec("BEGIN IMMEDIATE");
    try {
        // The deletions must come before the inserts, or a new leaf under a cleared path would be
        // removed again.
        for (const auto& p : w.cleared) {
            const std::string low = SubtreeLow(p), high = SubtreeHigh(p);
            writer_->Run("DELETE FROM nodes WHERE path = ? OR (path >= ? AND path < ?)", {p, low, high});
        }
        // Deletes only the exact row, so a value stored at an ancestor path goes while that
        // ancestor's other descendants stay.
        for (const auto& p : w.ancestors) writer_->Run("DELETE FROM nodes WHERE path = ?", {p});
        for (const auto& leaf : w.leaves) {
            // REPLACE overwrites a leaf that already exists at the path. A leaf without a number
            // gets a NULL num, which keeps it out of Top.
            writer_->Run(
                "INSERT OR REPLACE INTO nodes(path, parent, value, num) VALUES(?, ?, ?, ?)",
                {leaf.path, leaf.parent, leaf.value, leaf.num ? Connection::Param(*leaf.num) : Connection::Param(nullptr)});
        }
        writer_->Exec("COMMIT");
    } catch (...) {
        // SQLite may already have rolled back by itself, which makes this statement fail; that
        // error is dropped so the first one reaches the caller.
        try {
            writer_->Exec("ROLLBACK");
        } catch (...) {}
        throw;
    }
}

std::vector<std::pair<std::string, double>> SqliteStore::Top(std::string_view parent, size_t count) {
    auto c = Reader();
    std::vector<std::pair<std::string, double>> out;
    // Equal numbers are ordered by path, so the result is the same on each call; the index on
    // parent and num serves this search.
    c->Run("SELECT path, num FROM nodes WHERE parent = ? AND num IS NOT NULL ORDER BY num DESC, path LIMIT ?",
           {parent, static_cast<int64_t>(count)}, [&](sqlite3_stmt* s) {
               std::string path = Text(s, 0);
               // Keeps the last segment: "scores/ann" gives "ann". Without a slash, rfind returns
               // npos, adding 1 wraps to 0, and the whole path is kept.
               out.emplace_back(path.substr(path.rfind('/') + 1), sqlite3_column_double(s, 1));
           });
    return out;
}

std::unique_ptr<Store> OpenSqliteStore(const std::string& file, const StoreOptions& options) {
    return std::make_unique<SqliteStore>(file, options);
}

} // namespace pj::server
