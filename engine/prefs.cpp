// Prefs on SQLite: reused prepared statements, autocommit writes into a WAL journal.
// synchronous=NORMAL: a commit is in the journal (the OS has it) before Set returns, which
// survives a process kill; only a power cut can drop the newest commits, never corrupt them.
// Opening, validation and the move-aside of bad files live in prefs_recovery.cpp.
#include "engine/prefs.h"

#include "engine/log.h"
#include "engine/prefs_recovery.h"

#include <sqlite3.h>

#include <cmath>
#include <limits>
#include <utility>

namespace pj {

// Runs every settings call through four prepared statements tied to one SQLite connection. The
// constructor takes a validated connection from prefs_recovery or makes an in-memory one, and
// Prepare compiles the statements on it. Reads step the get statement and fall back to the
// caller's default. Changes go through Finish, and when that fails because of the file,
// FallBackToMemory swaps the connection and the change is retried there. db_ and stmts_ are
// replaced together; a null stmts_ marks a store without a usable connection, where reads give
// defaults and changes return false.
struct Prefs::Statements {
    sqlite3_stmt* get = nullptr;
    sqlite3_stmt* set = nullptr;
    sqlite3_stmt* del = nullptr;
    sqlite3_stmt* delAll = nullptr;

    // Finalizing a null statement is a no-op, so a set that Prepare filled only partly can be
    // destroyed too.
    ~Statements() {
        sqlite3_finalize(get);
        sqlite3_finalize(set);
        sqlite3_finalize(del);
        sqlite3_finalize(delAll);
    }
};

namespace {

// Resets a statement when the caller is done with it, so it holds no read lock between calls.
struct StmtScope {
    sqlite3_stmt* stmt;
    ~StmtScope() {
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
    }
};

// SQLITE_STATIC makes SQLite keep the pointer without copying, so the key's bytes must stay alive
// until the bindings are cleared. The explicit length is needed because a string_view need not end
// in a zero byte.
void BindKey(sqlite3_stmt* stmt, std::string_view key) {
    sqlite3_bind_text(stmt, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
}

std::unique_ptr<Prefs>& GlobalSlot() {
    static std::unique_ptr<Prefs> slot;
    return slot;
}

} // namespace

Prefs::Prefs(std::string path) : path_(std::move(path)) {
    if (path_ != ":memory:") {
        const prefs_recovery::Opened opened = prefs_recovery::OpenValidated(path_);
        db_ = opened.db;
        persistent_ = opened.persistent;
        health_ = opened.health;
        healthDetail_ = opened.detail;
        // The connection may already be an in-memory copy here, with persistent_ false and health_
        // set by the recovery code; it is used as it is.
        if (db_ != nullptr && Prepare()) return;
        // OpenMemory overwrites db_, so a connection whose statements failed to prepare has to be
        // closed first.
        Shut();
        persistent_ = false;
        health_ = Health::MemoryOnly;
        if (healthDetail_.empty()) healthDetail_ = "cannot use " + path_;
    }
    OpenMemory();
}

Prefs::~Prefs() { Shut(); }

// Statements are finalized before the connection closes; with any left open, sqlite3_close_v2
// would keep the connection alive behind the scenes. Calling this again does nothing.
void Prefs::Shut() {
    stmts_.reset();
    if (db_ != nullptr) {
        sqlite3_close_v2(db_);
        db_ = nullptr;
    }
}

bool Prefs::OpenMemory() {
    // The table must exist before Prepare, since SQLite resolves table and column names when it
    // compiles a statement.
    if (sqlite3_open_v2(":memory:", &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK ||
        !prefs_recovery::CreateSchema(db_) || !Prepare()) {
        // Only reachable when SQLite cannot allocate; every call below then returns defaults.
        Log::Error("Prefs: cannot create an in-memory store");
        // A failed open can still hand back a handle, which must be closed as well.
        Shut();
        return false;
    }
    return true;
}

// Stops at the first statement that fails and leaves the later ones null, so a caller that gets
// false must call Shut before the store is used.
bool Prefs::Prepare() {
    stmts_ = std::make_unique<Statements>();
    auto prep = [&](const char* sql, sqlite3_stmt** out) {
        if (sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, out, nullptr) == SQLITE_OK) return true;
        Log::Error(std::string("Prefs: cannot prepare statement: ") + sqlite3_errmsg(db_));
        return false;
    };
    return prep("SELECT type, value FROM prefs WHERE key = ?1", &stmts_->get) &&
           prep("INSERT INTO prefs (key, type, value) VALUES (?1, ?2, ?3) "
                "ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value",
                &stmts_->set) &&
           prep("DELETE FROM prefs WHERE key = ?1", &stmts_->del) && prep("DELETE FROM prefs", &stmts_->delAll);
}

Event<>& Prefs::OnHealthChange() {
    static Event<> event;
    return event;
}

bool Prefs::FallBackToMemory(const char* what) {
    // A store already in memory stops here, which limits the retry in Write, DeleteKey and
    // DeleteAll to one.
    if (!persistent_ || db_ == nullptr || !prefs_recovery::IsEnvironmentError(lastCode_)) return false;
    const std::string reason = lastError_;
    // Copied while the old connection is still open; if no copy can be made, the store stays as it
    // was.
    sqlite3* mem = prefs_recovery::CopyToMemory(db_);
    if (mem == nullptr) return false;
    Shut();
    db_ = mem;
    persistent_ = false;
    if (!Prepare()) {
        Shut();
        return false;
    }
    health_ = Health::MemoryOnly;
    healthDetail_ = "cannot write to " + path_ + " any more (" + reason + ")";
    Log::Error("Prefs: cannot " + std::string(what) + " in " + path_ + " (" + reason +
               "); from now on this session keeps settings in memory");
    // Raised once the new state is complete but before the caller's retry, so a handler that reads
    // the key being changed still sees its old value.
    OnHealthChange().Invoke();
    return true;
}

// Destroys the previous store, so references from earlier Open or Current calls must not be used
// afterwards.
Prefs& Prefs::Open(const std::string& path) {
    auto& slot = GlobalSlot();
    slot.reset(); // close first: reopening the same file must not see two connections
    slot = std::make_unique<Prefs>(path);
    return *slot;
}

Prefs& Prefs::Current() {
    auto& slot = GlobalSlot();
    if (!slot) {
        Log::Warn("Prefs: no settings file opened; using an in-memory store");
        slot = std::make_unique<Prefs>(":memory:");
    }
    return *slot;
}

void Prefs::Close() { GlobalSlot().reset(); }

// Looks only at the type column, so a key can have a type here while its typed getter still
// returns the default because the stored value does not match.
Prefs::Type Prefs::GetType(std::string_view key) const {
    if (!stmts_) return Type::None;
    sqlite3_stmt* st = stmts_->get;
    StmtScope scope{st};
    BindKey(st, key);
    if (sqlite3_step(st) != SQLITE_ROW) return Type::None;
    return prefs_recovery::ParseType(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
}

bool Prefs::HasKey(std::string_view key) const { return GetType(key) != Type::None; }

int Prefs::GetInt(std::string_view key, int defaultValue) const {
    if (!stmts_) return defaultValue;
    sqlite3_stmt* st = stmts_->get;
    StmtScope scope{st};
    BindKey(st, key);
    if (sqlite3_step(st) != SQLITE_ROW) return defaultValue;
    // Both the type name and SQLite's own storage class must say integer; a key stored as a float
    // gives the default, not a rounded number.
    if (prefs_recovery::ParseType(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))) != Type::Int ||
        sqlite3_column_type(st, 1) != SQLITE_INTEGER)
        return defaultValue;
    const sqlite3_int64 v = sqlite3_column_int64(st, 1);
    // A stored 3000000000 exceeds the int maximum of 2147483647 and gives the default instead of
    // wrapping.
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return defaultValue;
    return static_cast<int>(v);
}

float Prefs::GetFloat(std::string_view key, float defaultValue) const {
    if (!stmts_) return defaultValue;
    sqlite3_stmt* st = stmts_->get;
    StmtScope scope{st};
    BindKey(st, key);
    if (sqlite3_step(st) != SQLITE_ROW) return defaultValue;
    // The value column has no declared type, so SQLite keeps 2.0 as a real and a whole-number
    // float passes this check.
    if (prefs_recovery::ParseType(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))) != Type::Float ||
        sqlite3_column_type(st, 1) != SQLITE_FLOAT)
        return defaultValue;
    return static_cast<float>(sqlite3_column_double(st, 1));
}

