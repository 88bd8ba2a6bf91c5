// Validation and recovery of the Prefs file. A bad file is kept under another name rather
// than repaired in place: what cannot be read today may still be recovered by hand later.
// Deliberately no attempt at page-level repair; rows SQLite can still read are all we copy.
#include "engine/prefs_recovery.h"

#include "engine/log.h"

#include <sqlite3.h>

#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <set>
#include <system_error>
#include <vector>

namespace pj::prefs_recovery {

// Any failure not listed (a damaged header, a truncated file SQLite reports as out of memory,
// ...) means the file itself is bad.
bool IsEnvironmentError(int extendedCode) {
    switch (extendedCode & 0xff) {
        case SQLITE_IOERR:
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
        case SQLITE_PERM:
        case SQLITE_CANTOPEN:
        case SQLITE_READONLY:
        case SQLITE_FULL: return true;
        default: return false;
    }
}

namespace {

namespace fs = std::filesystem;

// Unusable: an I/O, permission or lock problem. The file may be fine, so it is left alone.
enum class Verdict { Good, Empty, Foreign, Corrupt, Unusable };

struct Inspection {
    Verdict verdict = Verdict::Corrupt;
    std::string reason;
    bool hasOurTable = false; // a "prefs" table with our columns, worth salvaging from
    bool keyIsPrimary = false;
};

// One readable setting, kept as SQLite gave it so it goes back in unchanged.
struct Row {
    std::string key;
    std::string type;
    int valueType = SQLITE_NULL;
    sqlite3_int64 i = 0;
    double f = 0;
    std::string s;
};

bool Exec(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

Inspection Inspect(sqlite3* db) {
    Inspection out;
    sqlite3_stmt* st = nullptr;
    auto failed = [&] {
        out.verdict = IsEnvironmentError(sqlite3_extended_errcode(db)) ? Verdict::Unusable : Verdict::Corrupt;
        out.reason = sqlite3_errmsg(db);
        return out;
    };
    // The full check, not quick_check: keys out of order pass the quick one, and then a write
    // can report success yet not be found again. A settings file is small enough for it.
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check(1)", -1, &st, nullptr) != SQLITE_OK) return failed();
    if (sqlite3_step(st) != SQLITE_ROW) {
        sqlite3_finalize(st);
        return failed();
    }
    const std::string check = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    sqlite3_finalize(st);
    const bool sound = check == "ok";

    std::vector<std::string> tables;
    if (sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name", -1, &st, nullptr) ==
        SQLITE_OK) {
        while (sqlite3_step(st) == SQLITE_ROW) tables.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
    }
    for (const auto& t : tables) {
        if (t != "prefs") continue;
        std::set<std::string> columns;
        std::set<std::string> primaryKey;
        if (sqlite3_prepare_v2(db, "PRAGMA table_info(prefs)", -1, &st, nullptr) == SQLITE_OK) {
            while (sqlite3_step(st) == SQLITE_ROW) {
                const std::string name = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
                if (sqlite3_column_int(st, 5) > 0) primaryKey.insert(name);
                columns.insert(name);
            }
            sqlite3_finalize(st);
        }
        out.hasOurTable = columns.count("key") && columns.count("type") && columns.count("value");
        // Writes rely on key being the whole primary key (one row per key, updated in place).
        out.keyIsPrimary = primaryKey == std::set<std::string>{"key"};
    }
    if (!sound) {
        out.reason = "integrity check failed: " + check;
        return out;
    }
    if (tables.empty()) {
        out.verdict = Verdict::Empty;
    } else if (out.hasOurTable && out.keyIsPrimary) {
        out.verdict = Verdict::Good;
    } else if (out.hasOurTable) {
        out.reason = "settings table without key as its primary key";
    } else {
        out.verdict = Verdict::Foreign;
        out.reason = "not a settings file (tables:";
        for (const auto& t : tables) out.reason += " " + t;
        out.reason += ")";
    }
    return out;
}

// Reads rows until SQLite reports an error; a damaged page ends the walk, not the salvage.
std::vector<Row> Salvage(sqlite3* db) {
    std::vector<Row> rows;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT key, type, value FROM prefs", -1, &st, nullptr) != SQLITE_OK) return rows;
    while (sqlite3_step(st) == SQLITE_ROW) {
        if (sqlite3_column_type(st, 0) != SQLITE_TEXT || sqlite3_column_type(st, 1) != SQLITE_TEXT) continue;
        Row r;
        r.key.assign(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)),
                     static_cast<std::size_t>(sqlite3_column_bytes(st, 0)));
        r.type = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
        r.valueType = sqlite3_column_type(st, 2);
        switch (r.valueType) {
            case SQLITE_INTEGER: r.i = sqlite3_column_int64(st, 2); break;
            case SQLITE_FLOAT: r.f = sqlite3_column_double(st, 2); break;
            case SQLITE_TEXT:
                r.s.assign(reinterpret_cast<const char*>(sqlite3_column_text(st, 2)),
                           static_cast<std::size_t>(sqlite3_column_bytes(st, 2)));
                break;
            default: continue; // blobs and nulls are nothing Prefs ever wrote
        }
        if (ParseType(r.type.c_str()) == Prefs::Type::None) continue;
        rows.push_back(std::move(r));
    }
    sqlite3_finalize(st);
    return rows;
}

std::size_t Restore(sqlite3* db, const std::vector<Row>& rows) {
    if (rows.empty()) return 0;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO prefs (key, type, value) VALUES (?1, ?2, ?3)", -1, &st, nullptr) !=
        SQLITE_OK)
        return 0;
    std::size_t n = 0;
    Exec(db, "BEGIN");
    for (const auto& r : rows) {
        sqlite3_bind_text(st, 1, r.key.data(), static_cast<int>(r.key.size()), SQLITE_STATIC);
        sqlite3_bind_text(st, 2, r.type.c_str(), -1, SQLITE_STATIC);
        if (r.valueType == SQLITE_INTEGER) sqlite3_bind_int64(st, 3, r.i);
        else if (r.valueType == SQLITE_FLOAT) sqlite3_bind_double(st, 3, r.f);
        else sqlite3_bind_text(st, 3, r.s.data(), static_cast<int>(r.s.size()), SQLITE_STATIC);
        if (sqlite3_step(st) == SQLITE_DONE) ++n;
        sqlite3_reset(st);
        sqlite3_clear_bindings(st);
    }
    Exec(db, "COMMIT");
    sqlite3_finalize(st);
    return n;
}

