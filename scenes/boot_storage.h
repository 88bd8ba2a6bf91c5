// BootStorage: where this session keeps its files and its settings. The data folder when it can
// be written; when it cannot (read-only, unreadable, a file in its place), the settings are still
// read from it (the store keeps them in memory) and song files go to a session folder of our own
// in the temporary folder, removed at exit, so the game still plays and nothing saved is touched.
// Deliberately no repair of the folder: its owner may have good reasons.
#pragma once

#include <string>

namespace pj {

class Prefs;

struct BootStorage {
    std::string dataFolder; // the folder asked for
    std::string filesFolder; // where this session writes song files (the data folder if it can)
    std::string settingsFile; // the settings store, always in the data folder
    std::string problem; // why the data folder takes no files this session ("" when it does)
};

// Creates the data folder when missing and checks that a file can be made in it.
BootStorage ChooseBootStorage(const std::string& dataFolder);

// What the player must be told about saving this session, or "" when all is well: the data
// folder or the settings file cannot be written, or a damaged settings file was replaced.
std::string StorageNotice(const BootStorage& storage, const Prefs& prefs);

} // namespace pj
