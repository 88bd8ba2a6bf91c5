// The real play scene of every theme, booted and drawn in a window: the HUD and the field read
// at a glance. The diamond count has its diamond, the song-progress bar shows its groove, pin
// and star marks, light HUD text has a dark rim whatever the sky, and dark tiles have a light
// outline where they meet the backdrop or each other.
#include "data/configuration.h"
#include "engine/engine_all.h"
#include "gameplay/spawner.h"
#include "gameplay/ui_controller.h"
#include "platform/desktop/desktop_audio_device.h"
#include "platform/desktop/desktop_input.h"
#include "platform/desktop/gl_renderer.h"
#include "platform/desktop/sdl_window.h"
#include "scenes/game_boot.h"
#include "shell/top_bar.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

namespace pj::desktop::testing {
namespace {

struct Rgb {
    int r, g, b;
    int Luma() const { return (2126 * r + 7152 * g + 722 * b) / 10000; }
};

class PlayLook : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        std::string error;
        if (!window_.Open({}, error)) {
            GTEST_SKIP() << "no display for GL tests (" << error << "); run under xvfb-run";
        }
        if (!renderer_.Init(window_.Gl(), error)) {
            GTEST_SKIP() << "GL renderer did not start: " << error;
        }
        renderer_.SetViewport(window_.DrawableWidth(), window_.DrawableHeight());
        audio_ = std::make_unique<DesktopAudioDevice>();
        input_ = std::make_unique<DesktopInput>(window_);
        engine_ = std::make_unique<Engine>(EnginePlatform{audio_.get(), &renderer_, input_.get(), nullptr, nullptr});
        // One folder per process: ctest runs the cases of one theme side by side.
        data_ =
            (std::filesystem::temp_directory_path() / ("pj-look-" + std::to_string(GetParam()) + "-" + std::to_string(getpid())))
                .string();
        std::filesystem::remove_all(data_);
        GameOptions game;
        game.assetsFolder = std::string(PONDJUMP_SOURCE_DIR) + "/assets";
        game.dataFolder = data_;
        game.randomSeed = 11;
        BootGame(*engine_, game);
        if (Configuration::instance != nullptr) {
            Configuration::instance->forceTheme = GetParam();
        }
        // Into the play scene (the boot waits on real time here and there, so the limit is the
        // wall clock), then a second for the panels to settle.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!(Spawner::Intance && UIController::ui && TopBar::instance) && std::chrono::steady_clock::now() < deadline) {
            Step();
        }
        ASSERT_TRUE(Spawner::Intance && UIController::ui && TopBar::instance) << "the play scene did not open";
        for (int i = 0; i < 60; ++i) {
            Step();
        }
        renderer_.ReadFrame(pixels_);
    }
    void TearDown() override {
        engine_.reset();
        audio_.reset();
        std::filesystem::remove_all(data_);
    }
    void Step() {
        window_.PumpEvents();
        engine_->Step(1.0 / 60);
    }
    Rgb At(int x, int yFromTop) const {
        x = std::clamp(x, 0, window_.DrawableWidth() - 1);
        yFromTop = std::clamp(yFromTop, 0, window_.DrawableHeight() - 1);
        const std::size_t i = (static_cast<std::size_t>(yFromTop) * static_cast<std::size_t>(window_.DrawableWidth()) +
                               static_cast<std::size_t>(x)) *
                              4;
        return {pixels_[i], pixels_[i + 1], pixels_[i + 2]};
    }
    // An object's screen rect, top-left origin: x0, y0, x1, y1.
    std::array<int, 4> Box(GameObject* o) const {
        const Rect r = o->GetComponent<RectTransform>()->ScreenRect();
        const int h = window_.DrawableHeight();
        return {static_cast<int>(r.x), h - static_cast<int>(r.y + r.height), static_cast<int>(r.x + r.width),
                h - static_cast<int>(r.y)};
    }
    std::pair<int, int> ScreenOf(Vector3 world) const {
        const Vector3 s = Camera::Main()->WorldToScreenPoint(world);
        return {static_cast<int>(std::lround(s.x)), window_.DrawableHeight() - 1 - static_cast<int>(std::lround(s.y))};
    }

    SdlWindow window_;
    GlRenderer renderer_;
    std::unique_ptr<DesktopAudioDevice> audio_;
    std::unique_ptr<DesktopInput> input_;
    std::unique_ptr<Engine> engine_;
    std::vector<std::uint8_t> pixels_;
    std::string data_;
};

TEST_P(PlayLook, DiamondCountHasItsDiamond) {
    GameObject* icon = TopBar::instance->diamondContainer->Find("Icon");
    ASSERT_NE(icon, nullptr);
    const auto [x0, y0, x1, y1] = Box(icon);
    int gem = 0;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            const Rgb p = At(x, y);
            gem += (p.b > 200 && p.g > 180 && p.r < 150) ? 1 : 0;
        }
    }
    // A diamond fills half of its box.
    EXPECT_GT(gem, (x1 - x0) * (y1 - y0) * 4 / 10) << "theme " << GetParam();
}