enum class Probe { Works, Broken, Unusable };

// Writes a value the way Prefs does and reads it back, inside a savepoint that is rolled back:
// a store that acknowledges a write it cannot return is not one to keep using.
Probe ProbeStore(sqlite3* db, std::string& reason) {
    static constexpr char kKey[] = "\x01prefs-probe";
    static constexpr char kValue[] = "probe value";
    auto failed = [&] {
        reason = sqlite3_errmsg(db);
        return IsEnvironmentError(sqlite3_extended_errcode(db)) ? Probe::Unusable : Probe::Broken;
    };
    if (!Exec(db, "SAVEPOINT prefs_probe")) return failed();
    Probe result = Probe::Works;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db,
                           "INSERT INTO prefs (key, type, value) VALUES (?1, 'string', ?2) "
                           "ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value",
                           -1, &st, nullptr) != SQLITE_OK) {
        result = failed();
    } else {
        sqlite3_bind_text(st, 1, kKey, -1, SQLITE_STATIC);
        sqlite3_bind_text(st, 2, kValue, -1, SQLITE_STATIC);
        if (sqlite3_step(st) != SQLITE_DONE) result = failed();
        sqlite3_finalize(st);
    }
    if (result == Probe::Works) {
        if (sqlite3_prepare_v2(db, "SELECT value FROM prefs WHERE key = ?1", -1, &st, nullptr) != SQLITE_OK) {
            result = failed();
        } else {
            sqlite3_bind_text(st, 1, kKey, -1, SQLITE_STATIC);
            const int rc = sqlite3_step(st);
            if (rc == SQLITE_ROW) {
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
                if (text == nullptr || std::strcmp(text, kValue) != 0) {
                    result = Probe::Broken;
                    reason = "a test write read back differently";
                }
            } else if (rc == SQLITE_DONE) {
                result = Probe::Broken;
                reason = "a test write could not be read back";
            } else {
                result = failed();
            }
            sqlite3_finalize(st);
        }
    }
    Exec(db, "ROLLBACK TO prefs_probe");
    Exec(db, "RELEASE prefs_probe");
    return result;
}

// WAL journal; NORMAL sync: each commit reaches the journal before Set returns.
bool Configure(sqlite3* db, const std::string& path) {
    sqlite3_busy_timeout(db, 250);
    sqlite3_stmt* st = nullptr;
    std::string mode;
    if (sqlite3_prepare_v2(db, "PRAGMA journal_mode=WAL", -1, &st, nullptr) == SQLITE_OK) {
        if (sqlite3_step(st) == SQLITE_ROW) mode = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        sqlite3_finalize(st);
    }
    if (mode != "wal") {
        Log::Warn("Prefs: WAL journal unavailable for " + path + " (journal mode \"" + mode +
                  "\"); writes still go through at once");
    }
    return Exec(db, "PRAGMA synchronous=NORMAL") && CreateSchema(db);
}

