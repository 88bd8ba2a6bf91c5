// GroundMusic: music on the home and song-list screens. Plays the current song through the
// music player from where it stopped, and catalogue previews on a source of its own.
#pragma once

#include <memory>
#include <string>

#include "engine/component.h"
#include "engine/event.h"

namespace pj {

class AudioSource;

class GroundMusic : public Component {
public:
    static inline std::string songID;
    static inline float time = 0; // where the home preview stopped, seconds into its song

    bool isLoading = false;
    AudioSource* audioSource = nullptr;
    bool waitingStop = false;

    void PlayMusic();
    void StopMusic(bool replayGround);
    void ResumeMusic();
    // Fetches "Preview/" + songName from the data address and loops it with fades until a
    // stop; a failed fetch plays nothing.
    void PlayMusicOnline(const std::string& songName);
    // Raised when a preview's fetch has ended, played or not (the song list hides its loading
    // indicator); starts with one empty handler.
    static Event<>& OnPreviewLoadEnd();

private:
    Routine Load();
    Routine FadeOutPreview();
    Routine Preview(std::string songName);
    Routine FadePreview(float from, float to, float seconds);
    RoutineHandle preview_;
};

} // namespace pj
