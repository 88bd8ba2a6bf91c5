// UserEntry: one player's cloud record (the logged-in player or a friend): name, social id,
// best score per board, the JSON backup of the local progress and its dates; bound from a
// read of the tree and written back as multi-path updates. Deliberately no reads of its own
// and no waiting on writes: the local progress is the master, a lost write is resent at the
// next login. Dates are "yyyy-MM-dd hh:mm:ss" on the 12-hour clock, as records from other
// devices are written.
#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace pj {

class CloudDatabase;
class DataSnapshot;

class UserEntry {
public:
    std::string auId;
    std::string fbId;
    std::string name;
    std::string photoUrl;
    std::map<std::string, std::int32_t> scores;
    std::map<std::string, std::int64_t> ranks;
    std::string gameData;
    std::string createdDate, lastDate;
    std::string lang;
    std::string version;
    std::string profileKey;
    // Where writes go; none (a friend's entry, a test) writes nothing.
    CloudDatabase* db = nullptr;

    // The identity provider's graph endpoint, photo addresses are made from (a setting).
    static inline std::string graphBase;
    // The challenges as (type name, received): their statuses travel in the backup. Filled by
    // the challenge list; empty until there is one.
    static inline std::function<std::vector<std::pair<std::string, bool>>()> achievements;

    UserEntry() = default;
    // The logged-in player's own entry, made at login.
    UserEntry(std::string auId, std::string displayName, std::string socialId);

    void Bind(const DataSnapshot& snapshot);
    void SaveProfiles();
    void SaveScores(const std::string& boardId, std::int32_t score, std::int32_t total);
    void Backup();
    std::string GetGameData() const;
    void RestoreGameData();
    std::int64_t GetMyRank(const std::string& boardID);
    void SetMyRank(const std::string& boardID);
    // Parses `value` as a 32-bit integer and, when it parses, stores it under `key`.
    static bool DataUpdate_Int(const std::string& key, const std::string& value);

    static std::string PhotoUrl(const std::string& socialId, const char* type);
};

// "yyyy-MM-dd hh:mm:ss" of a local time, hours 01..12 with no AM/PM marker.
std::string RecordDate(const std::tm& local);
std::string RecordDateNow();

} // namespace pj
