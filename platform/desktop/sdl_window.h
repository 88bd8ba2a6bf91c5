// SdlWindow: the portrait game window with its GL context (3.3 core, or ES 3.0 when core is
// not offered), event pumping into the primary pointer and the back key, whether the app is
// in the background (hidden, minimised, or sent there by the OS), and the drawable size. With
// no display it retries on SDL's offscreen driver (GL works, no input) and says so.
// Deliberately no drawing and no frame pacing here (GlRenderer, FramePacer).
#pragma once

#include "platform/desktop/gl_api.h"

#include <string>

struct SDL_Window;

namespace pj::desktop {

// The primary pointer in window pixels (origin top-left), fed by the mouse and by touch.
struct PointerState {
    bool held = false;
    bool pressedThisFrame = false;
    bool releasedThisFrame = false;
    float x = 0, y = 0;
    // Escape / the back button: down now, pressed and released since the last pump.
    bool backHeld = false;
    bool backPressed = false;
    bool backReleased = false;
    float wheel = 0; // wheel since the last pump, pixels (positive: content moves up)
};

class SdlWindow {
public:
    struct Options {
        int width = 540;
        int height = 960;
        bool fullscreen = false;
        bool hidden = false;
        bool preferEs = false; // ask for OpenGL ES 3.0 first (the same shaders run on both)
        std::string title = "Pondjump";
    };

    SdlWindow() = default;
    ~SdlWindow();
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    // False with a message in `error` (no display at all, no GL): callers suggest --headless.
    bool Open(const Options& options, std::string& error);
    bool IsOpen() const { return window_ != nullptr; }

    // Drains SDL events: quit, resize, pointer. Returns false once the user closed the window.
    bool PumpEvents();
    const PointerState& Pointer() const { return pointer_; }
    void Swap();
    // Sleeps until an event arrives or `ms` pass, without taking it: the loop of a game held
    // in the background waits here instead of spinning.
    void WaitForEvent(int ms);
    // Clears the window to one colour and shows it: the first frame, before any renderer exists.
    void ShowColor(float r, float g, float b);

    // The app is out of sight as a phone means it: hidden or minimised, or told by the OS that
    // it goes to the background (SDL_APP_WILLENTERBACKGROUND, until DIDENTERFOREGROUND). Losing
    // the focus is not: the window is still on screen and the run must stay visible.
    bool IsInBackground() const { return hidden_ || minimized_ || osBackground_; }
    // SDL's id of the window, for events pushed by tests.
    unsigned WindowId() const;
    int DrawableWidth() const { return drawW_; }
    int DrawableHeight() const { return drawH_; }
    const GlApi& Gl() const { return gl_; }
    const std::string& GlVersion() const { return glVersion_; }
    const std::string& VideoDriver() const { return videoDriver_; }
    bool IsOffscreen() const { return videoDriver_ == "offscreen"; }

private:
    bool CreateContext(std::string& error);
    void UpdateSize();
    void PointerDown(float x, float y);
    void PointerMove(float x, float y);
    void PointerUp(float x, float y);

    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    bool videoInited_ = false;
    bool overrodeDriver_ = false;
    GlApi gl_;
    std::string glVersion_;
    std::string videoDriver_;
    int drawW_ = 0, drawH_ = 0;
    int winW_ = 0, winH_ = 0;
    PointerState pointer_;
    long long finger_ = -1; // the finger that owns the pointer, -1 for none
    bool hidden_ = false;
    bool minimized_ = false;
    bool osBackground_ = false;
};

} // namespace pj::desktop