TEST_P(PlayLook, ProgressBarShowsItsGroovePinAndStarMarks) {
    UIController* ui = UIController::ui;
    const auto [x0, y0, x1, y1] = Box(ui->roadPercent);
    const int cx = (x0 + x1) / 2;
    // The groove: dark rim and light bed both differ from the sky just beside the bar.
    const Rgb sky = At(x1 + 40, (y0 + y1) / 2);
    const Rgb bed = At(cx, (y0 + y1) / 2);
    const Rgb rim = At(x0 + 2, (y0 + y1) / 2);
    EXPECT_GT(std::abs(bed.Luma() - rim.Luma()), 40) << "theme " << GetParam();
    EXPECT_GT(std::max(std::abs(bed.Luma() - sky.Luma()), std::abs(rim.Luma() - sky.Luma())), 25) << "theme " << GetParam();
    // The pin at the bottom: a white face in a dark ring.
    const auto [px0, py0, px1, py1] = Box(ui->roadPercentPin->gameObject());
    EXPECT_GT(At((px0 + px1) / 2, (py0 + py1) / 2).Luma(), 220);
    // The three marks where the stars are won show before any is won.
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(ui->roadPercentStars[static_cast<std::size_t>(i)]->IsActiveSelf());
        GameObject* mark = ui->roadPercent->Find("StarMark" + std::to_string(i + 1));
        ASSERT_NE(mark, nullptr);
        const auto [mx0, my0, mx1, my1] = Box(mark);
        const Rgb centre = At((mx0 + mx1) / 2, (my0 + my1) / 2);
        const Rgb beside = At(mx1 + 30, (my0 + my1) / 2);
        EXPECT_GT(std::abs(centre.Luma() - beside.Luma()), 20) << "theme " << GetParam() << " star " << i;
    }
}

TEST_P(PlayLook, LightHudTextHasADarkRim) {
    // The score drawn in a light colour no sky has (pure green), so its ink is known exactly;
    // just beyond every edge of the ink, in all four directions, the pixel must be dark.
    Text* score = TopBar::instance->scoreTextWhite;
    score->color = Color(0, 1, 0);
    Step();
    renderer_.ReadFrame(pixels_);
    auto ink = [&](int x, int y) {
        const Rgb p = At(x, y);
        return p.g > 200 && p.r < 90 && p.b < 90;
    };
    const auto [x0, y0, x1, y1] = Box(score->gameObject());
    const int dirs[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    for (const auto& d : dirs) {
        int edges = 0, dark = 0;
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                if (!ink(x, y) || ink(x + d[0], y + d[1])) {
                    continue;
                }
                ++edges;
                dark += At(x + 2 * d[0], y + 2 * d[1]).Luma() <= 110 ? 1 : 0;
            }
        }
        ASSERT_GT(edges, 10) << "no score drawn in theme " << GetParam();
        EXPECT_GE(dark * 10, edges * 6) << "theme " << GetParam() << ", direction " << d[0] << "," << d[1]
                                        << ": the score's edge melts into the sky (" << dark << " of " << edges << ")";
    }
}

TEST_P(PlayLook, TilesStandApartFromTheFieldAndEachOther) {
    // A tile's top and the strip just beyond its side edge: dark tiles get a light outline,
    // light tiles stand on a dark field; either way the edge is plain to see.
    Spawner* sp = Spawner::Intance;
    const Block& b = sp->blockList.at(0);
    const Vector3 c = b.sq->transform.Position();
    const Vector3 s = b.sq->transform.LossyScale();
    const float top = c.y + 0.5f * s.y;
    auto [tx, ty] = ScreenOf({c.x + 0.3f * s.x, top, c.z}); // clear of the ball in the middle
    auto [ex, ey] = ScreenOf({c.x + 0.5f * s.x + 0.02f, top, c.z});
    auto [ox, oy] = ScreenOf({c.x + 0.5f * s.x + 0.4f, top, c.z});
    const int face = At(tx, ty).Luma(), edge = At(ex, ey).Luma(), beyond = At(ox, oy).Luma();
    EXPECT_GT(std::max(std::abs(face - edge), std::abs(face - beyond)), 60)
        << "theme " << GetParam() << ": face " << face << " edge " << edge << " beyond " << beyond;
    if (face < 90) { // a dark tile: the outline is light
        EXPECT_GT(edge, face + 80) << "theme " << GetParam();
    }
}

INSTANTIATE_TEST_SUITE_P(Themes, PlayLook, ::testing::Range(0, 8));

} // namespace
} // namespace pj::desktop::testing
