// Configuration: the settings store (music and sound switches, intro flag, language, gift
// bookkeeping, data versions, A/B tests, sessions, the analytics location, the back key).
// One live instance kept across scenes; most operations are class-level reads and writes of
// Prefs that write through at once. Deliberately no caching beyond the two switch mirrors.
#pragma once

#include <ctime>
#include <functional>
#include <string>

#include "data/location_name.h"
#include "engine/animation_curve.h"
#include "engine/component.h"

namespace pj {

enum class ABTestCase { Auto = 0, A = 1, B = 2, C = 3 };

class Configuration : public Component {
public:
    enum class FreeGifts { WAIT = 0, SHOW = 1, CLOSE = 2 };

    static inline Configuration* instance = nullptr;

    bool activeABTest = false;
    std::string abTestName;
    ABTestCase testCase = ABTestCase::Auto;
    int forceTheme = -1;
    int totalThemes = 8;
    bool cleanDataOnFirst = false;
    bool musicIsOn = true;
    bool soundIsOn = true;
    bool gameloaded = false;
    bool showFacebookLogin = true;
    FreeGifts showFreeGifts = FreeGifts::WAIT;
    bool showInterstitialAd = true;
    bool isTutorial = false;
    int diamondsVideoBonus = 0;
    static inline AnimationCurve defaultCurve = AnimationCurve::EaseInOut(0, 0, 1, 1);
    LOCATION_NAME current_location = LOCATION_NAME::POPUP_CLOSE;
    LOCATION_NAME current_popup = LOCATION_NAME::POPUP_CLOSE;
    float sessionDuration = 0;
    float playDuration = 0;
    std::time_t startActiveTime = 0;
    std::time_t lastActiveTime = 0;
    bool isDebug = false;
    int sessionID = 0;

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    void SetMusic(bool on);
    void SetMusicOn() { SetMusic(true); }
    void SetMusicOff() { SetMusic(false); }
    bool MusicIsOn() const { return musicIsOn; }
    void SetSound(bool on);
    void SetSoundOn() { SetSound(true); }
    void SetSoundOff() { SetSound(false); }
    bool SoundIsOn() const { return soundIsOn; }

    static bool IntroIsOn();
    static void SetIntroOff();
    static std::string GetLanguageID();
    static void SetLanguageID(const std::string& id);
    static std::string GetDailyGiftDate();
    static int GetDailyGiftNumber();
    static void SetDailyGift(int number, const std::string& date);
    static std::string GetGiftTime(const std::string& key);
    static void SetGiftTime(const std::string& key, const std::string& date);
    static std::string GetDataVersion();
    static void SetDataVersion(const std::string& v);
    static std::string GetLanguageVersion();
    static void SetLanguageVersion(const std::string& v);
    static bool FreeAddSongIsOn();
    static void SetFreeAddSongOff();
    // eventName empty = the running test's name.
    static int GetABTestID(int caseNumber, const std::string& eventName);
    static bool IsABTestNew();
    static bool isTutorialAdOn();
    static void SetTutorialAdOn();
    static bool isAdAvailable();

    void SetCurrentLocation(LOCATION_NAME location, bool isPopup);
    std::string GetCurrentLocation() const;
    void IncreaseSession();
    static void ScheduleNotification();

    // The app leaves (true) or returns to (false) the foreground.
    void OnApplicationPause(bool paused) override;
    // The device back key was released this frame: the time scale goes back to 1, then the
    // registered handler decides (the screens: open dialogs, the home tabs, the run).
    void BackKey();
    static inline std::function<void()> backKeyHandler;

    // Date-times as text in the device's default format, and back (0 when unreadable).
    static std::string DateTimeText(std::time_t t);
    static std::time_t ParseDateTime(const std::string& text);
    // The clock for date-times; tests may replace it.
    static inline std::time_t (*Now)() = [] { return std::time(nullptr); };
};

} // namespace pj
