// An engine given no platform parts runs on the do-nothing ones: frames step, the clock is
// the engine's own unscaled time, sources stay silent, the pointer never moves and the device
// strings are empty.
#include <gtest/gtest.h>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/platform/input.h"
#include "engine/platform/platform_services.h"
#include "engine/time.h"

using namespace pj;

TEST(NullPlatform, AnEngineWithNoPartsStepsSilentlyOnItsOwnTime) {
    Screen::width = 333;
    Screen::height = 444;
    Engine engine;
    GameObject* go = GameObject::Create("Speaker");
    auto* src = go->AddComponent<AudioSource>();
    src->clip = AudioClip::FromPcm("tone", std::vector<float>(44100, 0.25f), 1, 44100);
    src->SetTime(0.25);
    EXPECT_DOUBLE_EQ(src->timeAsDouble(), 0.25) << "the asked position before playing";
    src->Play();
    for (int i = 0; i < 30; ++i) engine.Step(1.0 / 60);
    EXPECT_FALSE(src->IsPlaying());
    EXPECT_FLOAT_EQ(Time::realtimeSinceStartup, Time::unscaledTime);
    EXPECT_NEAR(Time::unscaledTime, 0.5, 1e-6);
    EXPECT_FALSE(Input::GetPointer());
    EXPECT_EQ(Screen::width, 333) << "no input keeps the screen size";
    EXPECT_EQ(Screen::height, 444);
    EXPECT_EQ(Application::persistentDataPath(), "");
    EXPECT_EQ(Application::country(), "");
    Application::OpenURL("https://example.invalid/"); // logs, does nothing
    engine.SetApplicationPaused(true);
    engine.Step(1.0 / 60);
    engine.SetApplicationPaused(false);
    engine.Step(1.0 / 60);
    EXPECT_NEAR(Time::unscaledTime, 0.5 + 1.0 / 60, 1e-6) << "the background frame did not count";
}