sqlite3* OpenRaw(const std::string& path, int flags) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, flags, nullptr) != SQLITE_OK) {
        Log::Error("Prefs: cannot open " + path + ": " + (db ? sqlite3_errmsg(db) : "out of memory"));
        sqlite3_close_v2(db);
        return nullptr;
    }
    sqlite3_extended_result_codes(db, 1);
    return db;
}

Opened MemoryCopy(const std::vector<Row>& rows) {
    Opened out;
    out.db = OpenRaw(":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    if (out.db == nullptr) return out;
    if (!CreateSchema(out.db)) {
        sqlite3_close_v2(out.db);
        out.db = nullptr;
        return out;
    }
    Restore(out.db, rows);
    return out;
}

// Moves the file and its journal files aside together: a stale journal left next to a
// fresh file would be replayed into it.
bool MoveAside(const std::string& path, std::string& aside) {
    aside = AsideName(path);
    for (const char* suffix : {"", "-wal", "-shm"}) {
        const std::string from = path + suffix;
        std::error_code ec;
        if (!fs::exists(from, ec)) continue;
        fs::rename(from, aside + suffix, ec);
        if (ec) {
            Log::Error("Prefs: cannot move " + from + " aside: " + ec.message());
            return false;
        }
    }
    return true;
}

} // namespace

const char* TypeName(Prefs::Type type) {
    switch (type) {
        case Prefs::Type::Int: return "int";
        case Prefs::Type::Float: return "float";
        case Prefs::Type::String: return "string";
        case Prefs::Type::None: break;
    }
    return "";
}

Prefs::Type ParseType(const char* name) {
    if (name == nullptr) return Prefs::Type::None;
    if (std::strcmp(name, "int") == 0) return Prefs::Type::Int;
    if (std::strcmp(name, "float") == 0) return Prefs::Type::Float;
    if (std::strcmp(name, "string") == 0) return Prefs::Type::String;
    return Prefs::Type::None;
}

bool CreateSchema(sqlite3* db) {
    return Exec(db, "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, value) "
                    "WITHOUT ROWID");
}

std::string AsideName(const std::string& path) {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &utc);
    const std::string base = path + ".corrupt-" + stamp;
    std::string name = base;
    std::error_code ec;
    for (int n = 2; fs::exists(name, ec) || fs::exists(name + "-wal", ec); ++n) name = base + "-" + std::to_string(n);
    return name;
}

namespace {

// "file:" URI of a path, for the open flags only a URI can carry.
std::string FileUri(const std::string& path, const char* query) {
    static const char* hex = "0123456789ABCDEF";
    std::string uri = "file:";
    for (const unsigned char c : fs::absolute(path).string()) {
        if (std::isalnum(c) || c == '/' || c == '.' || c == '-' || c == '_' || c == '~') {
            uri += static_cast<char>(c);
        } else {
            uri += '%';
            uri += hex[c >> 4];
            uri += hex[c & 15];
        }
    }
    return uri + "?" + query;
}

Opened MemoryOnly(const std::vector<Row>& rows, std::string detail) {
    Opened out = MemoryCopy(rows);
    out.health = Prefs::Health::MemoryOnly;
    out.detail = std::move(detail);
    return out;
}

// The copy of what a file we may not write still holds, or an empty store.
Opened MemoryOnlyFromFile(const std::string& path, std::string detail) {
    Opened out = ReadOnlyCopy(path);
    if (out.db == nullptr) out = MemoryCopy({});
    out.health = Prefs::Health::MemoryOnly;
    out.detail = std::move(detail);
    return out;
}

} // namespace

Opened ReadOnlyCopy(const std::string& path) {
    // With a journal left by a killed process, a plain read-only open (it reads the journal
    // through the existing index file); otherwise immutable, which makes no side files and
    // takes no locks, safe only because nothing can write there.
    std::error_code ec;
    const bool journal = fs::exists(path + "-wal", ec) && fs::exists(path + "-shm", ec);
    const char* first = journal ? "mode=ro" : "immutable=1";
    const char* second = journal ? "immutable=1" : "mode=ro";
    for (const char* query : {first, second}) {
        sqlite3* db = nullptr;
        const std::string uri = FileUri(path, query);
        if (sqlite3_open_v2(uri.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) == SQLITE_OK) {
            sqlite3_stmt* st = nullptr;
            // Probe: a read-only open succeeds lazily; the first read tells whether it works.
            const bool readable = sqlite3_prepare_v2(db, "SELECT count(*) FROM prefs", -1, &st, nullptr) == SQLITE_OK &&
                                  sqlite3_step(st) == SQLITE_ROW;
            sqlite3_finalize(st);
            if (readable) {
                Opened copy = MemoryCopy(Salvage(db));
                sqlite3_close_v2(db);
                return copy;
            }
        }
        sqlite3_close_v2(db);
    }
    return {};
}

