// AnalyticHelper: the static facade every screen reports through, with the event names,
// parameter keys and value texts the analytics back ends expect. Each logged event goes to the
// engine back end at once and to a cloud queue that is sent, in order, once the cloud services
// are ready. AppsFlyerInit adds the counted milestone events (names carrying a bucketed count).
// Deliberately no sinks here: the back ends and their files live in mobile/.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "model/analytic_types.h"
#include "analytics/location_name.h"
#include "mobile/mobile_services.h"

namespace pj {

struct SongItemModel;

// What the reports read of the settings store, the progress store, the catalogue and the
// music player, which all sit above analytics. Each owner sets its readers when it first
// wakes; a reader looks at the owner's live instance, so an owner that has gone reads as
// absent, and a reader never set as an owner never there.
struct AnalyticsReaders {
    static inline std::optional<std::string> (*currentLocation)() = nullptr; // Configuration
    static inline int (*songUnlockCount)() = nullptr; // CoreData
    static inline int (*catalogueSongCount)() = nullptr; // RemoteFilesData
    static inline bool (*isLocalSong)(const std::string& path) = nullptr; // RemoteFilesData
    static inline std::string (*deviceCountry)() = nullptr; // SuperpoweredSDK
    // The A/B test's event name with its variant ("name" + "A" or "B"), none when no test runs.
    static inline std::optional<std::string> (*abTestEvent)() = nullptr; // Configuration
};

class AnalyticHelper {
public:
    // The cloud status of the identity layer is "ready" (set by it, or by the boot when the
    // local cloud back end is up; false until then).
    static inline bool cloudReady = false;

    static void FireEvent(FIRE_EVENT type, const EventParams* data);
    static void ButtonClick(FIRE_EVENT type) { FireEvent(type, nullptr); }
    static void PreviewSong_Click(const std::string& songName);
    static void ChangeBall(int ballid);
    static void ChangeTheme(int themeid);
    static void FireNotifications(const std::string& id);
    static void FacebookLogin(LOGIN_TYPE type);
    static void Rank_View(FIRE_EVENT type, const std::string& boardID);
    static void LocalSongAdd(int type);
    static void FireString(const std::string& data) { LogEvent(data, nullptr); }
    static void Rad(Click_Impression ci, VIDEOREWARD type);
    static void Fad(Click_Impression ci);
    static void Bad(Click_Impression ci);
    static void Song(SONG_STATUS st, const SongItemModel& song, float song_time, int count, SONG_PLAY_COST cost);
    static void Currency_Income(Income_Type income_type, float income_value);
    static void Item_Buy(Buy_Type item_type, const std::string& item_name, float item_value, const std::string& item_id);
    static void Item_Usage(Buy_Type item_type, const std::string& item_name);
    static void Tutorial(const std::string& name, float total_time, int score, int stars, int revival_times, int retry_times);
    static void Screen(LOCATION_NAME name);
    static void Share(const SongItemModel& song);
    static void ABTest();
    static void Start_Session();
    static void End_Session();
    static EventParams GetDefaultParam(bool includeScreen);
    static void LogEvent(const std::string& name, const EventParams* param);

    static const std::vector<std::pair<std::string, EventParams>>& QueueData() { return queueData_; }
    static void ResetForTests() {
        queueData_.clear();
        cloudReady = false;
    }
    // Float as the platform writes it by default: shortest round-trip text.
    static std::string FloatText(float v);
    // The board id of a song: the song id with every ".mp3" removed.
    static std::string SongToBoardId(const std::string& songId);

private:
    static void SendQueue();
    static inline std::vector<std::pair<std::string, EventParams>> queueData_;
};

// Counted milestone events (names carry a bucketed counter).
class AppsFlyerInit {
public:
    enum class KEY {
        lvup = 0,
        video_ads,
        interstitial_ads,
        video_ads_click,
        interstitial_ads_click,
        banner_ad_click,
        firstopen,
        session
    };
    static const char* Name(KEY k);
    static std::string GetCountNumber(const std::string& k, int N, int max);
    static void TrackAd(KEY k);
    static void TrackAdBanner(KEY k);
    static void TrackSession();
    static void TrackEvent(KEY k);
    static void TrackLvl();
};

} // namespace pj
