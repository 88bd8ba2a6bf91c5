// SceneFader: song opening and scene activation.
#include "shell/scene_fader.h"

#include "audio/superpowered_sdk.h"
#include "data/core_data.h"
#include "data/localization_manager.h"
#include "data/remote_files_data.h"
#include "engine/scene_manager.h"
#include "engine/time.h"
#include "data/configuration.h"
#include "data/player_message.h"
#include "gameplay/game_controller.h"
#include "gameplay/ui_controller.h"
#include "services/ads_manager.h"
#include "shell/util.h"

namespace pj {

void SceneFader::Awake() {
    if (instance && instance != this) {
        Destroy(gameObject());
        return;
    }
    instance = this;
    DontDestroyOnLoad(gameObject());
    // The file store knows no screen: its save failures come here as events.
    songFileErrorHandler_ = RemoteFilesData::OnSongFileError().AddListener([this](const std::string& e) { SetError(e); });
    textFileErrorHandler_ = RemoteFilesData::OnTextFileError().AddListener([](const std::string& e) { Util::ShowMessage(e, 0); });
    // The back key does nothing more while a scene change animates, and in the play scene it
    // may lead home.
    // The layers below the screens show messages and the video wait through the fader.
    messageHandler_ = PlayerMessage::OnShow().AddListener([](const std::string& msg, int func) { Util::ShowMessage(msg, func); });
    overlayHandler_ = AdsManager::OnWaitOverlay().AddListener([this](bool on) { on ? ShowOverlay() : HideOverlay(); });
    busyBackKey_ = Configuration::BackKeyHandlers().Add(BackKeyStep::SceneChange, [this] { return isAnimated; });
    homeBackKey_ = Configuration::BackKeyHandlers().Add(BackKeyStep::PlayScene, [this] {
        if (!GameController::controller || !UIController::BackKeyGoesHome()) return false;
        FadeTo("Home", "");
        return true;
    });
}

void SceneFader::OnDestroy() {
    if (instance != this) return;
    RemoteFilesData::OnSongFileError().RemoveListener(songFileErrorHandler_);
    RemoteFilesData::OnTextFileError().RemoveListener(textFileErrorHandler_);
    Configuration::BackKeyHandlers().Remove(busyBackKey_);
    Configuration::BackKeyHandlers().Remove(homeBackKey_);
    PlayerMessage::OnShow().RemoveListener(messageHandler_);
    AdsManager::OnWaitOverlay().RemoveListener(overlayHandler_);
    instance = nullptr;
}

void SceneFader::FadeTo(const std::string& scene, const std::string& song) {
    if (AdsManager::instance) AdsManager::instance->HideBanner();
    if (isAnimated) return;
    isAnimated = true;
    StartRoutine(FadeOut(scene, song));
}

void SceneFader::DownloadFailed(const std::string& song) {
    bool local = RemoteFilesData::instance && RemoteFilesData::instance->IsLocalSong(song);
    Util::ShowMessage(local ? LocalizationManager::Text("CANT_LOAD_SONG") + ": " + song
                            : LocalizationManager::Text("DOWNLOAD_FAILED"), 1);
    isAnimated = false;
}

Routine SceneFader::FadeOut(std::string scene, std::string song) {
    RemoteFilesData* files = RemoteFilesData::instance;
    if (song.empty()) {
        SceneManager::LoadScene(scene);
        isAnimated = false;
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
            // FIXME(shell screens): the progress bar and the tips popup while downloading.
            files->PrepareRemoteData(song);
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
                co_await Wait::NextFrame();
            }
        } else {
            startLoadTime = Time::time;
            while (RemoteFilesData::instance && RemoteFilesData::instance->currentFileStatus != FILE_DATA_STATUS::READY) {
                if (Time::time - startLoadTime > loadSongTime) {
                    DownloadFailed(song);
                    co_return;
                }
                co_await Wait::NextFrame();
            }
        }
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
    SceneManager::LoadScene(scene);
    isAnimated = false;
}

} // namespace pj
