// The back key in the booted play scene, through the steps the screens register with the
// settings store: home while the run is on, nothing more while a scene change animates, and
// an open dialog before the play scene.
#include <gtest/gtest.h>

#include <functional>

#include "data/configuration.h"
#include "engine/scene_manager.h"
#include "engine/time.h"
#include "gameplay/ball_controller.h"
#include "gameplay/game_controller.h"
#include "gameplay/spawner.h"
#include "gameplay/ui_controller.h"
#include "shell/scene_fader.h"
#include "tests/gameplay/game_fixture.h"

namespace pj::test {
namespace {

bool SceneUp() { return GameController::controller && Spawner::Intance && BallController::instance && UIController::ui; }

TEST(BackKey, InTheRunningPlaySceneStepsAreTriedInOrder) {
    struct Case {
        const char* name;
        std::function<uint32_t()> before; // set up just before the key comes up; a handler id or 0
        bool dialogsAsked; // the first dialog step was tried
        bool wentHome;
    } cases[] = {
        {"a running run goes home", [] { return 0u; }, true, true},
        {"nothing more while a scene change animates",
         [] {
             SceneFader::instance->isAnimated = true;
             return 0u;
         },
         false, false},
        {"an open dialog takes the key first",
         [] { return Configuration::BackKeyHandlers().Add(BackKeyStep::MessagePopup, [] { return true; }); }, true, false},
        {"a dialog that lets it pass",
         [] { return Configuration::BackKeyHandlers().Add(BackKeyStep::Shop, [] { return false; }); }, true, true},
    };
    for (const Case& c : cases) {
        Game g("short", 1.0 / 60, true, true, "OPEN", false);
        SceneManager::Register("Home", [] { GameObject::Create("HomeRoot"); });
        ASSERT_TRUE(g.hb->StepUntil(SceneUp, 10)) << c.name;
        g.hb->StepFrames(2);
        g.hb->Tap(360, 500);
        g.hb->StepFrames(2);
        ASSERT_EQ(GameController::controller->game, GameStatus::LIVE) << c.name;
        const std::string playScene = SceneManager::GetActiveSceneName();
        int asked = 0;
        const uint32_t probe = Configuration::BackKeyHandlers().Add(BackKeyStep::ExitPrompt, [&] {
            ++asked;
            return false;
        });
        const uint32_t dialog = c.before();
        Time::timeScale = 0;
        g.hb->input().PressBack();
        g.hb->StepFrames(3);
        EXPECT_EQ(Time::timeScale, 1) << c.name << ": the key always puts time back to normal";
        EXPECT_EQ(asked, c.dialogsAsked ? 1 : 0) << c.name;
        EXPECT_EQ(SceneManager::GetActiveSceneName(), c.wentHome ? "Home" : playScene) << c.name;
        Configuration::BackKeyHandlers().Remove(probe);
        Configuration::BackKeyHandlers().Remove(dialog);
        SceneFader::instance->isAnimated = false;
    }
}

} // namespace
} // namespace pj::test
