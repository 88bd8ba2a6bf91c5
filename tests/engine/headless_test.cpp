// The headless platform and the static views over it: folders, device strings, opened
// addresses, pointer edges, the virtual clock, and the typed resource registry.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/audio/audio_source.h"
#include "engine/component.h"
#include "engine/game_object.h"
#include "engine/platform/input.h"
#include "engine/platform/platform_services.h"
#include "engine/render/material.h"
#include "engine/resources.h"
#include "engine/time.h"
#include "platform/headless/headless_backend.h"

using namespace pj;

TEST(Headless, ServicesFoldersAndOpenedAddresses) {
    std::string dir;
    {
        HeadlessBackend hb;
        dir = Application::persistentDataPath();
        EXPECT_TRUE(std::filesystem::is_directory(dir)) << "a fresh writable data folder";
        EXPECT_EQ(Application::country(), "US");
        EXPECT_FALSE(Application::deviceModel().empty());
        Application::OpenURL("market://details?id=x");
        ASSERT_EQ(hb.services().openedUrls.size(), 1u);
        EXPECT_EQ(hb.services().openedUrls[0], "market://details?id=x");
        EXPECT_FALSE(Application::IsQuitRequested());
        Application::Quit();
        EXPECT_TRUE(Application::IsQuitRequested());
    }
    EXPECT_FALSE(std::filesystem::exists(dir)) << "the temp folder goes with the backend";
    HeadlessOptions opt;
    opt.dataPath = std::filesystem::temp_directory_path().string();
    HeadlessBackend kept(opt);
    EXPECT_EQ(Application::persistentDataPath(), opt.dataPath);
}

TEST(Headless, PointerEdgesLastOneFrameAndClocksAdvanceByFrameTime) {
    HeadlessOptions opt;
    opt.frameTime = 0.02;
    HeadlessBackend hb(opt);
    hb.PressAt(100, 200);
    hb.Step();
    EXPECT_TRUE(Input::GetPointerDown());
    EXPECT_TRUE(Input::GetPointer());
    EXPECT_EQ(Input::PointerPosition(), (Vector2{100, 200}));
    hb.DragTo(150, 200);
    hb.Step();
    EXPECT_FALSE(Input::GetPointerDown());
    EXPECT_TRUE(Input::GetPointer());
    EXPECT_EQ(Input::PointerPosition().x, 150);
    hb.Release();
    hb.Step();
    EXPECT_TRUE(Input::GetPointerUp());
    EXPECT_FALSE(Input::GetPointer());
    hb.Step();
    EXPECT_FALSE(Input::GetPointerUp());
    EXPECT_EQ(Time::frameCount, 4);
    EXPECT_NEAR(Time::unscaledTimeAsDouble, 0.08, 1e-12);
    EXPECT_NEAR(Time::realtimeSinceStartup, 0.08f, 1e-6);
    EXPECT_EQ(Screen::width, 720);
    // A hitch longer than maximumDeltaTime is clamped, so motion never jumps a third of a second.
    hb.Step(2.0);
    EXPECT_FLOAT_EQ(Time::unscaledDeltaTime, Time::maximumDeltaTime);
}

TEST(Resources, TypedLookupByPath) {
    auto mat = Material::Make("Ball3", Color::red());
    Resources::Register<Material>("BallMaterials/3", mat);
    EXPECT_EQ(Resources::Load<Material>("BallMaterials/3"), mat);
    EXPECT_EQ(Resources::Load<Material>("BallMaterials/4"), nullptr);
    EXPECT_EQ(Resources::Load<Color>("BallMaterials/3"), nullptr) << "the type is part of the key";
    Resources::ClearRegistry();
    EXPECT_EQ(Resources::Load<Material>("BallMaterials/3"), nullptr);
}

