// LoadingScreen: the wait and the way out of it.
#include "shell/loading_screen.h"

#include <cmath>

#include "data/configuration.h"
#include "data/core_data.h"
#include "data/remote_files_data.h"
#include "engine/scene_manager.h"
#include "engine/time.h"
#include "engine/ui/graphic.h"
#include "tuning/remote_variables.h"
#include "services/ads_manager.h"
#include "analytics/analytic_helper.h"
#include "shell/util.h"

namespace pj {

// Holds the first scene until the tuning values and the file store are ready, then leaves it once.
// Start decides whether Home is loaded in the background, Update polls every frame, and Finish
// takes one of three ways out: the requested song, the tutorial run or Home. Finish sets moved_
// and gameloaded, and either one stops further polling.
void LoadingScreen::Awake() { instance = this; }

void LoadingScreen::OnDestroy() {
    if (instance == this) instance = nullptr;
}

void LoadingScreen::Start() {
    Configuration* c = Configuration::instance;
    if (c) c->SetCurrentLocation(LOCATION_NAME::LOADING_GAME, false);
    // Two clocks start together: startTime_ stays fixed and measures the minimum stay, while
    // waitStart_ restarts after each long wait.
    startTime_ = waitStart_ = Time::time;
    if (Configuration::IntroIsOn() && songId.empty()) {
        if (c) {
            c->showFacebookLogin = false;
            c->isTutorial = true;
        }
    } else if (songId.empty()) {
        home_ = SceneManager::LoadSceneAsync("Home");
        // Home may load but must not take over the screen before Finish allows it.
        if (home_) home_->allowSceneActivation = false;
    }
    AnalyticHelper::FireString("loading");
}

void LoadingScreen::Update() {
    // The sine is mapped from -1..1 to 0..1 and then to a fill of 0.15..1, so the ring never
    // vanishes. Unscaled time keeps it moving whatever the game's time scale.
    if (spinner) spinner->fillAmount = 0.15f + 0.85f * (0.5f + 0.5f * std::sin(Time::unscaledTime * 4.0f));
    Configuration* c = Configuration::instance;
    if (moved_ || (c && c->gameloaded)) return;
    RemoteFilesData* files = RemoteFilesData::instance;
    const bool ready = RemoteVariables::loaded() && files && files->IsReady();
    if (Time::time - startTime_ >= minLoadingTime && ready) {
        Finish();
        return;
    }
    // With the default 0.3 this fires after more than 0.55 s. If the tuning values are still
    // missing, nothing is requested, but the wait starts over all the same.
    if (Time::time - waitStart_ > minLoadingTime + 0.25f) {
        if (files && RemoteVariables::loaded()) {
            ++catalogueRetries;
            files->LoadConfigData();
        }
        waitStart_ = Time::time;
    }
}

void LoadingScreen::Finish() {
    // Set before any way out, so a song refused below is not tried again on every frame; the
    // screen then simply stays.
    moved_ = true;
    Configuration* c = Configuration::instance;
    if (c) c->gameloaded = true;
    if (AdsManager::instance) AdsManager::instance->LoadBanner();
    if (!songId.empty()) {
        if (acceptSong && !acceptSong(songId)) return;
        CoreData::SetCurrentSong(songId);
        Util::GoToGamePlay(songId);
        return;
    }
    if (Configuration::IntroIsOn()) {
        AnalyticHelper::ButtonClick(FIRE_EVENT::First_Open_Game);
        AppsFlyerInit::TrackEvent(AppsFlyerInit::KEY::firstopen);
        const SongItemModel song = CoreData::instance ? CoreData::instance->GetCurrentSong() : SongItemModel{};
        if (CoreData::instance) CoreData::instance->SetSelectedThemeBySong(song.path, false);
        Util::GoToGamePlay(song.path);
        AnalyticHelper::FireString("StartTheme_" + std::to_string(CoreData::GetSelectedTheme(song.path)));
        // Reached only on the tutorial's way out, so a launch closed during the wait or opened on
        // a requested song does not turn the intro off here.
        Configuration::SetIntroOff();
        Configuration::ScheduleNotification();
        return;
    }
    // The home screen was built while the player waited: it appears without a fade-in.
    if (home_) home_->allowSceneActivation = true;
    else SceneManager::LoadScene("Home");
}

} // namespace pj
