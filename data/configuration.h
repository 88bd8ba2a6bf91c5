// Configuration: the settings store (music and sound switches, intro flag, language, gift
// bookkeeping, data versions, A/B tests, sessions, the analytics location, the back key).
// One live instance kept across scenes; most operations are class-level reads and writes of
// Prefs that write through at once. Deliberately no caching beyond the two switch mirrors.
#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>

#include "analytics/location_name.h"
#include "engine/animation_curve.h"
#include "engine/component.h"
#include "engine/handler_chain.h"

namespace pj {

enum class ABTestCase { Auto = 0, A = 1, B = 2, C = 3 };

// What the back key may do, in the order it is tried; the first handler that takes the key
// ends it. The screens above the store add theirs while they are open (OnEnable, or for the
// long-lived fader Awake) and remove them when they close.
enum class BackKeyStep {
    SceneChange, // a scene change is animating: nothing more happens
    ExitPrompt, // then the first open dialog closes, in this order
    MessagePopup,
    Shop,
    FreeVideo,
    LanguageSelection,
    Tips,
    LeaderBoard,
    DailyGift,
    Challenge,
    Credit,
    HomeScreen, // the home screen's open list, else the exit prompt opens
    ResultsScreen, // the results screen: as its home button (a tutorial ends there)
    PlayScene, // the play scene: back home, or the revive offer declined
};

class Configuration : public Component {
public:
    enum class FreeGifts { WAIT = 0, SHOW = 1, CLOSE = 2 };

    static inline Configuration* instance = nullptr;

    bool activeABTest = false;
    std::string abTestName;
    ABTestCase testCase = ABTestCase::Auto;
    int forceTheme = -1; // every song plays in this theme; -1 = each its own
    int totalThemes = 8; // themes in the theme order
    bool cleanDataOnFirst = false;
    bool musicIsOn = true;
    bool soundIsOn = true;
    bool gameloaded = false;
    bool showFacebookLogin = true;
    FreeGifts showFreeGifts = FreeGifts::WAIT;
    bool showInterstitialAd = true;
    bool isTutorial = false;
    int diamondsVideoBonus = 0; // diamonds a watched GETDIAMOND video pays
    static inline AnimationCurve defaultCurve = AnimationCurve::EaseInOut(0, 0, 1, 1);
    LOCATION_NAME current_location = LOCATION_NAME::POPUP_CLOSE;
    LOCATION_NAME current_popup = LOCATION_NAME::POPUP_CLOSE;
    float sessionDuration = 0; // seconds of wall-clock time the app was in the foreground this session
    float playDuration = 0; // seconds of real time (realtimeSinceStartup) spent in runs this session
    std::time_t startActiveTime = 0; // wall-clock time the app last came to the foreground
    std::time_t lastActiveTime = 0; // wall-clock time it last went to the background
    bool isDebug = false;
    int sessionID = 0; // sessions counted so far (also stored as "Session_ID")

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
    // handlers of BackKeyHandlers() are tried in step order.
    void BackKey();
    static HandlerChain<BackKeyStep>& BackKeyHandlers();
    // The stars of the live run, while a run controller exists (isAdAvailable); the run
    // controller sets it when it first wakes.
    static inline std::optional<int> (*runStars)() = nullptr;

    // Date-times as text in the device's default format, and back (0 when unreadable).
    static std::string DateTimeText(std::time_t t);
    static std::time_t ParseDateTime(const std::string& text);
    // The clock for date-times; tests may replace it.
    static inline std::time_t (*Now)() = [] { return std::time(nullptr); };
};

} // namespace pj
