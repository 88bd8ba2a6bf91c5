// GroundMusic: home-screen playback of the current song.
#include "audio/ground_music.h"

#include "analytics/analytic_helper.h"
#include "audio/superpowered_sdk.h"
#include "data/configuration.h"
#include "data/core_data.h"
#include "data/remote_files_data.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/log.h"
#include "engine/mathf.h"
#include "engine/time.h"
#include "engine/web_request.h"

#include <algorithm>

namespace pj {

// Plays the current song on the home screen through the shared music player, and song previews
// through an audio source of its own. PlayMusic picks the song and Load waits for its file and for
// the player, then seeks to the remembered position and fades in. StopMusic remembers that
// position, fades out whichever of the two is sounding and can start the home music again.
// Previews run as an endless routine that ends only when its handle is stopped, and waitingStop
// keeps a new one from starting during the old one's fade.
void GroundMusic::PlayMusic() {
    if ((Configuration::instance && !Configuration::instance->musicIsOn) || isLoading) return;
    if (!CoreData::instance) return;
    SongItemModel song = CoreData::instance->GetCurrentSong();
    // The remembered position belongs to one song, so another path starts again from 0.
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
    // From here PlayMusic ignores calls, so each way out of this routine has to clear the flag.
    isLoading = true;
    SuperpoweredSDK* music = SuperpoweredSDK::instance;
    if (!music) {
        isLoading = false;
        co_return;
    }
    if (!local) {
        // A store that ends in ERROR has no file to give: the home stays quiet and the next
        // PlayMusic is not ignored.
        co_await Wait::Until([] {
            return !RemoteFilesData::instance || RemoteFilesData::instance->currentFileStatus == FILE_DATA_STATUS::READY ||
                   RemoteFilesData::instance->currentFileStatus == FILE_DATA_STATUS::ERROR;
        });
        if (!RemoteFilesData::instance || RemoteFilesData::instance->currentFileStatus != FILE_DATA_STATUS::READY) {
            isLoading = false;
            co_return;
        }
        // Fetched again, because the player may have been destroyed while this routine was
        // waiting.
        if (!(music = SuperpoweredSDK::instance)) {
            isLoading = false;
            co_return;
        }
        // Loaded without playing: the start is made below, once volume and position are set.
        music->LoadMusic(RemoteFilesData::SongAudioPath(songID), false, true);
    } else {
        music->LoadMusic(songID, false, true);
    }
    // A song that cannot be loaded ends the loading, so the next PlayMusic is not ignored.
    co_await Wait::Until([] {
        return !SuperpoweredSDK::instance || SuperpoweredSDK::instance->IsReady() || SuperpoweredSDK::instance->loadFailed;
    });
    if ((music = SuperpoweredSDK::instance) && music->IsReady()) {
        // The volume must be set before SmoothPlay, which fades up to the volume it finds. After a
        // SmoothStop that would be 0, and the song would stay silent.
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
        // Read before the fade, so a song stopped at 42.0 s resumes at 42.0 s although it was
        // still heard for another 0.3 s.
        time = music->GetPosition();
        music->SmoothStop(0.3f);
    }
    if (audioSource && audioSource->IsPlaying()) StartRoutine(FadeOutPreview());
    // ResumeMusic starts a fade-in, which replaces the fade-out begun above.
    if (replayGround) ResumeMusic();
}

Routine GroundMusic::FadeOutPreview() {
    waitingStop = true;
    float start = audioSource->volume();
    float t = 0;
    // The source is tested again after each frame's wait. The fade takes about one second of
    // unscaled time, so it also runs while game time is stopped.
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

Event<>& GroundMusic::OnPreviewLoadEnd() {
    static Event<> e = [] {
        Event<> ev;
        ev.AddListener([] {});
        return ev;
    }();
    return e;
}

void GroundMusic::PlayMusicOnline(const std::string& songName) {
    AnalyticHelper::PreviewSong_Click(songName);
    StopMusic(false);
    if (preview_) StopRoutine(preview_);
    // The handle is kept because stopping it is the only way to end a preview that has begun to
    // loop.
    preview_ = StartRoutine(Preview(songName));
}

// The name is taken by value: the routine outlives the call, and a reference could dangle after
// the first wait.
Routine GroundMusic::Preview(std::string songName) {
    auto req = WebRequest::Get(RemoteFilesData::RemotePath("Preview/" + songName));
    co_await req;
    if (req->isNetworkError || req->isHttpError) {
        Log::Error("Pondjump GroundMusic.PlayMusicOnline ex:" + req->error);
        OnPreviewLoadEnd().Invoke();
        co_return;
    }
    std::string error = "empty file";
    // A cut or damaged download is refused by the decoder; never play half a preview.
    auto clip = req->bytes.empty() ? nullptr : AudioClip::FromMp3(songName, std::move(req->bytes), &error);
    OnPreviewLoadEnd().Invoke();
    if (!clip || !audioSource) {
        if (!clip) Log::Error("Pondjump GroundMusic.PlayMusicOnline ex:" + error);
        co_return;
    }
    // Let the previous preview finish fading before its source changes clip.
    co_await Wait::Until([this] { return !waitingStop; });
    audioSource->clip = clip;
    audioSource->SetLoop(false);
    // A 30 s clip fades in for 1 s, plays on for 28 s, fades out for 1 s and is followed by 1.1 s
    // of silence. Clips shorter than 2 s get no middle part.
    for (;;) {
        co_await Wait::Until([this] { return !waitingStop; });
        audioSource->SetVolume(0);
        audioSource->Play();
        co_await FadePreview(0, 1, 1);
        co_await Wait::Realtime(std::max(0.0f, clip->length() - 2));
        co_await FadePreview(1, 0, 1);
        audioSource->Stop();
        co_await Wait::Realtime(1.1f);
    }
}

Routine GroundMusic::FadePreview(float from, float to, float seconds) {
    float t = 0;
    while (t < seconds) {
        co_await Wait::NextFrame();
        t += Time::unscaledDeltaTime;
        audioSource->SetVolume(Mathf::Lerp(from, to, t / seconds));
    }
}

} // namespace pj
