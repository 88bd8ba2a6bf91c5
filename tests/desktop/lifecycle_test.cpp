// The desktop app's life beside the game: hiding, minimising and the OS's background events make
// the window report the background (losing the focus does not); the back key's press, hold and
// release reach the engine's input; a suspended audio output holds every voice where it was.
#include "engine/audio/audio_clip.h"
#include "engine/engine.h"
#include "platform/desktop/desktop_audio_device.h"
#include "platform/desktop/desktop_input.h"
#include "platform/desktop/sdl_window.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace pj::desktop {
namespace {

void PushWindowEvent(const SdlWindow& window, Uint8 event) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = window.WindowId();
    e.window.event = event;
    SDL_PushEvent(&e);
}

void PushEvent(Uint32 type) {
    SDL_Event e{};
    e.type = type;
    SDL_PushEvent(&e);
}

void PushKey(Uint32 type, SDL_Keycode key) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = key;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    SDL_PushEvent(&e);
}

// Pumps until the window reports `background` or a second passes (real X round trips).
bool PumpUntil(SdlWindow& window, bool background) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    while (std::chrono::steady_clock::now() < end) {
        window.PumpEvents();
        if (window.IsInBackground() == background) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

TEST(AppLifecycle, HidingAndMinimisingAreTheBackgroundLosingFocusIsNot) {
    SdlWindow window;
    std::string error;
    if (!window.Open({}, error)) GTEST_SKIP() << "no display: " << error;
    if (window.IsOffscreen()) GTEST_SKIP() << "the offscreen driver has no window to hide";
    window.PumpEvents();
    ASSERT_FALSE(window.IsInBackground());

    // A real hide and show through the X server.
    SDL_Window* sdl = SDL_GetWindowFromID(window.WindowId());
    ASSERT_NE(sdl, nullptr);
    SDL_HideWindow(sdl);
    EXPECT_TRUE(PumpUntil(window, true)) << "hidden";
    SDL_ShowWindow(sdl);
    EXPECT_TRUE(PumpUntil(window, false)) << "shown again";

    // What a window manager and a phone's OS send. Each row: events pushed, then the state.
    struct Step {
        std::vector<Uint32> events; // SDL_WINDOWEVENT_* below 0x100, else an event type
        bool background;
    };
    const struct {
        const char* name;
        std::vector<Step> steps;
    } cases[] = {
        {"minimised and restored", {{{SDL_WINDOWEVENT_MINIMIZED}, true}, {{SDL_WINDOWEVENT_RESTORED}, false}}},
        {"minimised, then maximised from the task bar",
         {{{SDL_WINDOWEVENT_MINIMIZED}, true}, {{SDL_WINDOWEVENT_MAXIMIZED}, false}}},
        {"focus lost and gained", {{{SDL_WINDOWEVENT_FOCUS_LOST}, false}, {{SDL_WINDOWEVENT_FOCUS_GAINED}, false}}},
        {"hidden while minimised: back only once both are undone",
         {{{SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_HIDDEN}, true},
          {{SDL_WINDOWEVENT_RESTORED}, true},
          {{SDL_WINDOWEVENT_SHOWN}, false}}},
        {"the OS sends the app away and back",
         {{{SDL_APP_WILLENTERBACKGROUND}, true},
          {{SDL_APP_DIDENTERBACKGROUND}, true},
          {{SDL_APP_WILLENTERFOREGROUND}, true},
          {{SDL_APP_DIDENTERFOREGROUND}, false}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            for (Uint32 ev : c.steps[i].events) {
                if (ev < 0x100) PushWindowEvent(window, static_cast<Uint8>(ev));
                else PushEvent(ev);
            }
            window.PumpEvents();
            EXPECT_EQ(window.IsInBackground(), c.steps[i].background) << "after step " << i;
        }
    }
}

// The engine sees a press, the held key and a release in the frames they happen; Escape is the
// phone's back key on the desktop.
TEST(AppLifecycle, TheBackKeyReachesTheEngineAsPressHoldAndRelease) {
    SdlWindow window;
    std::string error;
    if (!window.Open({}, error)) GTEST_SKIP() << "no display: " << error;
    DesktopInput input(window);
    auto frame = [&] {
        window.PumpEvents();
        const PointerSample s = input.Poll();
        return std::string(s.backWentDown ? "down " : "") + (s.backHeld ? "held " : "") + (s.backWentUp ? "up" : "");
    };
    PushKey(SDL_KEYDOWN, SDLK_ESCAPE);
    EXPECT_EQ(frame(), "down held ");
    EXPECT_EQ(frame(), "held ");
    PushKey(SDL_KEYUP, SDLK_ESCAPE);
    EXPECT_EQ(frame(), "up");
    EXPECT_EQ(frame(), "");
    PushKey(SDL_KEYDOWN, SDLK_AC_BACK);
    PushKey(SDL_KEYUP, SDLK_AC_BACK);
    EXPECT_EQ(frame(), "down up") << "a tap inside one frame shows both";
    PushKey(SDL_KEYUP, SDLK_ESCAPE);
    EXPECT_EQ(frame(), "") << "a release without a press is nothing";
}

// Going to the background suspends the whole output: the music stands where it was (within a
// mixed block) however long the app is away, and plays on from there.
TEST(AppLifecycle, ASuspendedOutputHoldsTheMusic) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    DesktopAudioDevice device;
    auto clip = AudioClip::FromPcm("minute", std::vector<float>(48000 * 60 * 2, 0.0f), 2, 48000);
    const VoiceId id = device.Play(clip, VoiceParams{});
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    device.SetSuspended(true);
    const double held = device.Position(id);
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    EXPECT_NEAR(device.Position(id), held, 0.05) << "the music does not run on in the background";
    EXPECT_TRUE(device.IsPlaying(id)) << "the voice itself is not paused: the game's state is its own";
    device.SetSuspended(false);
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    const double resumed = device.Position(id);
    EXPECT_GT(resumed, held + 0.1) << "it plays on after the return";
    EXPECT_LT(resumed, held + 0.4 + 0.1) << "from where it was, not from where it would have been";
    device.Stop(id);
}

} // namespace
} // namespace pj::desktop
