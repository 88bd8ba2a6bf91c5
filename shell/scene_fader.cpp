// SceneFader: song opening (files ready, downloaded or copied; music loaded), scene activation
// and the failure paths, each of which ends the wait rather than leaving the player on it.
#include "shell/scene_fader.h"

#include <cmath>

#include "audio/superpowered_sdk.h"
#include "data/configuration.h"
#include "data/core_data.h"
#include "data/localization_manager.h"
#include "data/remote_files_data.h"
#include "engine/scene_manager.h"
#include "engine/time.h"
#include "engine/ui/graphic.h"
#include "data/player_message.h"
#include "gameplay/game_controller.h"
#include "gameplay/ui_controller.h"
#include "services/ads_manager.h"
#include "shell/home_manager.h"
#include "shell/message_popup.h"
#include "shell/util.h"

namespace pj {

void SceneFader::Awake() {
    if (instance && instance != this) {
        Destroy(gameObject());
        return;
    }
    instance = this;
    DontDestroyOnLoad(gameObject());
    // The file store knows no screen: a song that could not be saved is told after the next
    // scene arrives; its other failures open the message popup at once.
    songFileErrorHandler_ = RemoteFilesData::OnSongFileError().AddListener([this](const std::string& e) { SetError(e); });
    // The layers below the screens show messages and the video wait through the fader.
    messageHandler_ = PlayerMessage::OnShow().AddListener([](const std::string& msg, int func) { Util::ShowMessage(msg, func); });
    overlayHandler_ = AdsManager::OnWaitOverlay().AddListener([this](bool on) { on ? ShowOverlay() : HideOverlay(); });
    // The back key does nothing more while a scene change animates, and in the play scene it
    // may lead home.
    busyBackKey_ = Configuration::BackKeyHandlers().Add(BackKeyStep::SceneChange, [this] { return isAnimated; });
    homeBackKey_ = Configuration::BackKeyHandlers().Add(BackKeyStep::PlayScene, [this] {
        if (!GameController::controller || !UIController::BackKeyGoesHome()) return false;
        FadeTo("Home", "");
        return true;
    });
    MessagePopup::Listen();
}

void SceneFader::OnDestroy() {
    if (instance != this) return;
    RemoteFilesData::OnSongFileError().RemoveListener(songFileErrorHandler_);
    Configuration::BackKeyHandlers().Remove(busyBackKey_);
    Configuration::BackKeyHandlers().Remove(homeBackKey_);
    PlayerMessage::OnShow().RemoveListener(messageHandler_);
    AdsManager::OnWaitOverlay().RemoveListener(overlayHandler_);
    MessagePopup::StopListening();
    instance = nullptr;
}

void SceneFader::Start() {
    // A first frame that took long (or none at all) must not make the fade a flash or a crawl.
    const float dt = Time::unscaledDeltaTime;
    if (dt >= 1.0f / 240 && dt <= 1.0f / 15) tSpeed = 3 * dt;
}

void SceneFader::LateUpdate() {
    if (canvas && canvas->IsActiveSelf() != canvasShown) canvas->SetActive(canvasShown);
    if (img) img->color.a = imgAlpha;
    if (caption && caption->IsActiveSelf() != captionShown) caption->SetActive(captionShown);
    if (loadingBar && loadingBar->IsActiveSelf() != loadingBarShown) loadingBar->SetActive(loadingBarShown);
    if (loadingBarFill) loadingBarFill->fillAmount = loadingFill;
    if (percent && percent->text != percentText) percent->text = percentText;
    if (overlay && overlay->IsActiveSelf() != overlayShown) overlay->SetActive(overlayShown);
}

void SceneFader::FadeTo(const std::string& scene, const std::string& song) {
    if (AdsManager::instance) AdsManager::instance->HideBanner();
    if (isAnimated) return;
    isAnimated = true;
    StartRoutine(FadeOut(scene, song));
}

void SceneFader::DownloadFailed(const std::string& song) {
    canvasShown = false;
    imgAlpha = 0;
    captionShown = false;
    loadingBarShown = false;
    bool local = RemoteFilesData::instance && RemoteFilesData::instance->IsLocalSong(song);
    Util::ShowMessage(
        local ? LocalizationManager::Text("CANT_LOAD_SONG") + ": " + song : LocalizationManager::Text("DOWNLOAD_FAILED"), 1);
    isAnimated = false;
}

void SceneFader::ShowProgress(float progress) {
    if (!(progress > loadingFill)) return;
    loadingFill = std::fmin(progress, 1.0f);
    percentText = std::to_string(static_cast<long>(std::nearbyint(loadingFill * 100.0f))) + "%";
}

void SceneFader::ActivateScene(const std::string& scene) {
    if (scene.rfind("Theme", 0) == 0 && beforePlayScene) beforePlayScene();
    SceneManager::LoadScene(scene);
    isAnimated = false;
    if (allowFadeIn) StartRoutine(FadeIn());
    else allowFadeIn = true;
}

Routine SceneFader::FadeIn() {
    co_await Wait::NextFrame();
    imgAlpha = 1;
    captionShown = false;
    loadingBarShown = false;
    for (t = 1; t > 0; t -= tSpeed) {
        imgAlpha = curve.Evaluate(t);
        co_await Wait::NextFrame();
    }
    imgAlpha = 0;
    canvasShown = false;
    if (!messageError.empty()) {
        const std::string message = std::move(messageError);
        messageError.clear();
        Util::ShowMessage(message, 1);
    }
    if (AdsManager::instance) AdsManager::instance->ShowBanner();
}

Routine SceneFader::FadeOut(std::string scene, std::string song) {
    RemoteFilesData* files = RemoteFilesData::instance;
    canvasShown = true;
    loadingBarShown = false;
    t = 0;
    if (song.empty()) {
        imgAlpha = 1;
        ActivateScene(scene);
        co_return;
    }
    CoreData::SetCurrentSong(song);
    bool local = files && files->IsLocalSong(song);
    if (!local) {
        if (!files || !files->songList.Contains(song)) {
            DownloadFailed(song);
            co_return;
        }
        if (files->IsNewData(song)) {
            if (Configuration::instance) Configuration::instance->SetCurrentLocation(LOCATION_NAME::DOWNLOAD_SONG, false);
            // The player waits on the tips (home) or on the dimmed play field (play).
            if (HomeManager::instance) {
                HomeManager::instance->ShowTips(2);
                imgAlpha = 0;
            } else {
                if (UIController::ui && UIController::ui->gameover) UIController::ui->gameover->SetActive(false);
                imgAlpha = 0.7f;
            }
            files->PrepareRemoteData(song);
            percentText.clear();
            loadingFill = 0;
            loadingBarShown = true;
            co_await Wait::NextFrame();
            while (RemoteFilesData::instance && RemoteFilesData::instance->currentFileStatus != FILE_DATA_STATUS::READY) {
                RemoteFilesData* rf = RemoteFilesData::instance;
                // A download that could not be saved leaves no request error: without this the
                // wait would never end.
                if (rf->currentFileStatus == FILE_DATA_STATUS::ERROR) {
                    DownloadFailed(song);
                    co_return;
                }
                if (!rf->GetError().empty()) {
                    if (rf->currentFileStatus != FILE_DATA_STATUS::NEED_UPDATE) {
                        DownloadFailed(song);
                        co_return;
                    }
                    break; // an older copy is on the device: play it
                }
                ShowProgress(rf->GetProgress());
                co_await Wait::NextFrame();
            }
            if (RemoteFilesData::instance && RemoteFilesData::instance->currentFileStatus == FILE_DATA_STATUS::READY)
                ShowProgress(RemoteFilesData::instance->GetProgress()); // the last frame's bytes: 100 %
        } else {
            // The screen darkens along the curve while the song is made ready.
            imgAlpha = 1;
            for (t = 0; t < 1; t += tSpeed) {
                imgAlpha = curve.Evaluate(t);
                co_await Wait::NextFrame();
            }
            imgAlpha = 1;
            captionShown = true;
            startLoadTime = Time::time;
            while (RemoteFilesData::instance && RemoteFilesData::instance->currentFileStatus != FILE_DATA_STATUS::READY) {
                if (Time::time - startLoadTime > loadSongTime) {
                    DownloadFailed(song);
                    co_return;
                }
                co_await Wait::NextFrame();
            }
        }
    } else {
        imgAlpha = 1;
        captionShown = true;
    }
    SuperpoweredSDK* music = SuperpoweredSDK::instance;
    if (!music) {
        DownloadFailed(song);
        co_return;
    }
    music->LoadMusic(RemoteFilesData::SongAudioPath(song), false, false);
    startLoadTime = Time::time;
    while (SuperpoweredSDK::instance && !SuperpoweredSDK::instance->IsReady()) {
        if (Time::time - startLoadTime > loadSongTime) {
            // Only a catalogue song's own audio in the data folder; an imported file is never ours.
            if (!local) RemoteFilesData::DeleteLocalFile(song);
            DownloadFailed(song);
            co_return;
        }
        co_await Wait::NextFrame();
    }
    ActivateScene(scene);
}

} // namespace pj
