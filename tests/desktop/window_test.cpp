// No display: the window falls back to SDL's offscreen driver (drawing still works) with a
// clear line, and a video driver without GL ends in a clear error, never a crash.
#include "demo_scene.h"
#include "engine/engine_all.h"
#include "engine/log.h"
#include "platform/desktop/desktop_input.h"
#include "platform/desktop/gl_renderer.h"
#include "platform/desktop/sdl_window.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace pj::desktop {
namespace {

// Sets environment variables for one scope and restores them after.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) {
            old_ = old;
        }
        if (value) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    }
    ~ScopedEnv() {
        if (old_) {
            setenv(name_.c_str(), old_->c_str(), 1);
        } else {
            unsetenv(name_.c_str());
        }
    }

private:
    std::string name_;
    std::optional<std::string> old_;
};

TEST(NoDisplay, FallsBackToOffscreenDrawingWithAClearLine) {
    ScopedEnv display("DISPLAY", ":987");
    ScopedEnv wayland("WAYLAND_DISPLAY", nullptr);
    ScopedEnv driver("SDL_VIDEODRIVER", nullptr);
    LogCapture log;
    SdlWindow window;
    std::string error;
    const bool open = window.Open({}, error);
    if (!open) {
        // Offscreen GL needs EGL; without it the error must still say what happened.
        EXPECT_NE(error.find("display"), std::string::npos) << error;
        GTEST_SKIP() << "offscreen GL unavailable here: " << error;
    }
    EXPECT_TRUE(log.Contains("Display: cannot open a display")) << window.VideoDriver();
    EXPECT_EQ(window.VideoDriver(), "offscreen");
    GlRenderer renderer;
    ASSERT_TRUE(renderer.Init(window.Gl(), error)) << error;
}

TEST(GlContext, TheSameRendererRunsOnOpenGlEs) {
    SdlWindow window;
    SdlWindow::Options o;
    o.preferEs = true;
    std::string error;
    if (!window.Open(o, error)) {
        GTEST_SKIP() << "no display: " << error;
    }
    EXPECT_NE(window.GlVersion().find("OpenGL ES"), std::string::npos) << window.GlVersion();
    GlRenderer renderer;
    ASSERT_TRUE(renderer.Init(window.Gl(), error)) << error; // every shader compiles as ES 3.0
    renderer.SetViewport(window.DrawableWidth(), window.DrawableHeight());
    DesktopInput input(window);
    Engine engine(EnginePlatform{nullptr, &renderer, &input, nullptr, nullptr});
    const auto scene = testing::BuildDemoScene({.simple = true});
    engine.Step(1.0 / 60);
    std::vector<std::uint8_t> px;
    renderer.ReadFrame(px);
    const Vector3 s = scene.camera->GetComponent<Camera>()->WorldToScreenPoint(scene.ball->transform.Position());
    const int x = static_cast<int>(s.x), y = window.DrawableHeight() - 1 - static_cast<int>(s.y);
    const std::size_t i =
        (static_cast<std::size_t>(y) * static_cast<std::size_t>(window.DrawableWidth()) + static_cast<std::size_t>(x)) * 4;
    EXPECT_GT(px[i], 150); // the red ball, as on the core profile
    EXPECT_LT(px[i + 1], px[i] / 2);
}

TEST(NoDisplay, AVideoDriverWithoutGlGivesAClearError) {
    ScopedEnv driver("SDL_VIDEODRIVER", "dummy");
    SdlWindow window;
    std::string error;
    EXPECT_FALSE(window.Open({}, error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(window.IsOpen() && window.Gl().GetString != nullptr && error.empty());
}

} // namespace
} // namespace pj::desktop
