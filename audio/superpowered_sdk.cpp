// SuperpoweredSDK: loading, transport, fades and the tempo text.
#include "audio/superpowered_sdk.h"

#include <cmath>
#include <stdexcept>

#include "analytics/analytic_helper.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/log.h"
#include "engine/mathf.h"
#include "engine/platform/platform_services.h"
#include "engine/random.h"
#include "engine/time.h"
#include "engine/web_request.h"

namespace pj {

// Plays song files through one audio source, with loading, seeking, speed and volume fades.
// LoadMusic notes the wanted path and either finds its clip in the cache or starts a routine that
// reads and decodes the file; callers then wait for readiness or loadFailed. Playing and seeking
// first bind the clip of the wanted path to the source, so a load alone does not disturb what is
// sounding. Fades are routines that set the volume each frame and share one handle, so a new fade
// replaces the running one.
void SuperpoweredSDK::Awake() {
    if (instance && instance != this) {
        Destroy(gameObject());
        return;
    }
    instance = this;
    DontDestroyOnLoad(gameObject());
    AnalyticsReaders::deviceCountry = &GetDeviceCountry;
    if (!_musicSource) _musicSource = GetComponent<AudioSource>();
}

void SuperpoweredSDK::OnDestroy() {
    if (instance == this) instance = nullptr;
}

void SuperpoweredSDK::LoadMusic(const std::string& path, bool isPlayAfterLoad, bool isLoop) {
    _path = path;
    isReady = false;
    loadFailed = false;
    musicLength = Random::Range(10.0f, 15.0f);
    _isPlayAfterLoad = isPlayAfterLoad;
    _isLoop = isLoop;
    auto it = _dicAudioClipMusic.find(path);
    // A cached clip is ready before LoadMusic returns, so no routine is started.
    if (it != _dicAudioClipMusic.end() && it->second) {
        isReady = true;
        musicLength = it->second->length();
        if (_isPlayAfterLoad && _musicSource) {
            _musicSource->Stop();
            _musicSource->clip = it->second;
            _musicSource->SetLoop(_isLoop);
            _musicSource->Play();
        }
        return;
    }
    StartRoutine(LoadRoutine(path));
}

// The path is the routine's own copy, compared with _path after the wait to tell whether this is
// still the latest request.
Routine SuperpoweredSDK::LoadRoutine(std::string path) {
    auto req = WebRequest::Get("file://" + path);
    co_await req;
    if (req->isNetworkError || req->isHttpError) {
        Log::Error("Pondjump SuperpoweredSDK.LoadMusic ex:" + req->error);
        // Only the latest request may report failure. If A fails after B was asked for, whoever
        // waits for B must go on waiting.
        if (path == _path) loadFailed = true;
        co_return;
    }
    std::string error = "empty file";
    // An empty answer is not an MP3; never hand it to the decoder.
    auto clip = req->bytes.empty() ? nullptr : AudioClip::FromMp3(path, std::move(req->bytes), &error);
    if (!clip) {
        Log::Error("Pondjump SuperpoweredSDK.LoadMusic ex:" + error);
        if (path == _path) loadFailed = true;
        co_return;
    }
    _dicAudioClipMusic[path] = clip;
    if (path != _path) co_return; // a newer request took over; the clip stays cached
    musicLength = clip->length();
    isReady = true;
    // Only a play-after-load request touches the source: whatever plays now (the home music
    // fading out) goes on until its owner stops it, as with a cached clip.
    if (_isPlayAfterLoad && _musicSource) {
        _musicSource->Stop();
        _musicSource->clip = clip;
        _musicSource->SetLoop(_isLoop);
        _musicSource->Play();
    }
}

// Puts the clip of the last requested path on the source. It returns false while that clip is not
// loaded, and then leaves the source as it was.
bool SuperpoweredSDK::TakeClipOfPath() {
    if (!_musicSource) return false;
    auto it = _dicAudioClipMusic.find(_path);
    if (it == _dicAudioClipMusic.end()) return false;
    if (_musicSource->clip != it->second) {
        // The source still holds the song played before (a paused voice of that clip):
        // end it, so that neither a resume nor a seek reaches the old song.
        _musicSource->Stop();
        _musicSource->clip = it->second;
    }
    return true;
}

void SuperpoweredSDK::PlayMusic() {
    if (!TakeClipOfPath()) return;
    _musicSource->SetLoop(_isLoop);
    // A paused song goes on from where it was, a stopped one is started, and one already playing
    // is left alone.
    if (_musicSource->IsPaused()) _musicSource->UnPause();
    else if (!_musicSource->IsPlaying()) _musicSource->Play();
}

void SuperpoweredSDK::PauseMusic() {
    if (_musicSource) _musicSource->Pause();
}

void SuperpoweredSDK::SetPosition(float position, bool andStop) {
    if (!_musicSource) return;
    TakeClipOfPath(); // the position is one of the song last asked for
    if (andStop) _musicSource->Pause();
    // Negative positions become 0.
    _musicSource->SetTime(position < 0 ? 0.0 : static_cast<double>(position));
}

float SuperpoweredSDK::GetPosition() const { return static_cast<float>(GetPositionAsDouble()); }

double SuperpoweredSDK::GetPositionAsDouble() const { return _musicSource ? _musicSource->timeAsDouble() : 0.0; }

void SuperpoweredSDK::SetSpeed(float speed) {
    if (_musicSource) _musicSource->SetPitch(speed);
}

void SuperpoweredSDK::SetVolume(float volume) {
    if (_musicSource) _musicSource->SetVolume(volume);
}

float SuperpoweredSDK::GetVolume() const { return _musicSource ? _musicSource->volume() : 0.0f; }

bool SuperpoweredSDK::IsPlaying() const { return _musicSource && _musicSource->IsPlaying(); }

void SuperpoweredSDK::SmoothPlay(float seconds) {
    // Two fades at once would both write the volume each frame, so the running one is stopped
    // first.
    if (fade_) StopRoutine(fade_);
    fade_ = StartRoutine(FadeIn(seconds));
}

void SuperpoweredSDK::SmoothStop(float seconds) {
    if (fade_) StopRoutine(fade_);
    fade_ = StartRoutine(FadeOut(seconds));
}

Routine SuperpoweredSDK::FadeIn(float t) {
    // The volume at the call is the fade's target, so callers set it before SmoothPlay.
    float target = GetVolume();
    SetVolume(0);
    PlayMusic();
    // Written as negations so that NaN also ends up here. A duration of 0 must not reach the
    // division below.
    if (!(target > 0) || !(t > 0)) {
        SetVolume(target);
        co_return;
    }
    // One step per frame, sized from the first frame's real duration.
    float step = 1.0f / t * (Time::unscaledDeltaTime > 0 ? Time::unscaledDeltaTime : 1.0f / 60.0f);
    float fraction = 0;
    // With t = 0.5 and a first frame of 1/60 s, the step is 1/30, so the fade takes about 30
    // frames. The step stays fixed: if later frames are slower, the fade lasts longer.
    while (fraction < 1) {
        co_await Wait::NextFrame();
        fraction += step;
        SetVolume(Mathf::Lerp(0, target, fraction));
    }
    SetVolume(target);
}

Routine SuperpoweredSDK::FadeOut(float t) {
    float start = GetVolume();
    if (t > 0) {
        float step = 1.0f / t * (Time::unscaledDeltaTime > 0 ? Time::unscaledDeltaTime : 1.0f / 60.0f);
        float fraction = 0;
        while (fraction < 1) {
            co_await Wait::NextFrame();
            fraction += step;
            SetVolume(Mathf::Lerp(start, 0, fraction));
        }
    }
    // Paused, not stopped, so that PlayMusic can resume the same voice.
    PauseMusic();
    // The volume stays at 0 afterwards. The next SmoothPlay needs a SetVolume first, or it would
    // fade from 0 to 0.
    SetVolume(0);
}

std::pair<float, float> SuperpoweredSDK::GetBPM(const std::string&) { return ParseBPM(""); }

// Reads "tempo|offset", with the tempo in beats per minute and the offset in milliseconds, and
// returns the tempo and an offset in seconds. Empty text gives 100 and 0 silently; malformed text
// gives the same pair after a log line.
std::pair<float, float> SuperpoweredSDK::ParseBPM(const std::string& bpmStr) {
    if (bpmStr.empty()) return {100.0f, 0.0f};
    try {
        size_t bar = bpmStr.find('|');
        if (bar == std::string::npos) throw std::invalid_argument("no \"|\" in \"" + bpmStr + "\"");
        size_t used = 0;
        std::string a = bpmStr.substr(0, bar), b = bpmStr.substr(bar + 1);
        float tempo = std::stof(a, &used);
        // stof stops at the first character it cannot use, so "120x" would pass as 120. Comparing
        // the count used, 3, with the length, 4, refuses it.
        if (used != a.size()) throw std::invalid_argument("bad tempo \"" + a + "\"");
        float m = std::stof(b, &used);
        if (used != b.size()) throw std::invalid_argument("bad offset \"" + b + "\"");
        // Refuses NaN as well as zero and negative values before the division.
        if (!(tempo > 0)) throw std::invalid_argument("tempo must be positive");
        float beat = 60.0f / tempo;
        float offset = beat * 0.835f + m / 1000.0f;
        // For "120|100" a beat is 0.5 s and the offset 0.4175 + 0.1 = 0.5175 s, which is past one
        // beat and wraps to 0.0175 s. For "120|50" it is 0.4675 s and stays.
        if (offset > beat) offset = std::fmod(offset, beat);
        return {tempo, offset};
    } catch (const std::exception& e) {
        Log::Error(std::string("Pondjump SuperpoweredSDK.ParseBPM ex:") + e.what());
        return {100.0f, 0.0f};
    }
}

std::string SuperpoweredSDK::GetDeviceCountry() { return Application::country(); }

} // namespace pj
