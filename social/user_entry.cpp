// UserEntry: binding a record, the backup map and its restore, and the record's writes.
#include "social/user_entry.h"

#include "data/configuration.h"
#include "data/core_data.h"
#include "data/remote_files_data.h"
#include "engine/log.h"
#include "engine/prefs.h"
#include "services/cloud/cloud_database.h"
#include "services/cloud/cloud_status.h"
#include "services/cloud/data_snapshot.h"
#include "shell/util.h"
#include "social/core_user.h"

#include <nlohmann/json.hpp>

#include <array>

namespace pj {

namespace {

// The empty list is static because a reference to it is returned. With no RemoteFilesData, the
// loops over songs below do nothing.
const std::vector<SongItemModel>& Catalogue() {
    static const std::vector<SongItemModel> none;
    return RemoteFilesData::instance ? RemoteFilesData::instance->songList.Songs() : none;
}

bool IsOpen(const SongItemModel& s) { return CoreData::GetSongType(s.path, s.type) == SONGTYPE::OPEN; }

// A backed-up value as the text it is restored from.
std::string ValueText(const nlohmann::json& v) { return v.is_string() ? v.get<std::string>() : v.dump(); }

// Tells RestoreGameData which keys go back as integers. The list mirrors the integer keys
// GetGameData writes, except "diamonds", which the restore handles apart. An integer key added
// there but not here would come back as text.
bool IsIntegerKey(const std::string& key) {
    static const std::array<const char*, 10> keys = {"bonus_fb_login",   "bonus_sharing",  "RateLater", "revive",
                                                     "perfect_count",    "selected_theme", "retry",     "selected_ball",
                                                     "dailygift_number", "istop1"};
    for (const char* k : keys)
        if (key == k) return true;
    // These keys end in a song path or a challenge type, so they are matched by part, not as a
    // whole.
    for (const char* part : {"beststars", "bestscore", "achie_"})
        if (key.find(part) != std::string::npos) return true;
    return false;
}

} // namespace

// 15:04:05 is written as 03:04:05, the same as in the early morning, so these texts do not sort in
// time order.
std::string RecordDate(const std::tm& local) {
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %I:%M:%S", &local);
    return buf;
}

std::string RecordDateNow() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return RecordDate(local);
}

// Nothing is put between graphBase and the id, so graphBase has to end in its own slash.
std::string UserEntry::PhotoUrl(const std::string& socialId, const char* type) {
    return graphBase + socialId + "/picture?type=" + type;
}

// The body reads the members because the parameters have already been moved from. db stays null
// here, so nothing is written until the caller sets it.
UserEntry::UserEntry(std::string id, std::string displayName, std::string socialId)
    : auId(std::move(id)), fbId(std::move(socialId)), name(std::move(displayName)) {
    profileKey = "/Users/" + auId;
    if (!fbId.empty()) photoUrl = PhotoUrl(fbId, "large");
}

// Merges the snapshot into the entry: a missing child leaves its field alone, and boards the
// snapshot lacks keep their scores.
void UserEntry::Bind(const DataSnapshot& snapshot) {
    if (!snapshot.Exists()) return;
    auId = snapshot.Key();
    profileKey = "/Users/" + auId;
    if (const DataSnapshot* c = snapshot.Child("fbId"); c && c->Exists()) {
        fbId = c->Text();
        photoUrl = PhotoUrl(fbId, "normal");
    }
    if (const DataSnapshot* c = snapshot.Child("name"); c && c->Exists()) name = c->Text();
    if (const DataSnapshot* c = snapshot.Child("score"))
        for (const DataSnapshot& board : c->Children())
            // A score that is text or out of range is not a score: the entry keeps what it had.
            if (std::optional<std::int32_t> v = board.Int32()) scores[board.Key()] = *v;
    auto text = [&](const char* key, std::string& field) {
        if (const DataSnapshot* c = snapshot.Child(key); c && c->Exists()) field = c->Text();
    };
    text("gameData", gameData);
    text("lastDate", lastDate);
    text("createdDate", createdDate);
    text("lang", lang);
    text("version", version);
}

void UserEntry::SaveProfiles() {
    if (auId.empty() || !db) return;
    CloudDatabase::Paths paths;
    paths.emplace_back(profileKey + "/name", name);
    if (!fbId.empty()) {
        paths.emplace_back(profileKey + "/fbId", fbId);
        // The reverse link, from social id to player id.
        paths.emplace_back("/Links/" + fbId, auId);
    }
    nlohmann::json all = nlohmann::json::object();
    for (const auto& [board, value] : scores) {
        // Each score goes out twice: under its board, keyed by player, and in the profile's own
        // score map. SaveScores keeps the same two places in step.
        paths.emplace_back("/LeaderBoards/" + board + "/" + auId, value);
        all[board] = value;
    }
    paths.emplace_back(profileKey + "/score", all);
    db->Update(std::move(paths));
}

// Stores the score as given, without comparing it to the old one, so the caller decides what
// counts as a best. For the "Total" board, score and total must be equal: memory keeps the total,
// while the update sends the score.
void UserEntry::SaveScores(const std::string& boardId, std::int32_t score, std::int32_t total) {
    scores[boardId] = score;
    scores["Total"] = total;
    if (db && !auId.empty()) {
        CloudDatabase::Paths paths;
        paths.emplace_back("/LeaderBoards/" + boardId + "/" + auId, score);
        // The "Total" board itself: its entry is the total (one path, not two).
        if (boardId != "Total") paths.emplace_back("/LeaderBoards/Total/" + auId, total);
        paths.emplace_back(profileKey + "/score/" + boardId, score);
        if (boardId != "Total") paths.emplace_back(profileKey + "/score/Total", total);
        db->Update(std::move(paths));
    }
    // Asked for even when there is no database to write to.
    SetMyRank(boardId);
    SetMyRank("Total");
}

