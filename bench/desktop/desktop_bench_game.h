// DesktopBenchGame: the game in a real window for frame-time benchmarks: an SDL window with the
// GL renderer, silent audio, a pointer (the window's own unless a benchmark scripts one), the
// engine, and a boot. Frame() steps one 60 Hz frame and times update + render up to glFinish,
// leaving the swap out. Deliberately no screen logic: each benchmark drives its own screens.
#pragma once

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "engine/engine_all.h"
#include "platform/desktop/desktop_audio_device.h"
#include "platform/desktop/desktop_input.h"
#include "platform/desktop/gl_renderer.h"
#include "platform/desktop/sdl_window.h"
#include "scenes/game_boot.h"

namespace pj::bench {

struct DesktopBenchGame {
    desktop::SdlWindow window;
    desktop::GlRenderer renderer;
    std::unique_ptr<desktop::DesktopAudioDevice> audio;
    std::unique_ptr<Input> input;
    std::unique_ptr<Engine> engine;
    bool ok = false;
    std::string error;

    // Opens the window and boots the game; `makeInput` gives the pointer (default: the window's).
    explicit DesktopBenchGame(const GameOptions& options,
                              const std::function<std::unique_ptr<Input>(desktop::SdlWindow&)>& makeInput = {}) {
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        if (!window.Open({}, error) || !renderer.Init(window.Gl(), error)) return;
        renderer.SetViewport(window.DrawableWidth(), window.DrawableHeight());
        audio = std::make_unique<desktop::DesktopAudioDevice>();
        input = makeInput ? makeInput(window) : std::make_unique<desktop::DesktopInput>(window);
        engine = std::make_unique<Engine>(EnginePlatform{audio.get(), &renderer, input.get(), nullptr, nullptr});
        BootGame(*engine, options);
        ok = true;
    }

    // One frame: update + render to glFinish, in milliseconds (the swap is not counted).
    double Frame() {
        const auto t0 = std::chrono::steady_clock::now();
        window.PumpEvents();
        engine->Step(1.0 / 60);
        window.Gl().Finish();
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        window.Swap();
        return ms;
    }
};

} // namespace pj::bench
