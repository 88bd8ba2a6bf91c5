// Loading a second song while the first one plays: the player keeps playing the first until
// asked, then plays the second (never a resumed voice of the first) from the position given.
#include <gtest/gtest.h>

#include <vector>

#include "audio/superpowered_sdk.h"
#include "engine/audio/audio_source.h"
#include "platform/headless/headless_backend.h"

namespace pj {
namespace {

std::string Fixture(const char* name) { return std::string(PONDJUMP_SOURCE_DIR) + "/tests/gameplay/fixtures/" + name; }

// Clips of the device's voices that are playing (not paused).
std::vector<const AudioClip*> Sounding(HeadlessBackend& hb) {
    std::vector<const AudioClip*> out;
    for (uint32_t id = 1; id < 256; ++id)
        if (const auto* v = hb.audio().Find(id); v && !v->paused) out.push_back(v->clip.get());
    return out;
}

TEST(MusicPlayerLoad, ALoadThatDoesNotPlayLeavesTheCurrentSongPlaying) {
    HeadlessBackend hb;
    GameObject* o = GameObject::Create("SuperpoweredSDK");
    AudioSource* src = o->AddComponent<AudioSource>();
    SuperpoweredSDK* sdk = o->AddComponent<SuperpoweredSDK>();
    sdk->LoadMusic(Fixture("short.mp3"), true, true);
    ASSERT_TRUE(hb.StepUntil([&] { return sdk->IsReady(); }, 2));
    ASSERT_TRUE(src->IsPlaying());
    auto first = src->clip;
    hb.StepFor(1.0);

    sdk->LoadMusic(Fixture("long.mp3"), false, false);
    ASSERT_TRUE(hb.StepUntil([&] { return sdk->IsReady(); }, 2));
    EXPECT_TRUE(src->IsPlaying()) << "nothing asked the playing song to stop";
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
    EXPECT_EQ(Sounding(hb), std::vector<const AudioClip*>{src->clip.get()}) << "and only that song sounds";
    EXPECT_NEAR(sdk->GetPosition(), 2.5f, 0.1f);
    EXPECT_NEAR(sdk->musicLength, src->clip->length(), 1e-3f);
}

TEST(MusicPlayerLoad, ACachedSongReplacesAPausedOneOnPlay) {
    HeadlessBackend hb;
    GameObject* o = GameObject::Create("SuperpoweredSDK");
    AudioSource* src = o->AddComponent<AudioSource>();
    SuperpoweredSDK* sdk = o->AddComponent<SuperpoweredSDK>();
    for (const char* f : {"long.mp3", "short.mp3"}) {
        sdk->LoadMusic(Fixture(f), true, false);
        ASSERT_TRUE(hb.StepUntil([&] { return sdk->IsReady(); }, 2));
    }
    auto shortClip = src->clip;
    hb.StepFor(0.5);
    sdk->SmoothStop(0); // paused, as the home music is before a run
    hb.StepFrames(1);
    sdk->LoadMusic(Fixture("long.mp3"), false, false); // cached: ready at once
    ASSERT_TRUE(sdk->IsReady());
    sdk->SetVolume(1);
    sdk->SetPosition(4, false);
    sdk->SmoothPlay(0);
    hb.StepFrames(1);
    ASSERT_TRUE(sdk->IsPlaying());
    std::vector<const AudioClip*> sounding = Sounding(hb);
    ASSERT_EQ(sounding.size(), 1u);
    EXPECT_NE(sounding[0], shortClip.get()) << "the paused song is not resumed";
    EXPECT_EQ(sounding[0], src->clip.get());
    EXPECT_NEAR(sdk->GetPosition(), 4.0f, 0.1f);
}

} // namespace
} // namespace pj
