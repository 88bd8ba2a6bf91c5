// AnalyticHelper and AppsFlyerInit: event names and parameter keys as the back ends expect.
#include "analytics/analytic_helper.h"

#include <charconv>
#include <ctime>

#include "engine/platform/platform_services.h"
#include "engine/prefs.h"
#include "mobile/mobile_services.h"
#include "model/song_item_model.h"

namespace pj {

// Turns game moments into named analytics events with text parameters. Methods build an
// EventParams list and hand it on by one of two paths: clicks, previews, ball and theme changes go
// straight to the engine back end, while ads, songs, purchases, screens and sessions go through
// LogEvent, which also queues a copy for the cloud. The queue is shared static state, drained from
// LogEvent once cloudReady is set. Ad and session reports also call AppsFlyerInit, which keeps
// running counts in Prefs and sends its events back through FireString into the same queue.
std::string AnalyticHelper::FloatText(float v) {
    char buf[32];
    // to_chars writes no terminating zero, so the string is cut at r.ptr. The shortest text of a
    // float fits well within 32 bytes: 0.1f gives "0.1" and 3.0f gives "3".
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

// The music player's answer; before one has woken, the engine's, which is the same.
static std::string DeviceCountry() {
    return AnalyticsReaders::deviceCountry ? AnalyticsReaders::deviceCountry() : Application::country();
}

static std::string NowText() {
    std::time_t t = std::time(nullptr);
    char buf[64];
    std::tm tm{};
    // localtime_r fills our own tm instead of the buffer localtime shares between threads. The
    // text is therefore in the device's local time, not UTC.
    localtime_r(&t, &tm);
    std::strftime(buf, sizeof buf, "%m/%d/%Y %H:%M:%S", &tm);
    return buf;
}

std::string AnalyticHelper::SongToBoardId(const std::string& songId) {
    std::string id = songId;
    // The search resumes at the cut, so repeats go too: "a.mp3.mp3" loses four characters at index
    // 1, then four more at index 1, and leaves "a".
    for (std::size_t at = id.find(".mp3"); at != std::string::npos; at = id.find(".mp3", at)) id.erase(at, 4);
    return id;
}

// Reaches the engine back end alone; nothing enters the cloud queue. The data pointer may be null,
// as ButtonClick passes it.
void AnalyticHelper::FireEvent(FIRE_EVENT type, const EventParams* data) {
    MobileServices::instance().EngineEvent(Name(type), data);
}

void AnalyticHelper::PreviewSong_Click(const std::string& songName) {
    EventParams p{{"SongName", SongToBoardId(songName)}};
    MobileServices::instance().EngineEvent("PreviewSong", &p);
}

void AnalyticHelper::FireNotifications(const std::string& id) {
    EventParams p{{"ID", id}};
    MobileServices::instance().EngineEvent("Notifications_Click", &p);
}

void AnalyticHelper::FacebookLogin(LOGIN_TYPE type) {
    EventParams p{{"Type", Name(type)}};
    MobileServices::instance().EngineEvent("Facebook_Login", &p);
}

void AnalyticHelper::Rank_View(FIRE_EVENT type, const std::string& boardID) {
    EventParams p{{"SongName", SongToBoardId(boardID)}};
    MobileServices::instance().EngineEvent(Name(type), &p);
}

void AnalyticHelper::LocalSongAdd(int type) {
    // 3 gives "Diamond" and 2 gives "Video"; 0, 1 and any other number fall through to "Free".
    EventParams p{{"Type", type == 3 ? "Diamond" : type == 2 ? "Video" : "Free"}};
    MobileServices::instance().EngineEvent("LocalSong_Add", &p);
}

void AnalyticHelper::ChangeBall(int ballid) {
    EventParams p{{"BallID", std::to_string(ballid)}};
    MobileServices::instance().EngineEvent("Change_Ball", &p);
}

void AnalyticHelper::ChangeTheme(int themeid) {
    EventParams p{{"ThemeID", std::to_string(themeid)}};
    MobileServices::instance().EngineEvent("Change_Theme", &p);
}

void AnalyticHelper::Rad(Click_Impression ci, VIDEOREWARD type) {
    EventParams p = GetDefaultParam(true);
    p.emplace_back("reward", Name(type));
    // One report yields three events. A first impression sends "rad_impression" with location and
    // reward, then "video_ads", then "video_ads_1".
    LogEvent(std::string("rad_") + Name(ci), &p);
    AppsFlyerInit::TrackAd(ci == Click_Impression::impression ? AppsFlyerInit::KEY::video_ads
                                                              : AppsFlyerInit::KEY::video_ads_click);
}

void AnalyticHelper::Fad(Click_Impression ci) {
    EventParams p = GetDefaultParam(true);
    LogEvent(std::string("fad_") + Name(ci), &p);
    AppsFlyerInit::TrackAd(ci == Click_Impression::impression ? AppsFlyerInit::KEY::interstitial_ads
                                                              : AppsFlyerInit::KEY::interstitial_ads_click);
}

void AnalyticHelper::Bad(Click_Impression ci) {
    EventParams p = GetDefaultParam(true);
    LogEvent(std::string("bad_") + Name(ci), &p);
    // Only banner clicks are counted; another kind ends with its "bad_" event.
    if (ci == Click_Impression::click) AppsFlyerInit::TrackAdBanner(AppsFlyerInit::KEY::banner_ad_click);
}

void AnalyticHelper::Song(SONG_STATUS st, const SongItemModel& song, float song_time, int count, SONG_PLAY_COST cost) {
    EventParams p = GetDefaultParam(false);
    // With no reader set, a song counts as not local. A local song goes out under the fixed id
    // "local_song", and its path, name and type stay out of the report.
    if (AnalyticsReaders::isLocalSong && AnalyticsReaders::isLocalSong(song.path)) {
        p.emplace_back("song_id", "local_song");
    } else {
        p.emplace_back("song_id", song.path);
        p.emplace_back("item_name", song.name);
        p.emplace_back("song_unlock", song.type);
    }
    // A time of zero or less leaves the parameter out rather than sending "0".
    if (song_time > 0) p.emplace_back("song_time", FloatText(song_time));
    // The count and cost arguments are read for retry and revival alone; with other statuses their
    // values have no effect.
    if (st == SONG_STATUS::song_retry) {
        p.emplace_back("retry_times", std::to_string(count));
        p.emplace_back("retry_cost", Name(cost));
    }
    if (st == SONG_STATUS::song_revival) {
        p.emplace_back("revival_times", std::to_string(count));
        p.emplace_back("revival_cost", Name(cost));
    }
    LogEvent(Name(st), &p);
}

void AnalyticHelper::Currency_Income(Income_Type income_type, float income_value) {
    EventParams p = GetDefaultParam(false);
    p.emplace_back("item_source", Name(income_type));
    p.emplace_back("item_value", FloatText(income_value));
    LogEvent("currency_income", &p);
}

void AnalyticHelper::Item_Buy(Buy_Type item_type, const std::string& item_name, float item_value, const std::string& item_id) {
    EventParams p = GetDefaultParam(false);
    p.emplace_back("item_type", Name(item_type));
    p.emplace_back("item_name", item_name);
    // Spending is reported as a negative value, where Currency_Income sends its amount as given: a
    // price of 50 goes out as "-50".
    p.emplace_back("item_value", FloatText(-item_value));
    if (!item_id.empty()) p.emplace_back("item_id", item_id);
    LogEvent("item_buy", &p);
}

void AnalyticHelper::Item_Usage(Buy_Type item_type, const std::string& item_name) {
    EventParams p = GetDefaultParam(true);
    p.emplace_back("item_type", Name(item_type));
    p.emplace_back("item_name", item_name);
    LogEvent("item_usage", &p);
}

void AnalyticHelper::Tutorial(const std::string& name, float total_time, int score, int stars, int revival_times,
                              int retry_times) {
    // Other tutorial steps are logged by name alone, so their numeric arguments are ignored.
    if (name != "tutorial_finish") {
        LogEvent(name, nullptr);
        return;
    }
    EventParams p{{"total_time", FloatText(total_time)},
                  {"score", std::to_string(score)},
                  {"stars", std::to_string(stars)},
                  {"revival_times", std::to_string(revival_times)},
                  {"retry_times", std::to_string(retry_times)}};
    LogEvent(name, &p);
}

void AnalyticHelper::Screen(LOCATION_NAME name) {
    EventParams p{{"item_name", LocationName(name)}};
    LogEvent("screen", &p);
}

void AnalyticHelper::Share(const SongItemModel& song) {
    EventParams p = GetDefaultParam(true);
    p.emplace_back("song_id", song.path);
    p.emplace_back("item_name", song.name);
    p.emplace_back("song_unlock", song.type);
    LogEvent("share", &p);
}

void AnalyticHelper::ABTest() {
    if (!AnalyticsReaders::abTestEvent) return;
    if (std::optional<std::string> name = AnalyticsReaders::abTestEvent()) FireString(*name);
}

void AnalyticHelper::Start_Session() {
    EventParams p{
        {"country", DeviceCountry()}, {"deviceModel", MobileServices::instance().deviceModel}, {"start_time", NowText()}};
    // This event goes out before the counted one: TrackSession then adds "session_1", "session_2"
    // and so on.
    LogEvent("session", &p);
    AppsFlyerInit::TrackSession();
}

void AnalyticHelper::End_Session() {
    Prefs& prefs = Prefs::Current();
    // The key's presence means a duration is waiting to be reported. It is deleted once read, so a
    // second call without a newly stored value sends nothing.
    if (!prefs.HasKey("Session_Duration")) return;
    float duration = prefs.GetFloat("Session_Duration", 0);
    prefs.DeleteKey("Session_Duration");
    float play = prefs.GetFloat("Session_Play", 0);
    EventParams p{
        {"country", DeviceCountry()}, {"duration", FloatText(duration)}, {"play", FloatText(play)}, {"end_time", NowText()}};
    LogEvent("session", &p);
}

// The location is left out when no reader is set or the reader has none to give, so the list can
// come back empty even with includeScreen true.
EventParams AnalyticHelper::GetDefaultParam(bool includeScreen) {
    EventParams p;
    if (includeScreen && AnalyticsReaders::currentLocation)
        if (std::optional<std::string> location = AnalyticsReaders::currentLocation()) p.emplace_back("location", *location);
    return p;
}

void AnalyticHelper::LogEvent(const std::string& name, const EventParams* param) {
    MobileServices::instance().EngineEvent(name, param);
    // The queue needs its own copy, because callers pass the address of a local list that dies
    // when they return. A null list is stored as an empty one.
    queueData_.emplace_back(name, param ? *param : EventParams{});
    // Until cloudReady is set, events pile up here in order. Setting the flag sends nothing by
    // itself; the next logged event flushes the backlog and then itself.
    if (cloudReady) SendQueue();
}

void AnalyticHelper::SendQueue() {
    // Taken out first: an event logged while sending (a sink reporting) queues behind these.
    std::vector<std::pair<std::string, EventParams>> batch;
    batch.swap(queueData_);
    for (auto& [n, ps] : batch) MobileServices::instance().CloudEvent(n, ps);
}

const char* AppsFlyerInit::Name(KEY k) {
    // Indexed by the enum value without a range check, so the order must follow KEY exactly and a
    // new key needs its name at the same position.
    static const char* names[] = {
        "lvup",      "video_ads", "interstitial_ads", "video_ads_click", "interstitial_ads_click", "banner_ad_click",
        "firstopen", "session"};
    return names[static_cast<int>(k)];
}

// Each call advances the stored count, so call it once per event. With N 5 and max 15, count 1
// gives "1", 2 to 4 give "5", 5 to 9 give "10", and anything above 15 gives "N".
std::string AppsFlyerInit::GetCountNumber(const std::string& k, int N, int max) {
    Prefs& prefs = Prefs::Current();
    int c = prefs.GetInt("COUNT_" + k, 0) + 1;
    prefs.SetInt("COUNT_" + k, c);
    if (c < 2) return std::to_string(c);
    if (c > max) return "N";
    // Sessions skip the bucketing: the exact count is used up to max, so the seventh session gives
    // "7".
    if (k == "session") return std::to_string(c);
    return std::to_string(c + N - (c % N));
}

void AppsFlyerInit::TrackAd(KEY k) {
    AnalyticHelper::FireString(Name(k));
    AnalyticHelper::FireString(std::string(Name(k)) + "_" + GetCountNumber(Name(k), 5, 15));
}

void AppsFlyerInit::TrackAdBanner(KEY k) {
    AnalyticHelper::FireString(Name(k));
    // With max 5 the buckets end early: the sixth banner click and later ones all read "N".
    AnalyticHelper::FireString(std::string(Name(k)) + "_" + GetCountNumber(Name(k), 5, 5));
}

void AppsFlyerInit::TrackSession() { AnalyticHelper::FireString("session_" + GetCountNumber("session", 5, 15)); }

void AppsFlyerInit::TrackEvent(KEY k) {
    AnalyticHelper::FireString(Name(k));
    if (k == KEY::firstopen) TrackLvl();
}

// Unset readers count as 0, so with no progress store the event is "lvup_0". The low counts are
// tested first: 10 unlocked of 10 songs gives "lvup_10", not "lvup_max".
void AppsFlyerInit::TrackLvl() {
    int u = AnalyticsReaders::songUnlockCount ? AnalyticsReaders::songUnlockCount() : 0;
    int n = AnalyticsReaders::catalogueSongCount ? AnalyticsReaders::catalogueSongCount() : 0;
    // With 40 songs, 0 to 10 unlocked report their number, 38 reports "lvup_maxminus2" and 40
    // "lvup_max"; 11 to 37 and 39 send nothing.
    if (u < 11) AnalyticHelper::FireString("lvup_" + std::to_string(u));
    else if (u == n - 2) AnalyticHelper::FireString("lvup_maxminus2");
    else if (u == n) AnalyticHelper::FireString("lvup_max");
}

} // namespace pj
