// Configuration: settings keys on Prefs, sessions and the back key.
#include "data/configuration.h"

#include "data/core_data.h"
#include "engine/platform/input.h"
#include "engine/prefs.h"
#include "engine/random.h"
#include "engine/time.h"
#include "tuning/remote_variables.h"
#include "analytics/analytic_helper.h"

namespace pj {

// Reads and writes the player's settings in Prefs and splits the app's time into sessions. Awake
// lets one instance survive, hands analytics its location and A/B test readers, and loads the two
// switch mirrors after the optional wipe, so a wiped store gives their defaults. Start stamps the
// foreground time and opens the first session; OnApplicationPause later adds up foreground time or
// opens another. Update polls the back key and passes it to a chain of steps that other code
// fills.
void Configuration::Awake() {
    if (instance && instance != this) {
        Destroy(gameObject());
        return;
    }
    instance = this;
    DontDestroyOnLoad(gameObject());
    // The readers look up the instance on each call instead of capturing it, so they give no value
    // once OnDestroy has cleared the pointer.
    AnalyticsReaders::currentLocation = []() -> std::optional<std::string> {
        if (!instance) return std::nullopt;
        return instance->GetCurrentLocation();
    };
    AnalyticsReaders::abTestEvent = []() -> std::optional<std::string> {
        if (!instance || !instance->activeABTest) return std::nullopt;
        return instance->abTestName + (IsABTestNew() ? "B" : "A");
    };
    Time::targetFrameRate = 60; // vertical sync off: the loop caps the rate itself
    Prefs& prefs = Prefs::Current();
    if (cleanDataOnFirst) prefs.DeleteAll();
    musicIsOn = prefs.GetInt("music", 1) == 1;
    soundIsOn = prefs.GetInt("sound", 1) == 1;
}

void Configuration::Start() {
    startActiveTime = Now();
    IncreaseSession();
}

void Configuration::OnDestroy() {
    // A duplicate rejected in Awake is destroyed too, and it must not clear the survivor's
    // pointer.
    if (instance == this) instance = nullptr;
}

void Configuration::Update() {
    if (Input::GetBackUp()) BackKey();
}

void Configuration::SetMusic(bool on) {
    Prefs::Current().SetInt("music", on ? 1 : 0);
    musicIsOn = on;
}

void Configuration::SetSound(bool on) {
    Prefs::Current().SetInt("sound", on ? 1 : 0);
    soundIsOn = on;
}

bool Configuration::IntroIsOn() { return Prefs::Current().GetInt("intro", 1) == 1; }
void Configuration::SetIntroOff() { Prefs::Current().SetInt("intro", 0); }
std::string Configuration::GetLanguageID() { return Prefs::Current().GetString("language_id", ""); }
void Configuration::SetLanguageID(const std::string& id) { Prefs::Current().SetString("language_id", id); }

std::string Configuration::DateTimeText(std::time_t t) {
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[64];
    std::strftime(buf, sizeof buf, "%m/%d/%Y %H:%M:%S", &tm);
    return buf;
}

// Takes exactly the format DateTimeText writes. Text left over after the seconds makes the whole
// string unreadable, so the result is 0 and not a half-parsed time.
std::time_t Configuration::ParseDateTime(const std::string& text) {
    std::tm tm{};
    const char* end = strptime(text.c_str(), "%m/%d/%Y %H:%M:%S", &tm);
    if (!end || *end != '\0') return 0;
    // -1 lets mktime work out whether daylight saving applies on that date. The zero left by the
    // initialiser would claim standard time and shift summer dates by the daylight saving offset.
    tm.tm_isdst = -1;
    return std::mktime(&tm);
}

// An unset date reads as 24 hours ago, in the same text format as a stored one. It is not written
// back, so it moves with the clock until a setter stores a real date.
static std::string TextOrYesterday(const std::string& key) {
    std::string s = Prefs::Current().GetString(key, "");
    if (s.empty()) return Configuration::DateTimeText(Configuration::Now() - 24 * 3600);
    return s;
}

std::string Configuration::GetDailyGiftDate() { return TextOrYesterday("dailygift_date"); }
int Configuration::GetDailyGiftNumber() { return Prefs::Current().GetInt("dailygift_number", -1); }
void Configuration::SetDailyGift(int number, const std::string& date) {
    Prefs::Current().SetInt("dailygift_number", number);
    Prefs::Current().SetString("dailygift_date", date);
}
std::string Configuration::GetGiftTime(const std::string& key) { return TextOrYesterday(key); }
void Configuration::SetGiftTime(const std::string& key, const std::string& date) { Prefs::Current().SetString(key, date); }

std::string Configuration::GetDataVersion() {
    return Prefs::Current().GetString("data_version", RemoteVariables::DefaultDataVersion);
}
void Configuration::SetDataVersion(const std::string& v) { Prefs::Current().SetString("data_version", v); }
std::string Configuration::GetLanguageVersion() {
    return Prefs::Current().GetString("language_version", RemoteVariables::DefaultLanguageVersion);
}
void Configuration::SetLanguageVersion(const std::string& v) { Prefs::Current().SetString("language_version", v); }
bool Configuration::FreeAddSongIsOn() { return Prefs::Current().GetInt("FreeAddSong", 1) == 1; }
void Configuration::SetFreeAddSongOff() { Prefs::Current().SetInt("FreeAddSong", 0); }

// Draws a case once per test name and stores it, so the player stays in the same group on later
// calls. A stored case wins even if caseNumber has changed since.
int Configuration::GetABTestID(int caseNumber, const std::string& eventName) {
    std::string name = eventName.empty() && instance ? instance->abTestName : eventName;
    std::string key = "ABTest_op" + name;
    Prefs& prefs = Prefs::Current();
    if (prefs.HasKey(key)) return prefs.GetInt(key, 1);
    // The upper bound is exclusive: two cases give Range(1, 3), which is 1 or 2.
    int v = Random::Range(1, caseNumber + 1);
    prefs.SetInt(key, v);
    return v;
}

bool Configuration::IsABTestNew() {
    if (!instance || !instance->activeABTest) return false;
    if (instance->testCase == ABTestCase::Auto) return GetABTestID(2, "") == 2;
    return instance->testCase == ABTestCase::B;
}

bool Configuration::isTutorialAdOn() { return Prefs::Current().GetInt("TutorialAd", 0) == 1; }
void Configuration::SetTutorialAdOn() { Prefs::Current().SetInt("TutorialAd", 1); }

// Three unlocked songs or the tutorial flag are enough. Otherwise the live run's stars decide, and
// without a run the answer is no.
bool Configuration::isAdAvailable() {
    if (CoreData::SongUnlockCount() >= 3 || isTutorialAdOn()) return true;
    std::optional<int> stars = runStars ? runStars() : std::nullopt;
    if (stars) return *stars >= RemoteVariables::Tutorial_AdsStar();
    return false;
}

void Configuration::SetCurrentLocation(LOCATION_NAME location, bool isPopup) {
    (isPopup ? current_popup : current_location) = location;
    AnalyticHelper::Screen(location);
}

// An open popup hides the screen beneath it. The screen is reported again only after
// SetCurrentLocation has set the popup to POPUP_CLOSE.
std::string Configuration::GetCurrentLocation() const {
    return LocationName(current_popup != LOCATION_NAME::POPUP_CLOSE ? current_popup : current_location);
}

void Configuration::IncreaseSession() {
    // Ends the old session while the durations and sessionID still hold its values; the resets
    // must stay below this call.
    AnalyticHelper::End_Session();
    sessionDuration = 0;
    playDuration = 0;
    sessionID += 1;
    Prefs::Current().SetInt("Session_ID", sessionID);
    AnalyticHelper::Start_Session();
}

void Configuration::ScheduleNotification() {
    if (Prefs::Current().GetInt("SetupNotification", 0) == 0) Prefs::Current().SetInt("SetupNotification", 1);
}

void Configuration::OnApplicationPause(bool paused) {
    std::time_t now = Now();
    if (paused) {
        lastActiveTime = now;
        sessionDuration += static_cast<float>(std::difftime(now, startActiveTime));
        Prefs::Current().SetFloat("Session_Duration", sessionDuration);
        Prefs::Current().SetFloat("Session_Play", playDuration);
        return;
    }
    // Whole minutes count: 1859 seconds away gives 30 and keeps the session, 1860 gives 31 and
    // starts a new one.
    if (static_cast<long>(std::difftime(now, lastActiveTime)) / 60 >= 31) {
        IncreaseSession();
        lastActiveTime = now;
    }
    // Restarts the foreground stretch in both cases, so time spent in the background never enters
    // sessionDuration.
    startActiveTime = now;
}

HandlerChain<BackKeyStep>& Configuration::BackKeyHandlers() {
    static HandlerChain<BackKeyStep> chain;
    return chain;
}

void Configuration::BackKey() {
    Time::timeScale = 1;
    // The fader, the dialogs, the home screen and the run add their steps (shell/back_key.cpp).
    BackKeyHandlers().Run();
}

} // namespace pj
