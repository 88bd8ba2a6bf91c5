// SceneFader: the object that survives every scene change and opens a song: makes it
// current, gets its files ready (downloading them with a progress bar when needed), loads it
// into the music player, then lets the play scene activate. Failures end in a message and a
// return home; a message left pending (a song that could not be saved) shows after the next
// scene arrives. The state fields below are the truth; the views (built by the scenes layer
// and linked here) show them each frame, so a headless test reads the same as the screen.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "engine/animation_curve.h"
#include "engine/component.h"

namespace pj {

class Image;
class Text;

class SceneFader : public Component {
public:
    static inline SceneFader* instance = nullptr;
    // Runs right before a play scene ("Theme" + N) is built: where fetched tuning values that
    // shape the track take effect (the next run's, never the one under way).
    static inline std::function<void()> beforePlayScene;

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
    // The fade: t runs 0 -> 1 (out) or 1 -> 0 (in) by tSpeed a frame; the image's alpha is curve(t).
    AnimationCurve curve = AnimationCurve::EaseInOut(0, 0, 1, 1);
    float tSpeed = 0.05f; // 3 x the frame time when the fader starts (0.05 at 60 fps: a third of a second)
    float t = 0;
    float imgAlpha = 0;

    // The views (optional; none headless unless a builder made them).
    GameObject* canvas = nullptr;
    Image* img = nullptr;
    GameObject* caption = nullptr;
    GameObject* loadingBar = nullptr;
    Image* loadingBarFill = nullptr;
    Text* percent = nullptr;
    GameObject* overlay = nullptr;

    void Awake() override;
    void OnDestroy() override;
    void Start() override;
    void LateUpdate() override;

    void FadeTo(const std::string& scene, const std::string& song);
    // The blocking overlay (an ad being fetched): canvas and overlay on, and off again; a
    // scene change under way keeps its canvas.
    void ShowOverlay() { canvasShown = overlayShown = true; }
    void HideOverlay() {
        overlayShown = false;
        if (!isAnimated) canvasShown = false;
    }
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
    uint32_t busyBackKey_ = 0;
    uint32_t homeBackKey_ = 0;
    uint32_t messageHandler_ = 0;
    uint32_t overlayHandler_ = 0;
};

} // namespace pj
