// AchievementItem: one row of the achievements tab: the challenge's title, reward or "new"
// note, icon, progress bar and claim mark, and its claim. The two share rows count down to
// their next daily share and pay through the share services; the login row starts a login.
// Deliberately no list layout (UIAchievements places the rows).
#pragma once

#include <ctime>
#include <functional>
#include <string>
#include <string_view>

#include "engine/component.h"

namespace pj {

class Image;
class Text;
class GameObject;
struct AchievementObj;

class AchievementItem : public Component {
public:
    static constexpr const char* TIMEFORMAT = "{0:00} : {1:00} : {2:00}";

    // The social network's link share: done(true) when it was shared (no error, not
    // cancelled). The microblog share reports nothing; the return to the game pays it.
    // The list's Install() points them at the mobile services; unset, nothing is shared or paid.
    static inline std::function<void(const std::string& url, std::function<void(bool)> done)> shareLink;
    static inline std::function<void(const std::string& text, const std::string& link)> shareMicroblog;
    // The social layer's login (the login row's claim); unset: nothing happens.
    static inline std::function<void()> startLogin;

    Text* titleText = nullptr;
    Text* diamondText = nullptr;
    Text* subText = nullptr;
    Image* icon = nullptr;
    Image* statusIcon = nullptr; // the claim mark
    Image* progressIcon = nullptr; // fill bar
    Text* progressText = nullptr;
    Image* doneIcon = nullptr; // a check on a challenge already taken (none: not drawn)
    AchievementObj* obj = nullptr;
    bool waitReturn = false; // a microblog share was started; the next return pays it

    void SetValues(AchievementObj* challenge);
    void Update() override;
    void OnApplicationPause(bool paused) override;

    void Claim();
    void FacebookShare();
    void TwitterShare();
    void CompletedShare();

    // Whether that share quest is waiting (24 hours after its last reward).
    static bool IsFacebookShareAvailable();
    static bool IsTwitterAvailable();
    // The share reward of that quest, once per waiting period; false when it was not waiting.
    static bool PayShare(AchievementObj* challenge);
    // Seconds left until the quest under `key` waits again (< 1: waiting now).
    static long long ShareSecondsLeft(std::string_view key);
    // The stored reward times are read again on the next ask (a boot, a showing, a reward).
    static void ForgetShareTimes();
    // TIMEFORMAT filled with hours, minutes and seconds of `left`.
    static std::string Countdown(long long left);

private:
    bool StatusIconShown() const;
    void SetStatusIcon(bool shown);
    // What a share row's line shows: -1 unwritten, 0 the countdown at shownLeft_, 1 waiting.
    int shownState_ = -1;
    long long shownLeft_ = 0;
};

} // namespace pj
