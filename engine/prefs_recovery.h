// Opening a Prefs file safely: check it is a sound settings file of ours before using it;
// a corrupt or foreign file is renamed aside (never deleted), its readable rows are copied
// into a fresh file. Internal to engine/prefs.cpp; not for game code.
#pragma once

#include "engine/prefs.h"

#include <string>

struct sqlite3;

namespace pj::prefs_recovery {

struct Opened {
    sqlite3* db = nullptr; // null: nothing usable, not even memory
    bool persistent = false; // false: an in-memory copy of what could be read
    Prefs::Health health = Prefs::Health::Fine;
    std::string detail; // what happened, when health is not Fine
};

// Returns a connection with the schema in place, WAL journal and write-through settings.
// Falls back to an in-memory store (seeded with every readable row, read-only if need be)
// when the file cannot be written or moved aside; logs why at Error level.
Opened OpenValidated(const std::string& path);

// Every readable row of the file at `path`, opened read-only (immutable when even a shared
// lock cannot be taken, as in a read-only folder holding a WAL-mode file), into a fresh
// in-memory store. The file is never changed.
Opened ReadOnlyCopy(const std::string& path);

// An in-memory store holding everything `db` holds now (a store that lost its file).
sqlite3* CopyToMemory(sqlite3* db);

// Errors of the surroundings (disk, permissions, locks), not of the file's bytes.
bool IsEnvironmentError(int extendedCode);

bool CreateSchema(sqlite3* db);

// The text of the "type" column; a name we do not know reads as Type::None.
const char* TypeName(Prefs::Type type);
Prefs::Type ParseType(const char* name);

// "<path>.corrupt-YYYYMMDD-HHMMSS" (UTC), with "-N" added when that name is taken.
std::string AsideName(const std::string& path);

} // namespace pj::prefs_recovery
