// SceneFader: the object that survives every scene change and opens a song: makes it
// current, gets its files ready (downloading them with a progress bar when needed), loads it
// into the music player, then lets the play scene activate. Failures end in a message and a
// return home; a message left pending (a song that could not be saved) shows after the next
// scene arrives. This cut keeps the bar, canvas and caption as state; drawing them and the
// fade curve come with the shell screens.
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
    float loadSongTime = 5; // seconds of engine time a song file and its music load may take
    float startLoadTime = 0; // engine time (Time::time, seconds) the current wait began
    bool allowFadeIn = true;
    bool overlayShown = false;
    // What the screen shows: the fader's canvas, the "loading" caption, and the download bar
    // with its fill (0..1) and percentage text ("37%").
    bool canvasShown = false;
    bool captionShown = false;
    bool loadingBarShown = false;
    float loadingFill = 0;
    std::string percentText;

    void Awake() override;
    void OnDestroy() override;

    void FadeTo(const std::string& scene, const std::string& song);
    void ShowOverlay() { overlayShown = true; }
    void HideOverlay() { overlayShown = false; }
    void SetError(const std::string& error) { messageError = error; }
    void DownloadFailed(const std::string& song);
    // The bar only moves forward: a progress above the fill becomes the fill, and the text
    // its percentage (rounded to the nearest, halves to even).
    void ShowProgress(float progress);

private:
    Routine FadeOut(std::string scene, std::string song);
    // Runs once the next scene is active (the scene switch happens at the end of the frame).
    Routine FadeIn();
    void ActivateScene(const std::string& scene);
    uint32_t songFileErrorHandler_ = 0;
    uint32_t textFileErrorHandler_ = 0;
    uint32_t localSongErrorHandler_ = 0;
    uint32_t busyBackKey_ = 0;
    uint32_t homeBackKey_ = 0;
    uint32_t messageHandler_ = 0;
    uint32_t overlayHandler_ = 0;
};

} // namespace pj