std::string Prefs::GetString(std::string_view key, std::string_view defaultValue) const {
    if (!stmts_) return std::string(defaultValue);
    sqlite3_stmt* st = stmts_->get;
    StmtScope scope{st};
    BindKey(st, key);
    if (sqlite3_step(st) != SQLITE_ROW ||
        prefs_recovery::ParseType(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))) != Type::String ||
        sqlite3_column_type(st, 1) != SQLITE_TEXT)
        return std::string(defaultValue);
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
    // The byte count keeps embedded zero bytes, and the copy is made before scope resets the
    // statement, which invalidates text.
    return std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(st, 1)));
}

// Only the argument that matches type is stored; the others are placeholders.
bool Prefs::Write(std::string_view key, Type type, std::int64_t i, double f, std::string_view s) {
    if (!stmts_ || type == Type::None) return false;
    sqlite3_stmt* st = stmts_->set;
    BindKey(st, key);
    sqlite3_bind_text(st, 2, prefs_recovery::TypeName(type), -1, SQLITE_STATIC);
    switch (type) {
        case Type::Int: sqlite3_bind_int64(st, 3, i); break;
        case Type::Float: sqlite3_bind_double(st, 3, f); break;
        case Type::String: sqlite3_bind_text(st, 3, s.data(), static_cast<int>(s.size()), SQLITE_STATIC); break;
        case Type::None: break;
    }
    if (Finish(st)) return true;
    // The failed change is not in the memory copy, so it is written again on the new connection's
    // statement.
    if (FallBackToMemory(("store \"" + std::string(key) + "\"").c_str())) return Write(key, type, i, f, s);
    Log::Error("Prefs: cannot store \"" + std::string(key) + "\": " + lastError_);
    return false;
}

