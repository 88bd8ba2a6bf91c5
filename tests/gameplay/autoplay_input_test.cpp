// The autoplay bot as a fair player. Its desktop input: the real pointer passes through until
// the bot first presses; from then on the game sees the bot's finger, each press and release
// as one edge in the frame after it, and the real pointer no more (a broken one would leave a
// desktop autoplay run at the start panel, or pressing in every frame, with no test noticing).
// And in play its finger never leaves the screen, even where a lane change is wider than a
// drag from the middle can reach: the tests it drives see only input a player could give.
#include <gtest/gtest.h>

#include <string>

#include "engine/platform/input.h"
#include "gameplay/autoplay_bot.h"
#include "gameplay/game_controller.h"
#include "gameplay/ui_controller.h"
#include "platform/headless/headless_backend.h"
#include "tuning/remote_config.h"
#include "tests/gameplay/game_fixture.h"

namespace pj::test {
namespace {

TEST(AutoplayInput, PassesThePointerThroughUntilTheBotPressesThenGivesEachEdgeOnce) {
    HeadlessInput real;
    AutoplayInput in(&real);
    EXPECT_EQ(in.ScreenWidth(), real.width);
    EXPECT_EQ(in.ScreenHeight(), real.height);

    real.PressAt(100, 200);
    PointerSample s = in.Poll();
    EXPECT_TRUE(s.held && s.wentDown) << "the player's own press, before the bot takes over";
    EXPECT_EQ(s.position.x, 100.0f);
    real.Release();
    EXPECT_TRUE(in.Poll().wentUp);

    // Frame by frame after the bot takes over: what it does, then what the game sees.
    struct Step {
        const char* act;
        float x, y;
        bool held, down, up;
    } steps[] = {
        {"press", 360, 500, true, true, false},
        {"", 0, 0, true, false, false}, // held on: the press was last frame's edge
        {"drag", 420, 500, true, false, false},
        {"release", 0, 0, false, false, true},
        {"", 0, 0, false, false, false}, // the release was one edge too
        {"release", 0, 0, false, false, false}, // lifting a finger that is up is no release
        {"realpress", 10, 10, false, false, false}, // the real pointer no longer counts
        {"press", 300, 600, true, true, false},
    };
    float x = 0;
    for (const Step& st : steps) {
        const std::string act = st.act;
        if (act == "press") in.PressAt(st.x, st.y);
        if (act == "drag") in.DragTo(st.x, st.y);
        if (act == "release") in.Release();
        if (act == "realpress") real.PressAt(st.x, st.y);
        if (act == "press" || act == "drag") x = st.x;
        s = in.Poll();
        const std::string at = "after \"" + act + "\"";
        EXPECT_EQ(s.held, st.held) << at;
        EXPECT_EQ(s.wentDown, st.down) << at;
        EXPECT_EQ(s.wentUp, st.up) << at;
        EXPECT_EQ(in.IsHeld(), st.held) << at;
        EXPECT_EQ(s.position.x, x) << at;
    }
}

TEST(AutoplayBot, ItsFingerStaysOnTheScreen) {
    // Default steering, then one where a drag across the whole screen moves the target only 6
    // units: a change between the outer lanes is out of a middle press's reach.
    for (const char* fingerSpeed : {"30", "6"}) {
        Game g("short");
        RemoteConfig::instance().SetValues({{"FingerSpeed", fingerSpeed}});
        g.bot->stopAfterLandings = 20;
        g.bot->revivesWithDiamonds = 0;
        const float w = static_cast<float>(g.hb->input().width), h = static_cast<float>(g.hb->input().height);
        int touched = 0;
        for (int f = 0; f < 60 * 40; ++f) {
            g.hb->Step();
            if (Input::GetPointer()) {
                ++touched;
                const Vector2 p = Input::PointerPosition();
                ASSERT_TRUE(p.x >= 0 && p.x <= w && p.y >= 0 && p.y <= h)
                    << "finger speed " << fingerSpeed << ", frame " << f << ": the bot touched (" << p.x << ", " << p.y << ")";
            }
            if (UIController::ui && UIController::ui->gameover->IsActiveSelf()) break;
        }
        EXPECT_GT(touched, 60) << fingerSpeed;
        ASSERT_TRUE(UIController::ui && UIController::ui->gameover->IsActiveSelf()) << fingerSpeed << ": the run ended";
        if (std::string(fingerSpeed) == "30") {
            EXPECT_GE(GameController::controller->score, 20) << "the bot still plays the track";
        }
    }
}

} // namespace
} // namespace pj::test
