// Loading a second song while the first one plays: the player keeps playing the first until
// asked, and plays the second from the position it is given.
#include <gtest/gtest.h>

#include "audio/superpowered_sdk.h"
#include "engine/audio/audio_source.h"
#include "platform/headless/headless_backend.h"

namespace pj {
namespace {

std::string Fixture(const char* name) { return std::string(PONDJUMP_SOURCE_DIR) + "/tests/gameplay/fixtures/" + name; }

TEST(MusicPlayerLoad, ALoadThatDoesNotPlayLeavesTheCurrentSongPlaying) {
    HeadlessBackend hb;
    GameObject* o = GameObject::Create("SuperpoweredSDK");
    AudioSource* src = o->AddComponent<AudioSource>();
    SuperpoweredSDK* sdk = o->AddComponent<SuperpoweredSDK>();
    sdk->LoadMusic(Fixture("short.mp3"), true, true);
    ASSERT_TRUE(hb.StepUntil([&] { return sdk->IsReady(); }, 2));
    ASSERT_TRUE(src->isPlaying());
    auto first = src->clip;
    hb.StepFor(1.0);

    sdk->LoadMusic(Fixture("long.mp3"), false, false);
    ASSERT_TRUE(hb.StepUntil([&] { return sdk->IsReady(); }, 2));
    EXPECT_TRUE(src->isPlaying()) << "nothing asked the playing song to stop";
    EXPECT_EQ(src->clip, first);
    EXPECT_GT(sdk->GetPosition(), 0.9f);

    sdk->SmoothStop(0);
    hb.StepFrames(1);
    EXPECT_FALSE(sdk->IsPlaying());
    sdk->SetPosition(2.5f, false);
    sdk->SetVolume(1);
    sdk->SmoothPlay(0);
    hb.StepFrames(1);
    EXPECT_TRUE(sdk->IsPlaying());
    EXPECT_NE(src->clip, first) << "the player plays the song last asked for";
    EXPECT_NEAR(sdk->GetPosition(), 2.5f, 0.1f);
    EXPECT_NEAR(sdk->musicLength, src->clip->length(), 1e-3f);
}

} // namespace
} // namespace pj