bool Prefs::Finish(sqlite3_stmt* st) {
    const bool done = sqlite3_step(st) == SQLITE_DONE;
    if (!done) {
        // Read before the cleanup below, as later calls on the connection can replace its error.
        lastCode_ = sqlite3_extended_errcode(db_);
        lastError_ = sqlite3_errmsg(db_);
    }
    // Reset at once: a failed statement holds the file lock and its error until then.
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
    return done;
}

bool Prefs::SetInt(std::string_view key, int value) { return Write(key, Type::Int, value, 0, {}); }
bool Prefs::SetFloat(std::string_view key, float value) {
    // SQLite stores NaN as NULL, which would read back as "some key, no value": refuse it.
    if (std::isnan(value)) {
        Log::Warn("Prefs: not storing NaN under \"" + std::string(key) + "\"");
        return false;
    }
    return Write(key, Type::Float, 0, value, {});
}
bool Prefs::SetString(std::string_view key, std::string_view value) { return Write(key, Type::String, 0, 0, value); }

// Deleting a key that does not exist also returns true, because the statement completes without
// touching a row.
bool Prefs::DeleteKey(std::string_view key) {
    if (!stmts_) return false;
    BindKey(stmts_->del, key);
    if (Finish(stmts_->del)) return true;
    if (FallBackToMemory(("delete \"" + std::string(key) + "\"").c_str())) return DeleteKey(key);
    Log::Error("Prefs: cannot delete \"" + std::string(key) + "\": " + lastError_);
    return false;
}

bool Prefs::DeleteAll() {
    if (!stmts_) return false;
    if (Finish(stmts_->delAll)) return true;
    if (FallBackToMemory("delete all settings")) return DeleteAll();
    Log::Error("Prefs: cannot delete all settings: " + lastError_);
    return false;
}

bool Prefs::Save() {
    if (db_ == nullptr) return false;
    // A store in memory has nothing to flush and reports success, so true does not prove the
    // settings are on disk; IsPersistent tells that.
    if (!persistent_) return true;
    int logFrames = 0;
    int done = 0;
    // TRUNCATE copies the whole journal into the main file and then cuts the journal to zero
    // length.
    const int rc = sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_TRUNCATE, &logFrames, &done);
    if (rc == SQLITE_OK) return true;
    Log::Warn(std::string("Prefs: checkpoint incomplete (settings stay safe in the journal): ") + sqlite3_errmsg(db_));
    return false;
}

} // namespace pj
