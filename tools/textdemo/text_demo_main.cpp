// textdemo: renders each page of the text scene in a window and writes it as a PNG.
//   textdemo --out DIR [--width 540 --height 960] [--language ar]
// --language sets the interface language (labels with their own language keep it).
// Deliberately a tool, not a test: its output is for looking at.
#include "engine/engine_all.h"
#include "engine/log.h"
#include "platform/desktop/desktop_input.h"
#include "platform/desktop/gl_renderer.h"
#include "platform/desktop/sdl_window.h"
#include "tests/desktop/text_scene.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

int main(int argc, char** argv) {
    using namespace pj;
    using namespace pj::desktop;
    std::string out = ".";
    SdlWindow::Options wo;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool more = i + 1 < argc;
        if (a == "--out" && more) {
            out = argv[++i];
        } else if (a == "--width" && more) {
            wo.width = std::atoi(argv[++i]);
        } else if (a == "--height" && more) {
            wo.height = std::atoi(argv[++i]);
        } else if (a == "--language" && more) {
            Text::interfaceLanguage = argv[++i];
        } else {
            std::fprintf(stderr, "usage: textdemo --out DIR [--width W --height H] [--language TAG]\n");
            return 2;
        }
    }
    std::error_code ec;
    std::filesystem::create_directories(out, ec);
    SdlWindow window;
    std::string error;
    if (!window.Open(wo, error)) {
        std::fprintf(stderr, "textdemo: %s (run under xvfb-run)\n", error.c_str());
        return 1;
    }
    GlRenderer renderer;
    if (!renderer.Init(window.Gl(), error)) {
        std::fprintf(stderr, "textdemo: %s\n", error.c_str());
        return 1;
    }
    renderer.SetViewport(window.DrawableWidth(), window.DrawableHeight());
    DesktopInput input(window);
    for (int page = 0; page < 2; ++page) {
        Engine engine(EnginePlatform{nullptr, &renderer, &input, nullptr, nullptr});
        testing::BuildTextScene({.page = page});
        window.PumpEvents();
        engine.Step(1.0 / 60);
        const std::string path = out + "/text_page" + std::to_string(page) + ".png";
        if (!renderer.SavePng(path)) {
            return 1;
        }
        std::printf("%s\n", path.c_str());
    }
    return 0;
}
