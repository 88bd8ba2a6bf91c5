// GL test fixture: a 540x960 window, the renderer and an engine wired to them. Skips (with the
// reason) when no display or no GL context can be had, e.g. outside Xvfb.
#pragma once

#include "engine/engine.h"
#include "engine/time.h"
#include "platform/desktop/desktop_input.h"
#include "platform/desktop/gl_renderer.h"
#include "platform/desktop/sdl_window.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace pj::desktop::testing {

class GlFixture : public ::testing::Test {
protected:
    void SetUp() override {
        SdlWindow::Options wo;
        std::string error;
        if (!window_.Open(wo, error)) {
            GTEST_SKIP() << "no display for GL tests (" << error << "); run under xvfb-run";
        }
        if (!renderer_.Init(window_.Gl(), error)) {
            GTEST_SKIP() << "GL renderer did not start: " << error;
        }
        renderer_.SetViewport(window_.DrawableWidth(), window_.DrawableHeight());
        input_ = std::make_unique<DesktopInput>(window_);
        engine_ = std::make_unique<Engine>(EnginePlatform{nullptr, &renderer_, input_.get(), nullptr, nullptr});
    }
    void TearDown() override { engine_.reset(); }

    // Steps one frame (which renders) and reads it back.
    void Frame() {
        window_.PumpEvents();
        engine_->Step(1.0 / 60);
        renderer_.ReadFrame(pixels_);
    }
    struct Rgb {
        int r, g, b;
    };
    Rgb At(int x, int yFromTop) const {
        const std::size_t i = (static_cast<std::size_t>(yFromTop) * static_cast<std::size_t>(window_.DrawableWidth()) +
                               static_cast<std::size_t>(x)) *
                              4;
        return {pixels_[i], pixels_[i + 1], pixels_[i + 2]};
    }
    int W() const { return window_.DrawableWidth(); }
    int H() const { return window_.DrawableHeight(); }

    SdlWindow window_;
    GlRenderer renderer_;
    std::unique_ptr<DesktopInput> input_;
    std::unique_ptr<Engine> engine_;
    std::vector<std::uint8_t> pixels_;
};

} // namespace pj::desktop::testing
