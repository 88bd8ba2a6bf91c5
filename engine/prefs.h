// Prefs: the persistent key-value settings of the game, one SQLite file with one table
// (key, type, value). Every Set writes through at once (WAL journal, autocommit), so a killed
// process loses nothing a Set acknowledged. A corrupt or foreign file is moved aside (kept as
// "<file>.corrupt-<time>"), its readable rows are salvaged, and a fresh store is used. A file
// or folder that cannot be written (read-only, full, gone) leaves a store in memory holding
// what could be read, so the game plays on; health() says which, OnHealthChange tells when.
// Deliberately no batching, no per-key change notifications and no cross-thread use.
//
// Usage: the platform calls `pj::Prefs::Open(dataFolder + "/prefs.sqlite")` once at start-up;
// game code reads and writes through `pj::Prefs::Current()`:
//   int d = pj::Prefs::Current().GetInt("diamonds", 15);
//   pj::Prefs::Current().SetInt("diamonds", d + 5);
// Without Open, instance() is an in-memory store (logged once), so tests never touch disk.
#pragma once

#include "engine/event.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace pj {

class Prefs {
public:
    // What kind of value a key holds. A typed Get of a key holding another kind returns the
    // caller's default, so a text never silently reads as 0.
    enum class Type { None, Int, Float, String };
    // How the store stands against its file. Fine: writes reach the file. Recovered: the file
    // was damaged, is kept aside and a fresh one holds what could be read. MemoryOnly: the file
    // cannot be used (or stopped taking writes); changes last until the process ends.
    enum class Health { Fine, Recovered, MemoryOnly };

    // Opens (or creates) the store at `path`. ":memory:" gives a store that lives in memory.
    // Never throws: if the file cannot be used at all, the store falls back to memory and logs.
    explicit Prefs(std::string path);
    ~Prefs();
    Prefs(const Prefs&) = delete;
    Prefs& operator=(const Prefs&) = delete;

    // Process-wide store. Open replaces it (the previous one is closed, its data is on disk).
    static Prefs& Open(const std::string& path);
    static Prefs& Current();
    // Closes the process-wide store; the next instance() without Open is in memory again.
    static void Close();

    int GetInt(std::string_view key, int defaultValue = 0) const;
    float GetFloat(std::string_view key, float defaultValue = 0.0f) const;
    std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;

    // Each returns true once the value is durable against a process kill.
    bool SetInt(std::string_view key, int value);
    bool SetFloat(std::string_view key, float value);
    bool SetString(std::string_view key, std::string_view value);

    bool HasKey(std::string_view key) const;
    Type GetType(std::string_view key) const;
    bool DeleteKey(std::string_view key);
    bool DeleteAll();
    // Sets are already durable against a crash; Save also checkpoints the journal into the
    // main file and syncs it, so a power cut after Save loses nothing either.
    bool Save();

    // The path asked for, and whether changes reach it (false after a fallback to memory).
    const std::string& path() const { return path_; }
    bool IsPersistent() const { return persistent_; }
    Health health() const { return health_; }
    // What happened, for a log line or a message (empty while Fine).
    const std::string& healthDetail() const { return healthDetail_; }
    // Raised when a store that was writing to its file loses it and carries on in memory (a
    // full disk, a folder made read-only). Opening reports through health() instead.
    static Event<>& OnHealthChange();

private:
    struct Statements;
    bool OpenMemory();
    bool Prepare();
    void Shut();
    bool Write(std::string_view key, Type type, std::int64_t i, double f, std::string_view s);
    // After a failed change: when the file is what failed, go on in memory with everything the
    // store held and return true (the caller retries there).
    bool FallBackToMemory(const char* what);
    // Steps a change statement and resets it; on failure keeps SQLite's code and message.
    bool Finish(sqlite3_stmt* st);

    std::string path_;
    bool persistent_ = false;
    Health health_ = Health::Fine;
    std::string healthDetail_;
    int lastCode_ = 0;
    std::string lastError_;
    sqlite3* db_ = nullptr;
    std::unique_ptr<Statements> stmts_;
};

} // namespace pj