sqlite3* CopyToMemory(sqlite3* db) {
    sqlite3* mem = OpenRaw(":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    if (mem == nullptr) return nullptr;
    sqlite3_backup* b = sqlite3_backup_init(mem, "main", db, "main");
    const bool copied = b != nullptr && sqlite3_backup_step(b, -1) == SQLITE_DONE;
    sqlite3_backup_finish(b);
    if (copied) return mem;
    // The file can no longer be read as a whole: keep the rows that still come.
    sqlite3_close_v2(mem);
    Opened rows = MemoryCopy(Salvage(db));
    return rows.db;
}

Opened OpenValidated(const std::string& path) {
    std::error_code ec;
    const auto status = fs::status(path, ec);
    if (fs::exists(status) && !fs::is_regular_file(status)) {
        Log::Error("Prefs: " + path + " is not a file; this session keeps settings in memory only");
        return MemoryOnly({}, path + " is not a file");
    }
    if (fs::exists(status)) {
        // A file we may read but not write: opened for writing, SQLite would take it read-only
        // and still leave its journal files beside it.
        const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
        if (fd >= 0) {
            ::close(fd);
        } else if (errno == EACCES || errno == EPERM || errno == EROFS) {
            Log::Error("Prefs: " + path + " is read-only; this session's changes stay in memory");
            return MemoryOnlyFromFile(path, path + " is read-only");
        }
    }
    sqlite3* db = OpenRaw(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    if (db == nullptr) {
        // A folder we may not write in, or a path that cannot be a file.
        return MemoryOnlyFromFile(path, "cannot open " + path);
    }

    Inspection seen = Inspect(db);
    if (seen.verdict == Verdict::Unusable) {
        sqlite3_close_v2(db);
        Opened copy = MemoryOnlyFromFile(path, "cannot use " + path + " (" + seen.reason + ")");
        Log::Error("Prefs: cannot use " + path + " (" + seen.reason + "); left it in place and keep settings in memory" +
                   (fs::exists(path, ec) ? " (read what it holds)" : ""));
        return copy;
    }
    if (seen.verdict == Verdict::Good || seen.verdict == Verdict::Empty) {
        if (sqlite3_db_readonly(db, "main") == 1) {
            Log::Error("Prefs: " + path + " is read-only; this session's changes stay in memory");
            Opened copy = MemoryOnly(Salvage(db), path + " is read-only");
            sqlite3_close_v2(db);
            return copy;
        }
        if (!Configure(db, path)) {
            const int code = sqlite3_extended_errcode(db);
            seen.reason = std::string("cannot set up: ") + sqlite3_errmsg(db);
            if (IsEnvironmentError(code)) {
                Log::Error("Prefs: cannot set up " + path + ": " + sqlite3_errmsg(db));
                Opened copy = MemoryOnly(Salvage(db), "cannot write to " + path + " (" + sqlite3_errmsg(db) + ")");
                sqlite3_close_v2(db);
                return copy;
            }
            seen.verdict = Verdict::Corrupt;
        } else {
            std::string why;
            const Probe probe = ProbeStore(db, why);
            if (probe == Probe::Works) return {db, true, Prefs::Health::Fine, {}};
            if (probe == Probe::Unusable) {
                Log::Error("Prefs: cannot write to " + path + " (" + why + "); this session's changes stay in memory");
                Opened copy = MemoryOnly(Salvage(db), "cannot write to " + path + " (" + why + ")");
                sqlite3_close_v2(db);
                return copy;
            }
            seen.verdict = Verdict::Corrupt;
            seen.reason = "the store does not keep what it is given: " + why;
        }
    }

    // Corrupt or foreign: keep the file, start afresh with whatever could still be read.
    const std::vector<Row> rows = seen.hasOurTable ? Salvage(db) : std::vector<Row>{};
    sqlite3_close_v2(db);
    std::string aside;
    if (!MoveAside(path, aside)) {
        Log::Error("Prefs: settings file " + path + " is unusable (" + seen.reason +
                   "); left it in place and keep settings in memory");
        return MemoryOnly(rows, path + " is damaged and cannot be moved aside");
    }
    db = OpenRaw(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    if (db == nullptr || !Configure(db, path)) {
        sqlite3_close_v2(db);
        return MemoryOnly(rows, path + " was damaged (kept as " + aside + ") and no fresh file can be made");
    }
    const std::size_t restored = Restore(db, rows);
    const std::string recovered = restored > 0 ? " with " + std::to_string(restored) + " recovered values" : std::string();
    Log::Error("Prefs: settings file " + path + " is unusable (" + seen.reason + "); kept it as " + aside +
               " and started a fresh store" + recovered);
    return {db, true, Prefs::Health::Recovered,
            "the damaged file is kept as " + aside +
                (restored > 0 ? "; " + std::to_string(restored) + " values were recovered" : std::string())};
}

} // namespace pj::prefs_recovery
