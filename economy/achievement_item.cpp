// AchievementItem: the row's values, its frame update for the share and login rows, claims.
#include "economy/achievement_item.h"

#include <cstdio>

#include "analytics/analytic_helper.h"
#include "audio/sound_manager.h"
#include "data/configuration.h"
#include "data/localization_manager.h"
#include "economy/achievement_obj.h"
#include "economy/achievement_pop_up.h"
#include "economy/ui_achievements.h"
#include "engine/game_object.h"
#include "engine/ui/graphic.h"
#include "shell/home_manager.h"
#include "shell/util.h"

namespace pj {

namespace {
constexpr long long kDay = 86400;

void ButtonSound() {
    if (SoundManager::instance) SoundManager::instance->PlayGameButton();
}

bool LoggedIn() { return HomeManager::playerLoggedIn && HomeManager::playerLoggedIn(); }

void Show(Component* c, bool shown) {
    if (c && c->gameObject()->IsActiveSelf() != shown) c->gameObject()->SetActive(shown);
}

void ShowParent(Component* c, bool shown) {
    if (!c) return;
    if (Transform* p = c->gameObject()->transform.Parent())
        if (p->gameObject()->IsActiveSelf() != shown) p->gameObject()->SetActive(shown);
}
} // namespace

// The last reward time of each quest as read from the store, kept until a reward, a showing of
// the tab or a boot reads it again: the home screen's badge asks every frame.
struct ShareTimes {
    std::time_t at[2] = {0, 0};
    bool known[2] = {false, false};
};
ShareTimes& Times() {
    static ShareTimes t;
    return t;
}

void AchievementItem::ForgetShareTimes() { Times() = ShareTimes{}; }

long long AchievementItem::ShareSecondsLeft(std::string_view key) {
    ShareTimes& t = Times();
    const int i = key == "FB_SHARE" ? 0 : 1;
    if (!t.known[i]) {
        // An unreadable stored time parses as 0: long ago, so the quest waits (never a loop of
        // rewards: paying stores a readable time at once).
        t.at[i] = Configuration::ParseDateTime(Configuration::GetGiftTime(std::string(key)));
        t.known[i] = true;
    }
    return kDay - static_cast<long long>(Configuration::Now() - t.at[i]);
}

bool AchievementItem::IsFacebookShareAvailable() { return ShareSecondsLeft("FB_SHARE") < 1; }
bool AchievementItem::IsTwitterAvailable() { return ShareSecondsLeft("TWITTER_SHARE") < 1; }

std::string AchievementItem::Countdown(long long left) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "%02lld : %02lld : %02lld", left / 3600, (left % 3600) / 60, left % 60);
    return buf;
}

bool AchievementItem::StatusIconShown() const { return statusIcon && statusIcon->gameObject()->IsActiveSelf(); }
void AchievementItem::SetStatusIcon(bool shown) { Show(statusIcon, shown); }

void AchievementItem::SetValues(AchievementObj* challenge) {
    obj = challenge;
    if (!obj) return;
    if (titleText) titleText->text = LocalizationManager::Text(AchievementTypeName(obj->type));
    if (obj->isNewChallenge()) {
        if (subText) subText->text = LocalizationManager::Text("NEW_CHALLENGE");
        Show(subText, true);
        ShowParent(diamondText, false);
    } else {
        if (diamondText) diamondText->text = std::to_string(obj->diamonds);
        // The share rows keep their countdown line; the frame update writes it.
        const bool share = obj->type == AchievementType::FB_SHARE || obj->type == AchievementType::TWITTER_SHARE;
        Show(subText, share);
        ShowParent(diamondText, true);
    }
    if (icon) icon->icon = obj->icon;
    const bool counted = (obj->status == AchievementStatus::UNLOCK || obj->status == AchievementStatus::LOCK) && obj->value >= 1;
    Show(progressText, counted);
    if (counted) {
        if (progressText) progressText->text = std::to_string(obj->current) + "/" + std::to_string(obj->value);
        if (progressIcon) progressIcon->fillAmount = static_cast<float>(obj->current) / static_cast<float>(obj->value);
        SetStatusIcon(true);
        UIAchievements* tab = UIAchievements::instance;
        const bool complete = obj->current == obj->value;
        if (statusIcon && tab) statusIcon->icon = complete ? tab->unlockIcon : tab->lockIcon;
        // The bar (with its track) goes once the count is complete: the claim mark says it.
        ShowParent(progressIcon, !complete);
    } else {
        ShowParent(progressIcon, false);
        SetStatusIcon(false);
    }
    Show(doneIcon, obj->status == AchievementStatus::RECEIVED);
    ForgetShareTimes(); // read again at each showing
    shownState_ = -1;
    Update();
}

