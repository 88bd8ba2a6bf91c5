// HomeManager: tab switching with cross-faded backgrounds, the start-up checks, the buttons.
#include "shell/home_manager.h"

#include "audio/ground_music.h"
#include "audio/sound_manager.h"
#include "data/configuration.h"
#include "data/core_data.h"
#include "engine/engine.h"
#include "engine/prefs.h"
#include "engine/resources.h"
#include "engine/tween.h"
#include "engine/ui/graphic.h"
#include "tuning/remote_variables.h"
#include "analytics/analytic_helper.h"
#include "shell/popup_ui.h"
#include "shell/tips.h"
#include "shell/top_bar.h"
#include "shell/util.h"

namespace pj {

namespace {
// Runs the home screen: its tabs, its buttons and the prompts shown at start. Tab changes pass
// through ChangeContentTo into SwitchTab, a routine that swaps the roles of two background images
// and turns the new panel on once the fade has ended. onTransition is set during the fade and
// makes the tab buttons' methods return early, because ChangeContentTo does not test it itself.
// activeId keeps naming the old tab until the fade is over.
constexpr float kFadeSeconds = 0.3f;

void ButtonSound() {
    if (SoundManager::instance) SoundManager::instance->PlayGameButton();
}

void ShowDiamonds() {
    if (TopBar::instance) TopBar::instance->ToggleDiamond(true);
}
} // namespace

void HomeManager::Awake() { instance = this; }

void HomeManager::OnDestroy() {
    // The test matters when a newer screen has already registered itself: destroying the older one
    // must not clear its pointer.
    if (instance == this) instance = nullptr;
}

void HomeManager::Start() {
    ShowHome();
    if (auto* music = Engine::FindObjectOfType<GroundMusic>()) music->PlayMusic();
    // Day 0 is a valid day, so the test is >= 0 and only a negative answer means no gift. During
    // the intro the gift is not asked for at all.
    if (!Configuration::IntroIsOn() && dailyGiftActiveDay && dailyGiftActiveDay() >= 0) Util::ShowPopUp("DailyGift");
    CheckRate();
}

void HomeManager::CheckRate() {
    Prefs& prefs = Prefs::Current();
    const int r = prefs.GetInt("RateLater", 0);
    const int p = prefs.GetInt("PlayCount", 0);
    // A missing "RateLater" reads as 0 and so allows the prompt; values other than 0 and 1
    // suppress it.
    if ((r == 0 || r == 1) && p >= RemoteVariables::PlayCountToRate()) {
        // The count restarts only when the popup really opened; otherwise it is kept and the next
        // check tries again.
        if (Util::ShowPopUp("RateUs")) prefs.SetInt("PlayCount", 0);
    }
}

void HomeManager::Update() {
    if (achievementBadge) {
        // An empty login hook counts as not logged in and shows the badge, while an empty share
        // hook counts as no share available.
        const bool show = (socialShareAvailable && socialShareAvailable()) || !(playerLoggedIn && playerLoggedIn());
        // This runs every frame, so SetActive is called only when the state has to change.
        if (achievementBadge->IsActiveSelf() != show) achievementBadge->SetActive(show);
    }
}

void HomeManager::ShowHome() {
    if (onTransition) return;
    ShowDiamonds();
    if (CoreData::instance) {
        const SongItemModel song = CoreData::instance->GetCurrentSong();
        if (songName) songName->text = song.name.empty() ? Util::FileNameToTitle(song.path) : song.name;
        if (auto look = Resources::Load<ThemeDiskLook>(Util::GetThemeDisk(song.path))) {
            if (themeDisk) themeDisk->color = look->outer;
            if (themeDiskInner) themeDiskInner->color = look->inner;
        }
    }
    if (PopupUI* tips = PopupUI::FindOpen("Tips")) tips->Close();
    // At start activeId is already 0, so this only turns the home panel on, with no fade.
    ChangeContentTo(0);
    if (Configuration::instance) Configuration::instance->SetCurrentLocation(LOCATION_NAME::HOME, false);
}

void HomeManager::ShowHome_Click() {
    if (onTransition) return;
    ButtonSound();
    ShowHome();
}

void HomeManager::TabButton(int index) {
    if (onTransition) return;
    ButtonSound();
    ShowDiamonds();
    ChangeContentTo(index);
}

void HomeManager::ShowBallList() {
    // TabButton has the same guard but returns silently. Without this one, a tap during a fade
    // would record the ball list as the location although the tab did not change.
    if (onTransition) return;
    TabButton(1);
    if (Configuration::instance) Configuration::instance->SetCurrentLocation(LOCATION_NAME::BALL_LIST, false);
}

void HomeManager::ShowThemeList() { TabButton(2); }

void HomeManager::ShowAchievement() {
    if (onTransition) return;
    TabButton(3);
    if (Configuration::instance) Configuration::instance->SetCurrentLocation(LOCATION_NAME::ACHIEVEMENT, false);
}

void HomeManager::ShowSettings() {
    if (onTransition) return;
    TabButton(4);
    AnalyticHelper::ButtonClick(FIRE_EVENT::Button_Settings);
    if (Configuration::instance) Configuration::instance->SetCurrentLocation(LOCATION_NAME::SETTINGS, false);
}

bool HomeManager::TabShown(int index) const {
    // The range test must come first, as it protects the array access. During a fade this is false
    // for the old tab, whose panel is off, and for the new one, which is not yet activeId.
    return index >= 0 && index < kTabs && panels[index] && panels[index]->IsActiveInHierarchy() && activeId == index;
}

void HomeManager::ChangeContentTo(int index) {
    if (index < 0 || index >= kTabs) return;
    // Choosing the current tab again needs no fade; its panel is just made sure to be on.
    if (index == activeId) {
        if (panels[index]) panels[index]->SetActive(true);
        return;
    }
    StartRoutine(SwitchTab(index));
}

Routine HomeManager::SwitchTab(int index) {
    onTransition = true;
    // The two images take turns: if bg1 is active, bg2 receives the new sprite and fades in, and
    // the next switch goes the other way. Either may be missing, so both pointers are tested
    // before use.
    Image* showing = bg1 && bg1->gameObject()->IsActiveSelf() ? bg1 : bg2;
    Image* hidden = showing == bg1 ? bg2 : bg1;
    if (hidden) {
        hidden->gameObject()->SetActive(true);
        hidden->sprite = bgs[index];
        // Alpha starts at 0 so that the new background does not flash at full strength before its
        // fade.
        hidden->color.a = 0;
        Tween::Alpha(hidden, 1, kFadeSeconds);
    }
    if (showing) Tween::Alpha(showing, 0, kFadeSeconds);
    const int old = activeId;
    if (GameObject* b = tabButtons[old]; b && b->transform.ChildCount() > 0)
        b->transform.GetChild(0)->gameObject()->SetActive(false);
    if (GameObject* b = tabButtons[index]; b && b->transform.ChildCount() > 0)
        b->transform.GetChild(0)->gameObject()->SetActive(true);
    // The old panel goes at once and the new one comes after the wait, so only the backgrounds are
    // seen during the 0.3 s.
    if (panels[old]) panels[old]->SetActive(false);
    co_await Wait::Seconds(kFadeSeconds);
    if (showing && showing != hidden) showing->gameObject()->SetActive(false);
    // The guard is released and activeId updated before the panel turns on, so by then both
    // already describe the new tab.
    onTransition = false;
    activeId = index;
    if (panels[index]) panels[index]->SetActive(true);
}

void HomeManager::ShowTips(int style) {
    ButtonSound();
    PopupUI* open = PopupUI::FindOpen("Tips");
    // An open popup that is not a Tips gives null here and leads to opening a new one; an open
    // Tips is reused and only changes its style.
    Tips* tips = open ? dynamic_cast<Tips*>(open) : nullptr;
    if (!tips) {
        GameObject* o = Util::ShowPopUp("Tips");
        tips = o ? o->GetComponent<Tips>() : nullptr;
    }
    if (tips) {
        tips->gameObject()->SetActive(true);
        tips->SetStyle(style);
    }
    AnalyticHelper::ButtonClick(FIRE_EVENT::Button_Tips);
    if (Configuration::instance) Configuration::instance->SetCurrentLocation(LOCATION_NAME::TIPS, true);
}

void HomeManager::ShowDailyGift() {
    ButtonSound();
    Util::ShowPopUp("DailyGift");
    AnalyticHelper::ButtonClick(FIRE_EVENT::Button_DailyReward);
}

void HomeManager::ShowLeaderBoard() {
    ButtonSound();
    Util::ReportTotalScore();
    Util::ShowPopUp("LeaderBoard");
}

void HomeManager::Play() {
    if (CoreData::instance) Util::GoToGamePlay(CoreData::instance->GetCurrentSong().path);
    if (auto* music = Engine::FindObjectOfType<GroundMusic>()) music->StopMusic(false);
}

void HomeManager::ShowEvent() {
    ButtonSound();
    Util::ShowPopUp("EasterEvent");
}

} // namespace pj