TEST(Headless, BackKeyAndApplicationPauseReachGameCode) {
    HeadlessBackend hb;
    struct Session : Component {
        std::vector<std::string> log;
        void Update() override {
            if (Input::GetBackDown()) log.push_back("back");
        }
        void OnApplicationPause(bool paused) override { log.push_back(paused ? "pause" : "resume"); }
        void OnApplicationQuit() override { log.push_back("quit"); }
    };
    auto* s = GameObject::Create("Session")->AddComponent<Session>();
    GameObject* off = GameObject::Create("Off");
    auto* sleeping = off->AddComponent<Session>();
    off->SetActive(false);
    hb.PressBack();
    hb.StepFrames(2);
    hb.SendToBackground();
    hb.SendToBackground(); // repeated reports are dropped
    hb.ReturnToForeground();
    hb.engine().NotifyApplicationQuit();
    hb.engine().NotifyApplicationQuit();
    EXPECT_EQ(s->log, (std::vector<std::string>{"back", "pause", "resume", "quit"}));
    EXPECT_TRUE(sleeping->log.empty()) << "inactive objects are not told";
}

// The back key's action belongs to its release: holding it over frames shows one press, the
// held state, and then one release in the frame the key comes up; a tap shows both at once.
TEST(Headless, BackKeyEdgesFollowTheKey) {
    HeadlessBackend hb;
    struct Watch : Component {
        std::vector<std::string> frames;
        void Update() override {
            std::string f;
            if (Input::GetBackDown()) f += "down ";
            if (Input::GetBack()) f += "held ";
            if (Input::GetBackUp()) f += "up";
            frames.push_back(f);
        }
    };
    auto* w = GameObject::Create("Watch")->AddComponent<Watch>();
    hb.input().HoldBack();
    hb.StepFrames(2);
    hb.input().ReleaseBack();
    hb.input().ReleaseBack(); // a second release of a key that is up is nothing
    hb.StepFrames(2);
    hb.input().PressBack();
    hb.Step();
    EXPECT_EQ(w->frames, (std::vector<std::string>{"down held ", "held ", "up", "", "down held up"}));
}

// In the background the game is held as a phone holds it: no frames, no time, the music stands
// where it was; the first frame back is one ordinary frame, however long the platform was away.
TEST(Headless, BackgroundHoldsFramesTimeAndMusic) {
    HeadlessBackend hb;
    struct Counter : Component {
        int updates = 0;
        void Update() override { ++updates; }
    };
    auto* counter = GameObject::Create("Counter")->AddComponent<Counter>();
    auto* music = GameObject::Create("Music")->AddComponent<AudioSource>();
    music->clip = AudioClip::FromPcm("ten seconds", std::vector<float>(441000, 0.0f), 1, 44100);
    music->Play();
    hb.StepFor(1.0);
    const int updates = counter->updates;
    const int frames = Time::frameCount;
    const double unscaled = Time::unscaledTimeAsDouble;
    const double position = music->timeAsDouble();

    hb.SendToBackground();
    hb.StepFor(2.0);
    EXPECT_EQ(counter->updates, updates) << "no frames in the background";
    EXPECT_EQ(Time::frameCount, frames);
    EXPECT_EQ(Time::unscaledTimeAsDouble, unscaled) << "time does not advance";
    EXPECT_DOUBLE_EQ(music->timeAsDouble(), position) << "the music holds its place";
    EXPECT_FALSE(music->IsPaused()) << "the game's own pause state is left alone";

    hb.ReturnToForeground();
    hb.Step(30.0); // a platform measuring the whole time away
    EXPECT_EQ(counter->updates, updates + 1);
    EXPECT_FLOAT_EQ(Time::unscaledDeltaTime, 1.0f / Time::targetFrameRate);
    EXPECT_NEAR(music->timeAsDouble(), position + 1.0 / Time::targetFrameRate, 1e-6);
    hb.Step(0.1);
    EXPECT_FLOAT_EQ(Time::unscaledDeltaTime, 0.1f) << "only the first frame back is limited";
}