void AchievementItem::Update() {
    if (!obj) return;
    if (obj->type == AchievementType::FB_SHARE || obj->type == AchievementType::TWITTER_SHARE) {
        // A frame compares the clock with the time read once, and writes the line only when
        // its second or its state changes.
        const long long left = ShareSecondsLeft(AchievementTypeName(obj->type));
        const int state = left < 1 ? 1 : 0;
        if (state == shownState_ && (state == 1 || left == shownLeft_)) return;
        shownState_ = state;
        shownLeft_ = left;
        if (statusIcon && state == 1 && UIAchievements::instance) statusIcon->icon = UIAchievements::instance->unlockIcon;
        SetStatusIcon(state == 1);
        if (subText) subText->text = state == 1 ? LocalizationManager::Text("DAILY_QUEST") : Countdown(left);
    } else if (obj->type == AchievementType::LOGIN_1ST) {
        const bool show = !LoggedIn();
        if (statusIcon && show && UIAchievements::instance && statusIcon->icon != UIAchievements::instance->unlockIcon)
            statusIcon->icon = UIAchievements::instance->unlockIcon;
        SetStatusIcon(show);
    }
}

void AchievementItem::Claim() {
    ButtonSound();
    if (!obj) return;
    switch (obj->type) {
        case AchievementType::TWITTER_SHARE:
            if (StatusIconShown()) TwitterShare();
            return;
        case AchievementType::FB_SHARE:
            if (StatusIconShown()) FacebookShare();
            return;
        case AchievementType::LOGIN_1ST:
            if (StatusIconShown() && !LoggedIn() && startLogin) startLogin();
            return;
        default:
            if (obj->status != AchievementStatus::UNLOCK) return;
            // Status first: whatever the payment raises, this challenge is already taken.
            obj->SetStatus(AchievementStatus::RECEIVED);
            if (!obj->isNewChallenge()) PayDiamonds(obj->diamonds, Income_Type::ACHIEVEMENT);
            SetStatusIcon(false);
            SetValues(obj);
    }
}

void AchievementItem::FacebookShare() {
    AnalyticHelper::ButtonClick(FIRE_EVENT::Facebook_Share);
    if (!shareLink) return;
    // The row may be gone when the answer comes (the tab was left): the share still pays.
    Ref<AchievementItem> row(this);
    AchievementObj* challenge = obj;
    shareLink(Util::GetAppUrl(), [row, challenge](bool shared) {
        if (!shared) return;
        if (AchievementItem* r = row.Get()) r->CompletedShare();
        else PayShare(challenge);
    });
}

void AchievementItem::TwitterShare() {
    AnalyticHelper::ButtonClick(FIRE_EVENT::Twitter_Share);
    if (!shareMicroblog) return;
    shareMicroblog(LocalizationManager::Text("SHARE_YOUR_FRIENDS"), Util::GetAppUrl());
    waitReturn = true;
}

void AchievementItem::OnApplicationPause(bool paused) {
    if (paused || !waitReturn || !obj || obj->type != AchievementType::TWITTER_SHARE) return;
    if (!StatusIconShown()) return;
    // Cleared with the reward: a second return to the game pays nothing.
    waitReturn = false;
    CompletedShare();
}

bool AchievementItem::PayShare(AchievementObj* challenge) {
    if (!challenge) return false;
    const std::string key(AchievementTypeName(challenge->type));
    // Two answers for one quest (a double tap opened two shares) pay once.
    if (ShareSecondsLeft(key) >= 1) return false;
    Configuration::SetGiftTime(key, Configuration::DateTimeText(Configuration::Now()));
    ForgetShareTimes();
    PayDiamonds(challenge->diamonds, Income_Type::NONE);
    return true;
}

void AchievementItem::CompletedShare() {
    PayShare(obj);
    SetStatusIcon(false);
    shownState_ = -1;
}

} // namespace pj
