// Text figures, on the text scene's two pages (25 labels in 14 languages: wrapped paragraphs,
// shrink-to-fit and ellipsis labels, mixed-script song names, inline icons) at 540x960:
//   - layout of a whole page from scratch (shaping, bidi, breaks, fit), and with the raster;
//   - the per-frame look-up of every label through the renderer's text cache;
//   - a score label that changes every frame (layout, raster, texture upload);
//   - a rendered frame of each page on the GL renderer (glFinish included).
//   xvfb-run -a -s "-screen 0 720x1280x24" build/bench/desktop/bench_text
// The look-up and layout figures need no window; the frame figures skip without a display.
#include "engine/engine_all.h"
#include "platform/desktop/desktop_input.h"
#include "platform/desktop/gl_renderer.h"
#include "platform/desktop/sdl_window.h"
#include "platform/desktop/text_textures.h"
#include "tests/desktop/text_scene.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace pj;
using namespace pj::desktop;

constexpr float kScale = 960.0f / 1280.0f; // a 540x960 window over the 720x1280 canvas

struct Label {
    const Text* text;
    float w, h;
};

// The labels of a page with their rects, from an engine without a window.
struct Page {
    std::unique_ptr<Engine> engine = std::make_unique<Engine>();
    testing::TextScene scene;
    std::vector<Label> labels;
    explicit Page(int page) {
        scene = testing::BuildTextScene({.plain = true, .page = page});
        for (const auto& l : scene.labels) {
            const Vector2 size = l.box->RectSize();
            labels.push_back({l.text, size.x * kScale, size.y * kScale});
        }
    }
};

void BM_LayoutPage(benchmark::State& state) {
    Page page(static_cast<int>(state.range(0)));
    FontLibrary fonts;
    TextLayout layout(fonts);
    LaidOutText out;
    for (const Label& l : page.labels) { // open the faces once, as a running game has
        layout.Layout(l.text->text, TextTextures::LabelStyle(*l.text, l.w, l.h, kScale), out);
    }
    for (auto _ : state) {
        for (const Label& l : page.labels) {
            layout.Layout(l.text->text, TextTextures::LabelStyle(*l.text, l.w, l.h, kScale), out);
            benchmark::DoNotOptimize(out.glyphs.data());
        }
    }
    state.counters["labels"] = static_cast<double>(page.labels.size());
    state.counters["labels_per_s"] =
        benchmark::Counter(static_cast<double>(page.labels.size()), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_LayoutPage)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_LayoutAndRasterPage(benchmark::State& state) {
    Page page(static_cast<int>(state.range(0)));
    FontLibrary fonts;
    TextLayout layout(fonts);
    TextRaster raster;
    LaidOutText out;
    TextBitmap bitmap;
    std::size_t bytes = 0;
    for (auto _ : state) {
        bytes = 0;
        for (const Label& l : page.labels) {
            layout.Layout(l.text->text, TextTextures::LabelStyle(*l.text, l.w, l.h, kScale), out);
            raster.Draw(fonts, out, bitmap);
            bytes += bitmap.rgba.size();
        }
    }
    state.counters["texture_kB"] = static_cast<double>(bytes) / 1024.0;
}
BENCHMARK(BM_LayoutAndRasterPage)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// What a steady frame pays for its texts: every label hashed and found in the cache.
void BM_CachedLookUpPage(benchmark::State& state) {
    Page page(static_cast<int>(state.range(0)));
    TextTextures texts;
    TextTextures::Quad q;
    double now = 0; // the frames of a 60 Hz display
    for (auto _ : state) {
        texts.BeginFrame(now);
        now += 1.0 / 60;
        for (const Label& l : page.labels) {
            benchmark::DoNotOptimize(texts.Label(*l.text, 0, 0, l.w, l.h, kScale, q));
        }
        texts.EndFrame();
    }
    state.counters["layouts"] = texts.LayoutCount(); // the first frame's only
}
BENCHMARK(BM_CachedLookUpPage)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

struct Stage {
    SdlWindow window;
    GlRenderer renderer;
    std::unique_ptr<DesktopInput> input;
    std::unique_ptr<Engine> engine;
    std::string error;
    bool ok = false;
    Stage() {
        if (!window.Open({}, error) || !renderer.Init(window.Gl(), error)) {
            return;
        }
        renderer.SetViewport(window.DrawableWidth(), window.DrawableHeight());
        input = std::make_unique<DesktopInput>(window);
        engine = std::make_unique<Engine>(EnginePlatform{nullptr, &renderer, input.get(), nullptr, nullptr});
        ok = true;
    }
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

void BM_PageFrame(benchmark::State& state) {
    Stage stage;
    if (!stage.ok) {
        state.SkipWithError(("no display: " + stage.error).c_str());
        return;
    }
    testing::BuildTextScene({.page = static_cast<int>(state.range(0))});
    stage.Frame();
    std::vector<double> ms;
    for (auto _ : state) {
        ms.push_back(stage.Frame());
    }
    std::sort(ms.begin(), ms.end());
    state.counters["median_ms"] = ms[ms.size() / 2];
    state.counters["layouts"] = stage.renderer.Texts().LayoutCount();
}
BENCHMARK(BM_PageFrame)->Arg(0)->Arg(1)->Iterations(120)->Unit(benchmark::kMillisecond);

// The worst steady case of a run: the score label changes every frame.
void BM_ChangingScoreFrame(benchmark::State& state) {
    Stage stage;
    if (!stage.ok) {
        state.SkipWithError(("no display: " + stage.error).c_str());
        return;
    }
    testing::TextScene scene = testing::BuildTextScene({.page = 1});
    Text* score = nullptr;
    for (const auto& l : scene.labels) {
        score = l.what == "Score" ? l.text : score;
    }
    stage.Frame();
    std::vector<double> ms;
    int n = 0;
    for (auto _ : state) {
        score->text = std::to_string(1000 + n++);
        ms.push_back(stage.Frame());
    }
    std::sort(ms.begin(), ms.end());
    state.counters["median_ms"] = ms[ms.size() / 2];
    state.counters["layouts"] = stage.renderer.Texts().LayoutCount();
}
BENCHMARK(BM_ChangingScoreFrame)->Iterations(120)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
