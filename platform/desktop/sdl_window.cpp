// SdlWindow: window, GL context with fallbacks, pointer from mouse and first finger.
#include "platform/desktop/sdl_window.h"

#include "engine/file_drop.h"
#include "engine/log.h"

#include <SDL.h>

#include <cstring>

namespace pj::desktop {

// Turns SDL's window, GL context and input events into state the game loop polls. Open settles on
// a video driver, then pairs a window with a context, trying up to two GL flavours, and measures
// the sizes; PumpEvents then updates pointer_ and the background flags, and Swap shows what was
// drawn. Mouse and touch share one pointer through finger_: whichever presses first keeps it until
// release. Teardown goes context, window, video subsystem, the reverse of creation, and also
// cleans up after an Open that failed halfway.
SdlWindow::~SdlWindow() {
    if (context_ != nullptr) {
        SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    }
    if (window_ != nullptr) {
        SDL_DestroyWindow(window_);
    }
    if (videoInited_) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    if (overrodeDriver_) {
        SDL_ResetHint(SDL_HINT_VIDEODRIVER); // the next window tries the display again
    }
}

bool SdlWindow::Open(const Options& options, std::string& error) {
    // Touch and mouse both drive the one pointer; mouse clicks also arrive as finger events,
    // which PumpEvents tells apart by their device id.
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "1");
    // Keeps SDL from turning touches into mouse events, which would feed one tap to the pointer
    // twice.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        // Kept because the second attempt overwrites SDL's error, and the final message quotes
        // both.
        const std::string first = SDL_GetError();
        const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
        if (asked != nullptr && std::strcmp(asked, "offscreen") == 0) {
            error = "cannot open a display (" + first + ")";
            return false;
        }
        Log::Warn("Display: cannot open a display (" + first +
                  "); drawing offscreen, without input (use --headless on machines without a display)");
        // Override priority beats an SDL_VIDEODRIVER environment variable. The flag set next makes
        // the destructor restore the hint, and keeps the check further down from warning a second
        // time.
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
        overrodeDriver_ = true;
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            error = "cannot open a display (" + first + ") nor draw offscreen (" + SDL_GetError() + ")";
            return false;
        }
    }
    videoInited_ = true;
    videoDriver_ = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "?";
    const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    if (videoDriver_ == "offscreen" && !overrodeDriver_ && (asked == nullptr || std::strcmp(asked, "offscreen") != 0)) {
        // SDL found no display by itself and chose offscreen: say so, the player sees nothing.
        Log::Warn("Display: cannot open a display; drawing offscreen, without input "
                  "(use --headless on machines without a display)");
    }

    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.fullscreen) {
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    }
    if (options.hidden) {
        flags |= SDL_WINDOW_HIDDEN;
    }
    for (int attempt = 0; attempt < 2 && context_ == nullptr; ++attempt) {
        // Attempt 0 takes the preferred flavour and attempt 1 the other: with preferEs false, es
        // is false and then true; with preferEs true, it is true and then false.
        const bool es = (attempt == 1) != options.preferEs;
        // The attributes must be set before the window is created, since SDL picks its pixel
        // format from them; the reset drops those of the previous attempt.
        SDL_GL_ResetAttributes();
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, es ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, es ? 0 : 3);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
        // A window left from a failed attempt was made for the other profile, so it is replaced.
        // Its context is already gone, because the loop goes on only while context_ is null.
        if (window_ != nullptr) {
            SDL_DestroyWindow(window_);
        }
        window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options.width,
                                   options.height, flags);
        if (window_ == nullptr) {
            error = std::string("cannot create the window (") + SDL_GetError() + ")";
            continue;
        }
        context_ = SDL_GL_CreateContext(window_);
        if (context_ == nullptr) {
            error = std::string("no OpenGL ") + (es ? "ES 3.0" : "3.3 core") + " context (" + SDL_GetError() + ")";
            Log::Warn("Display: " + error);
            continue;
        }
        std::string loadError;
        // Load runs with the new context current, which SDL_GL_CreateContext sees to. If it fails,
        // the context is deleted and nulled so that the loop can try the other flavour.
        if (!gl_.Load(es, loadError)) {
            error = loadError;
            SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
            context_ = nullptr;
        }
    }
    if (context_ == nullptr) {
        return false;
    }
    error.clear();
    hidden_ = options.hidden;
    // Vsync is a wish: Xvfb and some drivers refuse it, and FramePacer caps the rate anyway.
    SDL_GL_SetSwapInterval(0);
    const auto* version = reinterpret_cast<const char*>(gl_.GetString(GL_VERSION));
    const auto* renderer = reinterpret_cast<const char*>(gl_.GetString(GL_RENDERER));
    glVersion_ = version ? version : "?";
    Log::Info("Display: " + videoDriver_ + " video, OpenGL " + glVersion_ + " on " + (renderer ? renderer : "?"));
    // First measurement: without it the drawable size would stay 0 until a resize event, and
    // touches would all land at the origin.
    UpdateSize();
    return true;
}

void SdlWindow::UpdateSize() {
    SDL_GL_GetDrawableSize(window_, &drawW_, &drawH_);
    SDL_GetWindowSize(window_, &winW_, &winH_);
}

void SdlWindow::PointerDown(float x, float y) {
    pointer_.held = true;
    pointer_.pressedThisFrame = true;
    pointer_.x = x;
    pointer_.y = y;
}

void SdlWindow::PointerMove(float x, float y) {
    pointer_.x = x;
    pointer_.y = y;
}

void SdlWindow::PointerUp(float x, float y) {
    pointer_.held = false;
    pointer_.releasedThisFrame = true;
    pointer_.x = x;
    pointer_.y = y;
}