void UserEntry::Backup() {
    if (!db || auId.empty()) return;
    CloudDatabase::Paths paths;
    paths.emplace_back(profileKey + "/gameData", GetGameData());
    paths.emplace_back(profileKey + "/lang", Configuration::GetLanguageID());
    paths.emplace_back(profileKey + "/lastDate", RecordDateNow());
    paths.emplace_back(profileKey + "/version", Util::appVersion);
    // Sent once: clearing the field keeps later backups from writing it again, until Bind fills it
    // anew.
    if (!createdDate.empty()) {
        paths.emplace_back(profileKey + "/createdDate", createdDate);
        createdDate.clear();
    }
    db->Update(std::move(paths));
}

std::string UserEntry::GetGameData() const {
    Prefs& prefs = Prefs::Current();
    nlohmann::ordered_json map = nlohmann::ordered_json::object();
    auto integer = [&](const char* key) { map[key] = prefs.GetInt(key, 0); };
    auto text = [&](const char* key) { map[key] = prefs.GetString(key, ""); };
    integer("bonus_fb_login");
    integer("bonus_sharing");
    map["diamonds"] = prefs.GetInt("diamonds", 15); // the balance: a fresh device holds 15 before it stores any
    text("themes");
    integer("selected_theme");
    text("balls");
    integer("selected_ball");
    integer("RateLater");
    integer("dailygift_number");
    text("dailygift_date");
    integer("retry");
    integer("revive");
    integer("istop1");
    integer("perfect_count");
    for (const SongItemModel& s : Catalogue()) {
        if (!IsOpen(s)) continue;
        map["beststars" + s.path] = prefs.GetInt("beststars" + s.path, 0);
        // A song with a score is left out because RestoreGameData marks every scored song "OPEN"
        // itself. Its best score is not in the map either, as it comes back from scores.
        if (!scores.count(Util::SongToBoardId(s.path))) map[s.path] = prefs.GetString(s.path, "");
    }
    // Calling an empty std::function throws, so it is tested first.
    if (achievements)
        for (const auto& [type, received] : achievements())
            if (received) map["achie_" + type] = prefs.GetInt("achie_" + type, 0);
    return map.dump();
}

bool UserEntry::DataUpdate_Int(const std::string& key, const std::string& value) {
    std::optional<std::int32_t> v = ParseInt32(value);
    if (!v) return false;
    Prefs::Current().SetInt(key, *v);
    return true;
}

// Needs gameData and scores filled, as Bind does. Old progress is wiped first, then songs are
// rebuilt from scores, and the backup map is applied last, so its values win.
void UserEntry::RestoreGameData() {
    if (gameData.empty()) return;
    // With exceptions off, bad JSON gives a discarded value, which is not an object and ends in
    // the warning below.
    nlohmann::json parsed = nlohmann::json::parse(gameData, nullptr, false);
    Prefs& prefs = Prefs::Current();
    if (parsed.is_object() && !parsed.empty()) {
        prefs.SetInt("opened_song_total", 0);
        // Without scores the song keys are not wiped; the map then overwrites just the keys it
        // holds.
        if (!scores.empty()) {
            for (const SongItemModel& s : Catalogue()) {
                prefs.DeleteKey("bestscore" + s.path);
                prefs.DeleteKey("beststars" + s.path);
                prefs.DeleteKey(s.path);
            }
            for (const auto& [board, value] : scores) {
                const std::string id = Util::BoardToSongId(board);
                prefs.SetInt("bestscore" + id, value);
                prefs.SetString(id, "OPEN");
            }
        }
        // Clears unreceived challenges too: the backup holds received ones only, so a stale status
        // would otherwise survive.
        if (achievements)
            for (const auto& [type, received] : achievements()) prefs.DeleteKey("achie_" + type);
        for (const auto& [key, value] : parsed.items()) {
            // The number 7 and the string "7" both become the text 7, so either form restores.
            const std::string text = ValueText(value);
            if (IsIntegerKey(key)) {
                // The result is ignored: a value that does not parse is skipped and the rest still
                // restores.
                DataUpdate_Int(key, text);
            } else if (key == "diamonds") {
                // Goes through CoreData when there is one, and straight to the store otherwise. An
                // unreadable balance changes nothing.
                if (std::optional<std::int32_t> d = ParseInt32(text); d && CoreData::instance)
                    CoreData::instance->SetDiamonds(*d);
                else if (d) prefs.SetInt("diamonds", *d);
            } else {
                prefs.SetString(key, text);
            }
        }
    } else if (!parsed.is_object()) {
        Log::Warn("Pondjump UserEntry.RestoreGameData ex: the backup is not a JSON object");
    }
    // Runs after the keys are restored and before the save, and also when the backup was unusable.
    if (CoreData::instance) CoreData::instance->UpdateAchievement();
    prefs.Save();
}

// Sets no rank itself: it asks CoreUser for the board's friend list, and does nothing without a
// CoreUser.
void UserEntry::SetMyRank(const std::string& boardID) {
    if (CoreUser::instance) CoreUser::instance->GetFriendList(boardID);
}

// 0 means not known yet, and each call made in that state asks again.
std::int64_t UserEntry::GetMyRank(const std::string& boardID) {
    auto it = ranks.find(boardID);
    if (it == ranks.end() || it->second == 0) SetMyRank(boardID);
    // Looked up again because the request may have added the entry, which the earlier end iterator
    // would not show.
    it = ranks.find(boardID);
    return it == ranks.end() ? 0 : it->second;
}

} // namespace pj
