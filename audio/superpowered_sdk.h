// SuperpoweredSDK: the app's one music player, built on an engine AudioSource. Its playback
// position is the run's clock. Loads a song file once (file:// request, MP3 clip) and keeps it
// cached for the process; fades in and out on real time. Deliberately no native audio
// library despite the name: the engine's source and device do the playing.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <utility>

#include "engine/component.h"

namespace pj {

class AudioSource;
class AudioClip;

class SuperpoweredSDK : public Component {
public:
    static inline SuperpoweredSDK* instance = nullptr;
    static constexpr float VOLUME = 1.0f;

    AudioSource* _musicSource = nullptr;
    std::string _path;
    std::string _songName;
    bool _isLoop = false;
    bool _isPlayAfterLoad = false;
    std::map<std::string, std::shared_ptr<AudioClip>> _dicAudioClipMusic;
    float currVolume = 1.0f; // music volume, 0-1
    float musicLength = 0; // length of the loaded song, seconds
    bool isReady = false;
    // The song last asked for could not be loaded; cleared by the next request. Lets a waiting
    // caller give up instead of waiting for a ready that never comes.
    bool loadFailed = false;

    void Awake() override;
    void OnDestroy() override;

    void LoadMusic(const std::string& path, bool isPlayAfterLoad, bool isLoop);
    void PlayMusic();
    void PauseMusic();
    void SetPosition(float position, bool andStop);
    float GetPosition() const;
    double GetPositionAsDouble() const;
    void SetSpeed(float speed);
    void SetVolume(float volume);
    float GetVolume() const;
    bool IsPlaying() const;
    bool IsReady() const { return isReady; }
    void SmoothPlay(float seconds);
    void SmoothStop(float seconds);
    void SetReady(const std::string& ready) { isReady = ready == "1"; }
    static std::pair<float, float> GetBPM(const std::string& path);
    static std::pair<float, float> ParseBPM(const std::string& bpmStr);
    static std::string GetDeviceCountry();
    static std::string AndroidSdCardPath() { return ""; }

private:
    // Puts the loaded clip of `_path` in the source when another one is there; false when
    // that song is not loaded.
    bool TakeClipOfPath();
    Routine LoadRoutine(std::string path);
    Routine FadeIn(float seconds);
    Routine FadeOut(float seconds);
    RoutineHandle fade_;
};

} // namespace pj
