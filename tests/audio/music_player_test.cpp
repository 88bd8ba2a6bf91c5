// The music player: the tempo text, the clip cache, the playback rate as the run's clock,
// fades, a file that is not an MP3, and loading a second song while the first one plays (the
// first keeps playing until asked, then the second plays from the position given, never a
// resumed voice of the first).
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "audio/sound_manager.h"
#include "audio/superpowered_sdk.h"
#include "data/configuration.h"
#include "engine/audio/audio_source.h"
#include "engine/log.h"
#include "platform/headless/headless_backend.h"
#include "mobile/mobile_services.h"

namespace pj {
namespace {

// Tests the SuperpoweredSDK player, and briefly the sound effects, on a headless backend. Most
// tests load a fixture, step until the player is ready, then set position, speed and volume before
// SmoothPlay and compare the song position with the time stepped. Loading and playing are
// separate: a newly loaded song can be ready while the source still holds the old clip, and the
// switch comes with the next play. The last tests therefore look at the voices themselves as well
// as at the player.
std::string Fixture(const char* name) { return std::string(PONDJUMP_SOURCE_DIR) + "/tests/gameplay/fixtures/" + name; }

// A player on a game object of its own. The backend is a member, so it exists before the
// constructor body creates the object, and the AudioSource is added before the component that
// plays through it.
struct Player {
    HeadlessBackend hb;
    SuperpoweredSDK* sdk = nullptr;
    Player() {
        GameObject* o = GameObject::Create("SuperpoweredSDK");
        o->AddComponent<AudioSource>();
        sdk = o->AddComponent<SuperpoweredSDK>();
    }
    // Loads without starting playback and returns whether the song became ready within the 2 s
    // limit. False is the expected answer for a bad file, so callers have to check it.
    bool Load(const std::string& path) {
        sdk->LoadMusic(path, false, false);
        return hb.StepUntil([&] { return sdk->IsReady(); }, 2);
    }
};

TEST(MusicPlayer, ParseBPM) {
    struct Case {
        const char* text;
        float tempo, offset;
        bool logged;
    } cases[] = {{"120|100", 120, 0.0175f, false},
                 {"", 100, 0, false},
                 {"100|0", 100, 0.501f, false},
                 {"abc", 100, 0, true},
                 {"0|5", 100, 0, true},
                 {"120|x", 100, 0, true}};
    for (const Case& c : cases) {
        // A new capture for each case, so a line logged by one cannot count for the next.
        LogCapture cap;
        auto [tempo, offset] = SuperpoweredSDK::ParseBPM(c.text);
        EXPECT_FLOAT_EQ(tempo, c.tempo) << c.text;
        EXPECT_NEAR(offset, c.offset, 1e-4f) << c.text;
        EXPECT_EQ(cap.Contains("Pondjump SuperpoweredSDK.ParseBPM ex:"), c.logged) << c.text;
    }
    EXPECT_EQ(SuperpoweredSDK::GetBPM("any.mp3"), (std::pair<float, float>{100, 0}));
}

TEST(MusicPlayer, LoadsOnceThenFromTheCache) {
    Player p;
    ASSERT_TRUE(p.Load(Fixture("short.mp3")));
    EXPECT_NEAR(p.sdk->musicLength, 30.0f, 0.05f);
    // No step follows this second load, so only a clip that is already held can be ready at the
    // check below.
    p.sdk->LoadMusic(Fixture("short.mp3"), false, false);
    EXPECT_TRUE(p.sdk->IsReady()) << "a cached clip is ready at once";
    EXPECT_EQ(p.sdk->_dicAudioClipMusic.size(), 1u);
}

TEST(MusicPlayer, RateIsTheClockSpeed) {
    Player p;
    ASSERT_TRUE(p.Load(Fixture("short.mp3")));
    p.sdk->SetPosition(2, false);
    p.sdk->SetSpeed(1.2f);
    p.sdk->SetVolume(1);
    p.sdk->SmoothPlay(0);
    // Ten seconds at rate 1.2 move the song by 12 s, from 2 to 14. That is well inside the 30 s
    // clip, so its end plays no part.
    p.hb.StepFor(10);
    EXPECT_NEAR(p.sdk->GetPosition(), 2 + 12, 0.05f);
}

// SmoothStop leaves the volume at 0 and SmoothPlay does not restore it, so a caller who wants to
// hear the song again has to call SetVolume first. The song still moves on while silent, from the
// position where it was paused.
TEST(MusicPlayer, FadeOutPausesAndLeavesVolumeZero) {
    Player p;
    ASSERT_TRUE(p.Load(Fixture("short.mp3")));
    p.sdk->SetVolume(1);
    p.sdk->SmoothPlay(0.5f);
    p.hb.StepFor(0.6);
    EXPECT_FLOAT_EQ(p.sdk->GetVolume(), 1);
    p.sdk->SmoothStop(0.3f);
    p.hb.StepFor(0.4);
    EXPECT_FALSE(p.sdk->IsPlaying());
    EXPECT_EQ(p.sdk->GetVolume(), 0);
    float at = p.sdk->GetPosition();
    p.sdk->SmoothPlay(1); // no volume set first: plays silently
    p.hb.StepFor(1.2);
    EXPECT_TRUE(p.sdk->IsPlaying());
    EXPECT_EQ(p.sdk->GetVolume(), 0);
    EXPECT_GT(p.sdk->GetPosition(), at + 1);
}

TEST(MusicPlayer, AFileThatIsNotAnMp3StaysUnready) {
    Player p;
    std::string path = (std::filesystem::temp_directory_path() / "pj-not-an.mp3").string();
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fputs("RIFF\x10\0\0\0WAVEfmt ", f);
    std::fclose(f);
    LogCapture cap;
    EXPECT_FALSE(p.Load(path));
    // After a failed load the length is a stand-by value between 10 and 15 s, so code that reads
    // musicLength gets a usable number even without a song.
    EXPECT_GE(p.sdk->musicLength, 10.0f);
    EXPECT_LE(p.sdk->musicLength, 15.0f);
    EXPECT_TRUE(cap.Contains("Pondjump SuperpoweredSDK.LoadMusic ex:"));
    EXPECT_FALSE(p.Load("/no/such/song.mp3"));
    std::filesystem::remove(path);
}

TEST(SoundEffects, PlayOnlyWhenSoundIsOn) {
    HeadlessBackend hb;
    // The list of played sounds sits in a shared instance, so it is reset for the count of three
    // below to hold. PlayCollect is recorded as "coins" too, and PlayDie adds nothing because
    // sound is off by then.
    MobileServices::instance().ResetForTests();
    auto* conf = GameObject::Create("Configuration")->AddComponent<Configuration>();
    auto* sm = GameObject::Create("SoundManager")->AddComponent<SoundManager>();
    sm->PlayCoins();
    sm->PlayCollect();
    sm->PlayImpactExtend();
    conf->SetSoundOff();
    sm->PlayDie();
    const auto& played = MobileServices::instance().PlayedSounds();
    ASSERT_EQ(played.size(), 3u);
    EXPECT_EQ(played[0], "coins");
    EXPECT_EQ(played[1], "coins");
    EXPECT_EQ(played[2], "impactExtend");
    conf->SetSoundOn();
}

// Clips of the device's voices that are playing (not paused).
std::vector<const AudioClip*> Sounding(HeadlessBackend& hb) {
    std::vector<const AudioClip*> out;
    // Looks at ids 1 to 255 and skips those without a voice. Each sounding voice adds an entry, so
    // one clip on two voices appears twice and fails a check for a single one.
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
    // Ready now speaks of the long song, while the source still plays the short one and
    // GetPosition still follows it.
    ASSERT_TRUE(hb.StepUntil([&] { return sdk->IsReady(); }, 2));
    EXPECT_TRUE(src->IsPlaying()) << "nothing asked the playing song to stop";
    EXPECT_EQ(src->clip, first);
    EXPECT_GT(sdk->GetPosition(), 0.9f);

    sdk->SmoothStop(0);
    hb.StepFrames(1);
    EXPECT_FALSE(sdk->IsPlaying());
    // The position is set while the source still holds the old clip, and it has to carry over to
    // the new one when SmoothPlay switches.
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
    // Loading both files puts both in the cache and leaves the short one as the current song, so
    // the later load of long.mp3 is ready without a step.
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
