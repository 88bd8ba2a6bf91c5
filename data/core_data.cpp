// CoreData: progress keys on Prefs.
#include "data/core_data.h"

#include "data/configuration.h"
#include "data/remote_files_data.h"
#include "engine/log.h"
#include "engine/prefs.h"
#include "engine/random.h"
#include "engine/resources.h"
#include "tuning/remote_variables.h"
#include "analytics/analytic_helper.h"

#include <charconv>

namespace pj {

// Keeps the player's progress in Prefs: unlocked songs, balls and themes, best results, selections
// and diamonds. Song records come from RemoteFilesData, and a record's own type serves only until
// Prefs hold a state for that song. The unlock methods test the present state first, so a repeated
// call changes nothing, and on request they then notify the challenge hooks. A song's theme is
// picked from an order of theme numbers that GetThemeArray loads or draws, and unlocking a song
// moves the pick along that order.
const char* SongTypeName(SONGTYPE t) {
    static const char* names[] = {"VIDEO", "OPEN", "LOCK", "PUSH", "HIDE"};
    return names[static_cast<int>(t)];
}

// Matches the exact upper-case name and leaves `out` untouched when nothing matches; GetSongType
// relies on that to keep its LOCK default.
bool ParseSongType(const std::string& text, SONGTYPE& out) {
    for (int i = 0; i < 5; ++i)
        if (text == SongTypeName(static_cast<SONGTYPE>(i))) {
            out = static_cast<SONGTYPE>(i);
            return true;
        }
    return false;
}

Event<>& CoreData::OnChangeDiamond() {
    static Event<> e = [] {
        Event<> ev;
        ev.AddListener([] {});
        return ev;
    }();
    return e;
}

void CoreData::Awake() {
    if (instance && instance != this) {
        Destroy(gameObject());
        return;
    }
    instance = this;
    DontDestroyOnLoad(gameObject());
    AnalyticsReaders::songUnlockCount = &SongUnlockCount;
}

void CoreData::Start() {
    if (RemoteFilesData::instance)
        songListHandler_ = RemoteFilesData::instance->onSongListLoaded.AddListener([this] { UpdateAchievement(); });
    // Sets only the mirror and tells the listeners; the starting 15 is not written to Prefs until
    // the balance first changes through SetDiamonds.
    SetDiamond(Prefs::Current().GetInt("diamonds", 15));
    if (Configuration::instance && Configuration::instance->isDebug) SetDiamonds(2000);
}

void CoreData::OnDestroy() {
    if (instance == this) instance = nullptr;
}

static Prefs& P() { return Prefs::Current(); }

int CoreData::GetBestScore(const std::string& id) { return P().GetInt("bestscore" + id, 0); }
void CoreData::SetBestScore(int score, const std::string& songid) { P().SetInt("bestscore" + songid, score); }
int CoreData::GetBestStars(const std::string& id) { return P().GetInt("beststars" + id, 0); }
void CoreData::SetBestStars(int stars, const std::string& id) { P().SetInt("beststars" + id, stars); }
int CoreData::GetSongVersion(const std::string& id) { return P().GetInt("v" + id, 0); }
void CoreData::SetSongVersion(const std::string& id, int version) { P().SetInt("v" + id, version); }
void CoreData::SetCurrentSong(const std::string& id) { P().SetString("current_song", id); }

// The unlock-all switch wins, then the state stored under the bare song id, then `def`. Text that
// names no type counts as LOCK.
SONGTYPE CoreData::GetSongType(const std::string& id, const std::string& def) {
    if (RemoteVariables::UnlockAllSongs() != 0) return SONGTYPE::OPEN;
    std::string s = P().GetString(id, "");
    if (s.empty()) s = def;
    SONGTYPE t = SONGTYPE::LOCK;
    ParseSongType(s, t);
    return t;
}

// A stored 0 means not counted yet, so the catalogue is scanned and the result kept. Without a
// catalogue object it returns 0 and stores nothing, which leaves the count for a later call.
int CoreData::SongUnlockCount() {
    int c = P().GetInt("SongUnlockCount", 0);
    if (c != 0) return c;
    if (!RemoteFilesData::instance) return 0;
    for (const auto& s : RemoteFilesData::instance->songList.Songs())
        if (GetSongType(s.path, s.type) == SONGTYPE::OPEN) ++c;
    P().SetInt("SongUnlockCount", c);
    return c;
}

// Each id is stored with a comma on both sides, so looking for 1 does not match 11. Opening 3 and
// then 12 gives ",3,,12,", and the doubled comma does no harm.
static bool ListHas(const std::string& key, int id) {
    return P().GetString(key, "").find("," + std::to_string(id) + ",") != std::string::npos;
}

bool CoreData::IsOpenBall(int id) { return RemoteVariables::UnlockAllSongs() == 1 || id == 0 || ListHas("balls", id); }

void CoreData::SetOpenBall(int id, bool achievement) {
    if (IsOpenBall(id)) return;
    AnalyticHelper::Item_Buy(Buy_Type::BALL, std::to_string(id), static_cast<float>(RemoteVariables::BallPrice()),
                             std::to_string(id));
    P().SetString("balls", P().GetString("balls", "") + "," + std::to_string(id) + ",");
    if (achievement)
        CheckAchievements({AchievementType::UNLOCK_BALL_5, AchievementType::UNLOCK_BALL_10, AchievementType::UNLOCK_BALL_ALL});
}

int CoreData::GetSelectedBall() { return P().GetInt("selected_ball", 0); }

void CoreData::SetSelectedBall(int id) {
    if (id != GetSelectedBall()) AnalyticHelper::Item_Usage(Buy_Type::SONG, std::to_string(id));
    P().SetInt("selected_ball", id);
}

// Theme 0 and the default theme are open without an entry in the stored list.
bool CoreData::IsOpenTheme(int id) {
    return RemoteVariables::UnlockAllSongs() == 1 || id == RemoteVariables::DefaultTheme() || id == 0 || ListHas("themes", id);
}

void CoreData::SetOpenTheme(int id, bool achievement) {
    if (IsOpenTheme(id)) return;
    P().SetString("themes", P().GetString("themes", "") + "," + std::to_string(id) + ",");
    if (achievement) CheckAchievements({AchievementType::UNLOCK_THEME_2, AchievementType::UNLOCK_THEME_ALL});
}

// GetThemeArray needs a live CoreData; without one the plain order 0 to 7 stands in.
static std::vector<int> ThemeOrder() {
    if (CoreData::instance) return CoreData::instance->GetThemeArray();
    std::vector<int> order;
    for (int i = 0; i < 8; ++i) order.push_back(i);
    return order;
}

int CoreData::GetSelectedTheme(const std::string& songID) {
    if (Configuration::instance && Configuration::instance->forceTheme >= 0) return Configuration::instance->forceTheme;
    std::vector<int> order = ThemeOrder();
    if (order.empty()) return 0;
    std::string key = songID + "selected_theme";
    // The first request draws a theme and stores it, so the song keeps the same theme from then
    // on.
    if (!P().HasKey(key)) {
        int v = order[Random::Range(0, static_cast<int>(order.size()))];
        P().SetInt(key, v);
        return v;
    }
    int v = P().GetInt(key, P().GetInt("selected_theme", RemoteVariables::DefaultTheme()));
    // A stored theme that is no longer in the order gives way to the first one; the stored number
    // itself stays as it was.
    for (int t : order)
        if (t == v) return v;
    return order[0];
}

ChallengeProgress& CoreData::Challenges() {
    static ChallengeProgress hooks;
    return hooks;
}

void CoreData::CheckAchievements(const std::vector<AchievementType>& kinds) {
    // The hooks may be unset, in which case the check does nothing.
    if (Challenges().checkTypes) Challenges().checkTypes(kinds);
}

void CoreData::UpdateAchievement() {
    if (Challenges().updateAll) Challenges().updateAll();
}

bool CoreData::CheckNewChallenge() {
    if (Challenges().newChallenge) return Challenges().newChallenge();
    // No list registered (a play scene built alone): the song-unlock challenge whose target
    // is Unlock_NewChallenge decides by its stored status.
    const int target = RemoteVariables::Unlock_NewChallenge();
    // Only the targets 5 and 10 have a stored status to look up; any other target answers false.
    const char* kind = target == 5 ? "UNLOCK_SONG_5" : target == 10 ? "UNLOCK_SONG_10" : nullptr;
    if (!kind) return false;
    const int status = P().GetInt(std::string("achie_") + kind, 0);
    return status == 1 || status == 2; // UNLOCK, RECEIVED
}

void CoreData::SetDiamond(int v) {
    _diamond = v;
    OnChangeDiamond().Invoke();
}

// Listeners run before the new amount reaches Prefs, so they must read the balance from the mirror
// and not from the "diamonds" key.
void CoreData::SetDiamonds(int amount) {
    SetDiamond(amount);
    P().SetInt("diamonds", amount);
}

void CoreData::IncreaseDiamonds(int change) { SetDiamonds(_diamond + change); }

// Looks for the stored id among the local songs, then in the catalogue. Failing that it takes the
// first catalogue record whose own type is OPEN, then the first local song, then the first
// catalogue song, and with no songs at all an empty record.
SongItemModel CoreData::GetCurrentSong() const {
    std::string id = P().GetString("current_song", "");
    RemoteFilesData* r = RemoteFilesData::instance;
    if (!r) return SongItemModel{};
    if (const SongItemModel* s = r->localSongList.Find(id)) return *s;
    if (const SongItemModel* s = r->songList.Find(id)) return *s;
    for (const auto& s : r->songList.Songs())
        if (s.type == "OPEN") return s;
    if (!r->localSongList.empty()) return r->localSongList.Songs().front();
    if (!r->songList.empty()) return r->songList.Songs().front();
    return SongItemModel{};
}

void CoreData::SetOpenSong(const std::string& id, bool achievement) {
    if (P().GetString(id, "") == "OPEN") return;
    const SongItemModel* rec = RemoteFilesData::instance ? RemoteFilesData::instance->songList.Find(id) : nullptr;
    if (!rec) return; // only catalogue songs are unlocked this way
    // Only a LOCK song is reported with its diamond price; other types are reported at 0.
    AnalyticHelper::Item_Buy(Buy_Type::SONG, rec->name, rec->type == "LOCK" ? static_cast<float>(rec->diamonds) : 0.0f, id);
    P().SetString(id, "OPEN");
    P().SetInt("SongUnlockCount", SongUnlockCount() + 1);
    if (achievement)
        CheckAchievements({AchievementType::UNLOCK_SONG_5, AchievementType::UNLOCK_SONG_10, AchievementType::UNLOCK_SONG_ALL});
    AppsFlyerInit::TrackLvl();
    // Must follow the count update above, because the theme is derived from the number of unlocked
    // songs.
    SetSelectedThemeBySong(id, false);
}

void CoreData::SetSelectedThemeBySong(const std::string& songID, bool isLocal) {
    int n = SongUnlockCount();
    const std::vector<int>& order = GetThemeArray();
    int L = static_cast<int>(order.size());
    if (L == 0) return;
    // Two unlocks in a row share a theme, and the order repeats after 2L songs. With 8 themes, n =
    // 1 and 2 give index 0, n = 3 gives 1, n = 16 gives 7 and n = 17 gives 0 again. A local song
    // draws at random once n is above 2L.
    int index = isLocal && 2 * L < n ? Random::Range(0, L) : ((n - 1) % (2 * L)) / 2;
    if (index < 0) index = 0; // n = 0: (-1 % 2L) / 2 truncates to 0 as well
    P().SetInt(songID + "selected_theme", order[index]);
}

void CoreData::SetSongTheme(const std::string& songID, int theme) {
    // An empty id would turn the key into plain "selected_theme", which holds the general choice.
    if (!songID.empty()) P().SetInt(songID + "selected_theme", theme);
}

void CoreData::SetSelectedTheme(int id) {
    // With an empty id GetSelectedTheme reads the same key that is written below, so the
    // comparison has to come before the write.
    if (id != GetSelectedTheme("")) AnalyticHelper::ChangeTheme(id + 1);
    P().SetInt("selected_theme", id);
}

// The cached order serves while its length equals the theme total; otherwise it is rebuilt from
// Prefs. The returned reference is to the member, so a later rebuild changes what a caller holds.
const std::vector<int>& CoreData::GetThemeArray() {
    int total = Configuration::instance ? Configuration::instance->totalThemes : 8;
    if (!themeArray.empty() && static_cast<int>(themeArray.size()) == total) return themeArray;
    std::string s = P().GetString("ThemeArray", "");
    themeArray.clear();
    // Only theme numbers that exist make an order: "9,x,,-1" would send songs to no scene.
    std::vector<int> stored;
    std::string dropped;
    size_t start = 0;
    // An empty setting skips the loop, so a first start logs no error. The `<=` lets a trailing
    // comma produce one last empty part, which is dropped like other bad parts.
    while (!s.empty() && start <= s.size()) {
        size_t comma = s.find(',', start);
        std::string part = s.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        int v = -1;
        const auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), v);
        // The end check refuses a number with text after it, such as "3x", which from_chars alone
        // would read as 3.
        if (ec == std::errc() && end == part.data() + part.size() && v >= 0 && v < total) stored.push_back(v);
        else dropped += (dropped.empty() ? "\"" : ", \"") + part + "\"";
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    if (!dropped.empty())
        Log::Error("Pondjump CoreData.GetThemeArray ex: not theme numbers in \"ThemeArray\": " + dropped +
                   (stored.empty() ? "; a new order is drawn" : "; the rest of the order serves"));
    if (stored.empty()) {
        for (int i = 0; i < total; ++i) themeArray.push_back(i);
        // Shuffles in place: each position swaps with itself or a later one, so every theme stays
        // in the order exactly once.
        for (int i = 0; i < total; ++i) std::swap(themeArray[i], themeArray[Random::Range(i, total)]);
        std::string out;
        for (int i = 0; i < total; ++i) out += (i ? "," : "") + std::to_string(themeArray[i]);
        P().SetString("ThemeArray", out);
        return themeArray;
    }
    // A partly usable setting is kept short and not written back: with 8 themes "3,9,1" becomes 3,
    // 1. Its length differs from the total, so the next call parses it again.
    themeArray = std::move(stored);
    return themeArray;
}

// Returns null when the selected ball has no prefab, so callers must check the result.
GameObject* CoreData::CreateZibbetCurrent() const {
    int b = GetSelectedBall();
    if (b < 0 || b >= static_cast<int>(ballCharacterPrefabs.size()) || ballCharacterPrefabs[b].empty()) return nullptr;
    return Prefabs::Create(ballCharacterPrefabs[b]);
}

std::shared_ptr<Material> CoreData::GetBallMaterial() const {
    int b = GetSelectedBall();
    if (b < 0 || b >= static_cast<int>(_ballMaterials.size())) return nullptr;
    return _ballMaterials[b];
}

} // namespace pj
