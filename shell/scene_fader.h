// SceneFader: the object that survives every scene change and opens a song: makes it
// current, gets its files ready, loads it into the music player, then lets the play scene
// activate. Failures end in a message and a return home. This cut leaves out the visual fade
// and the download progress bar (they come with the shell screens).
#pragma once

#include <cstdint>
#include <string>

#include "engine/component.h"

namespace pj {

class SceneFader : public Component {
public:
    static inline SceneFader* instance = nullptr;

    bool isAnimated = false;
    std::string messageError;
    float loadSongTime = 5;
    float startLoadTime = 0;
    bool allowFadeIn = true;
    bool overlayShown = false;

    void Awake() override;
    void OnDestroy() override;

    void FadeTo(const std::string& scene, const std::string& song);
    void ShowOverlay() { overlayShown = true; }
    void HideOverlay() { overlayShown = false; }
    void SetError(const std::string& error) { messageError = error; }
    void DownloadFailed(const std::string& song);

private:
    Routine FadeOut(std::string scene, std::string song);
    uint32_t songFileErrorHandler_ = 0;
    uint32_t textFileErrorHandler_ = 0;
    uint32_t busyBackKey_ = 0;
    uint32_t homeBackKey_ = 0;
    uint32_t messageHandler_ = 0;
    uint32_t overlayHandler_ = 0;
};

} // namespace pj
