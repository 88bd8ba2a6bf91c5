// GroundMusic: home-screen playback of the current song.
#include "audio/ground_music.h"

#include "audio/superpowered_sdk.h"
#include "data/configuration.h"
#include "data/core_data.h"
#include "data/remote_files_data.h"
#include "engine/audio/audio_source.h"
#include "engine/mathf.h"
#include "engine/time.h"

namespace pj {

void GroundMusic::PlayMusic() {
    if ((Configuration::instance && !Configuration::instance->musicIsOn) || isLoading) return;
    if (!CoreData::instance) return;
    SongItemModel song = CoreData::instance->GetCurrentSong();
    if (song.path != songID) {
        time = 0;
        songID = song.path;
    }
    StartRoutine(Load());
}

Routine GroundMusic::Load() {
    RemoteFilesData* files = RemoteFilesData::instance;
    bool local = files && files->IsLocalSong(songID);
    if (!local && files && files->IsNewData(songID)) co_return;
    isLoading = true;
    SuperpoweredSDK* music = SuperpoweredSDK::instance;
    if (!music) {
        isLoading = false;
        co_return;
    }
    if (!local) {
        co_await Wait::Until([] {
            return !RemoteFilesData::instance || RemoteFilesData::instance->currentFileStatus == FILE_DATA_STATUS::READY;
        });
        music->LoadMusic(RemoteFilesData::LocalPath(songID), false, true);
    } else {
        music->LoadMusic(songID, false, true);
    }
    co_await Wait::Until([] { return !SuperpoweredSDK::instance || SuperpoweredSDK::instance->IsReady(); });
    if ((music = SuperpoweredSDK::instance)) {
        music->SetVolume(0.4f);
        music->SetPosition(time, false);
        music->SetSpeed(1);
        music->SmoothPlay(0.5f);
    }
    isLoading = false;
}

void GroundMusic::StopMusic(bool replayGround) {
    if (preview_) StopRoutine(preview_);
    preview_ = {};
    SuperpoweredSDK* music = SuperpoweredSDK::instance;
    if (music && music->IsPlaying()) {
        time = music->GetPosition();
        music->SmoothStop(0.3f);
    }
    if (audioSource && audioSource->isPlaying()) StartRoutine(FadeOutPreview());
    if (replayGround) ResumeMusic();
}

Routine GroundMusic::FadeOutPreview() {
    waitingStop = true;
    float start = audioSource->volume();
    float t = 0;
    while (t < 1 && audioSource) {
        co_await Wait::NextFrame();
        t += Time::unscaledDeltaTime;
        audioSource->SetVolume(Mathf::Lerp(start, 0, t));
    }
    if (audioSource) audioSource->Stop();
    waitingStop = false;
}

void GroundMusic::ResumeMusic() {
    SuperpoweredSDK* music = SuperpoweredSDK::instance;
    if (!music) return;
    music->SetVolume(0.4f);
    music->SetPosition(time, false);
    music->SetSpeed(1);
    music->SmoothPlay(0.5f);
}

void GroundMusic::PlayMusicOnline(const std::string&) {}

} // namespace pj
