// The tuning document from the backend: a change that shapes the track waits for the next
// play scene (the fader applies it right before building one), never the run under way; a
// change that does not (a price) applies at once.
#include "tests/social/social_fixture.h"

#include "data/core_data.h"
#include "gameplay/game_controller.h"
#include "gameplay/spawner.h"
#include "scenes/cloud_boot.h"
#include "services/cloud/remote_config_client.h"
#include "shell/scene_fader.h"
#include "shell/util.h"
#include "tuning/remote_variables.h"

namespace pj::test {
namespace {

bool InRun() { return GameController::controller && Spawner::Intance; }

TEST(TuningFromTheBackend, ATrackValueChangedDuringARunTakesEffectAtTheNextRun) {
    TestBackend backend;
    TempDir data;
    Device d(data.path + "/device", backend.server->BaseUrl(), "ana", TestBackend::PasswordOf("ana"), 1);
    ASSERT_TRUE(d.WaitForHome());
    const float speed = RemoteVariables::BallSpeed();
    Util::GoToGamePlay(CoreData::instance->GetCurrentSong().path);
    ASSERT_TRUE(d.StepUntilServed(InRun));

    backend.WriteConfig(R"({"BallSpeed": "7.25", "PriceBall": "35"})");
    RemoteConfigClient* config = CloudBoot::instance->config();
    ASSERT_TRUE(d.StepUntilServed([&] { return config->GetString("BallSpeed", "") == "7.25"; }));
    d.Serve(0.2);
    EXPECT_EQ(RemoteVariables::BallSpeed(), speed) << "the run under way keeps its track";
    EXPECT_EQ(RemoteVariables::BallPrice(), 35) << "a price is no part of the track";

    SceneFader::instance->FadeTo("Home", "");
    ASSERT_TRUE(d.StepUntilServed([] { return HomeManager::instance && !InRun(); }));
    EXPECT_EQ(RemoteVariables::BallSpeed(), speed) << "home is no run either";
    // The value is in the store when the play scene is built, not after.
    float atBuild = 0;
    SceneFader::beforePlayScene = [f = SceneFader::beforePlayScene, &atBuild] {
        f();
        atBuild = RemoteVariables::BallSpeed();
    };
    Util::GoToGamePlay(CoreData::instance->GetCurrentSong().path);
    ASSERT_TRUE(d.StepUntilServed(InRun));
    EXPECT_EQ(atBuild, 7.25f);
    EXPECT_EQ(RemoteVariables::BallSpeed(), 7.25f);
}

} // namespace
} // namespace pj::test