bool SdlWindow::PumpEvents() {
    // Only the one-pump marks are cleared; held, backHeld and the position carry over. A click
    // that starts and ends within one pump leaves held false with both pressed and released set,
    // so code that checks held alone misses it.
    pointer_.pressedThisFrame = false;
    pointer_.releasedThisFrame = false;
    pointer_.backPressed = false;
    pointer_.backReleased = false;
    pointer_.wheel = 0;
    // Local to the call: SDL_QUIT makes this call return false, but the rest of the queue is still
    // drained first.
    bool open = true;
    // Window pixels -> drawable pixels (they differ on high-density screens).
    const float sx = winW_ > 0 ? static_cast<float>(drawW_) / winW_ : 1.0f;
    // With a window 960 high and a drawable 1920 high the scale is 2, so a mouse at y 100 lands at
    // 200; an unknown size of 0 falls back to 1.
    const float sy = winH_ > 0 ? static_cast<float>(drawH_) / winH_ : 1.0f;
    SDL_Event e;
    while (SDL_PollEvent(&e) != 0) {
        switch (e.type) {
            case SDL_QUIT: open = false; break;
            case SDL_WINDOWEVENT:
                switch (e.window.event) {
                    case SDL_WINDOWEVENT_SIZE_CHANGED:
                    case SDL_WINDOWEVENT_RESIZED: UpdateSize(); break;
                    case SDL_WINDOWEVENT_HIDDEN: hidden_ = true; break;
                    case SDL_WINDOWEVENT_SHOWN: hidden_ = false; break;
                    case SDL_WINDOWEVENT_MINIMIZED: minimized_ = true; break;
                    case SDL_WINDOWEVENT_RESTORED:
                    case SDL_WINDOWEVENT_MAXIMIZED: minimized_ = false; break;
                    default: break;
                }
                break;
            // Sent by mobile OSes. Going: at once (nothing may draw after it); coming back: only
            // once the OS has handed the surface back.
            case SDL_APP_WILLENTERBACKGROUND:
            case SDL_APP_DIDENTERBACKGROUND: osBackground_ = true; break;
            case SDL_APP_DIDENTERFOREGROUND: osBackground_ = false; break;
            case SDL_KEYDOWN:
                // Auto-repeat is skipped, so holding the key gives one backPressed.
                if ((e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK) && e.key.repeat == 0) {
                    pointer_.backHeld = true;
                    pointer_.backPressed = true;
                }
                break;
            case SDL_KEYUP:
                // A release counts only after a press seen here, so a stray key-up cannot trigger
                // back.
                if ((e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK) && pointer_.backHeld) {
                    pointer_.backHeld = false;
                    pointer_.backReleased = true;
                }
                break;
            case SDL_MOUSEWHEEL: {
                // One notch moves the content by about half a song row; "flipped" wheels count backwards.
                const float notches = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.preciseY : e.wheel.preciseY;
                // Summed over the pump: two notches with preciseY 1 give a wheel of -120.
                pointer_.wheel -= notches * 60.0f;
                break;
            }
            case SDL_DROPFILE:
                // SDL hands over ownership of the path, so it is freed here, once Post has
                // returned.
                if (e.drop.file) {
                    FileDrop::Post(e.drop.file);
                    SDL_free(e.drop.file);
                }
                break;
            case SDL_MOUSEBUTTONDOWN:
                // The mouse is ignored while a finger owns the pointer, so a click cannot move or
                // end a touch.
                if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT && finger_ < 0) {
                    PointerDown(e.button.x * sx, e.button.y * sy);
                }
                break;
            case SDL_MOUSEMOTION:
                if (e.motion.which != SDL_TOUCH_MOUSEID && finger_ < 0) {
                    PointerMove(e.motion.x * sx, e.motion.y * sy);
                }
                break;
            case SDL_MOUSEBUTTONUP:
                if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT && finger_ < 0) {
                    PointerUp(e.button.x * sx, e.button.y * sy);
                }
                break;
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP: {
                if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) {
                    break; // the mouse, already handled above
                }
                // Finger positions come normalised to 0..1, not in window pixels, so they scale by
                // the drawable size: 0.5 on a width of 1080 is 540.
                const float x = e.tfinger.x * static_cast<float>(drawW_);
                const float y = e.tfinger.y * static_cast<float>(drawH_);
                const long long id = static_cast<long long>(e.tfinger.fingerId);
                // A finger takes the pointer only when it is free; a second finger, or one that
                // lands during a mouse drag, matches no branch until it is lifted and put down
                // again.
                if (e.type == SDL_FINGERDOWN && finger_ < 0 && !pointer_.held) {
                    finger_ = id;
                    PointerDown(x, y);
                } else if (id == finger_ && e.type == SDL_FINGERMOTION) {
                    PointerMove(x, y);
                } else if (id == finger_ && e.type == SDL_FINGERUP) {
                    finger_ = -1;
                    PointerUp(x, y);
                }
                break;
            }
            default: break;
        }
    }
    return open;
}

void SdlWindow::WaitForEvent(int ms) { SDL_WaitEventTimeout(nullptr, ms); }

void SdlWindow::ShowColor(float r, float g, float b) {
    if (context_ == nullptr) return;
    gl_.ClearColor(r, g, b, 1);
    gl_.Clear(GL_COLOR_BUFFER_BIT);
    SDL_GL_SwapWindow(window_);
}

// 0 is never a real SDL window id, so it can stand for no window.
unsigned SdlWindow::WindowId() const { return window_ != nullptr ? SDL_GetWindowID(window_) : 0; }

void SdlWindow::Swap() {
    if (window_ != nullptr) {
        SDL_GL_SwapWindow(window_);
    }
}

} // namespace pj::desktop
