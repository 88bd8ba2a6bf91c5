// HomeManager: the home screen. Tabs switch with the bottom buttons (0 home: the current song,
// its theme disk and Play; 1 ball list; 2 theme list; 3 achievements; 4 settings) and cross-fade
// the tab backgrounds over 0.3 s; at start it opens the daily gift when one is claimable and
// then checks the rate prompt. The achievements badge shows while a share is available or no
// player is logged in. Hooks stand for screens of later work (the gifts, the social layer):
// each answers "nothing" until those register a real one.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "engine/component.h"

namespace pj {

class Image;
class Text;
class GameObject;

class HomeManager : public Component {
public:
    static inline HomeManager* instance = nullptr;
    static constexpr int kTabs = 5;

    // The claimable daily-gift day, or -1 for none (registered by the gifts screen).
    static inline std::function<int()> dailyGiftActiveDay = [] { return -1; };
    // A rewarded social share can be made now; a player is logged in (the social layer).
    static inline std::function<bool()> socialShareAvailable = [] { return false; };
    static inline std::function<bool()> playerLoggedIn = [] { return false; };

    std::array<GameObject*, kTabs> panels{}; // one panel per tab
    std::array<GameObject*, kTabs> tabButtons{}; // bottom buttons; first child = highlight
    std::array<std::string, kTabs> bgs; // tab background sprites
    Image* bg1 = nullptr;
    Image* bg2 = nullptr;
    Text* songName = nullptr;
    Image* themeDisk = nullptr; // the disk's outer ring; coloured by "ThemeDisk/" + theme
    Image* themeDiskInner = nullptr;
    GameObject* achievementBadge = nullptr;
    bool onTransition = false;
    int activeId = 0;

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    void ShowHome();
    void ShowHome_Click();
    void ShowBallList();
    void ShowThemeList();
    void ShowAchievement();
    void ShowSettings();
    void ShowTips(int style);
    void ShowDailyGift();
    void ShowLeaderBoard();
    void Play();
    void ChangeContentTo(int index);
    void Event_Click() { ShowEvent(); }
    void ShowEvent();
    // The rate prompt check ("RateLater", "PlayCount" against PlayCountToRate).
    void CheckRate();
    // The tab panel shown and visible now.
    bool TabShown(int index) const;

private:
    Routine SwitchTab(int index);
    void TabButton(int index);
};

} // namespace pj
