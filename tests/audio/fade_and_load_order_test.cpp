// The music player at its edges: a fade moves by one fixed step per frame, sized once from the
// first frame, and a new fade ends the one in progress; a song requested later wins over an
// earlier request that finishes loading after it, so the earlier one never makes the player
// ready, sets the length or starts playing.
#include <gtest/gtest.h>

#include <algorithm>

#include "audio/superpowered_sdk.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/log.h"
#include "platform/headless/headless_backend.h"

namespace pj {
namespace {

std::string Fixture(const char* name) { return std::string(PONDJUMP_SOURCE_DIR) + "/tests/gameplay/fixtures/" + name; }

struct Player {
    HeadlessBackend hb;
    AudioSource* src = nullptr;
    SuperpoweredSDK* sdk = nullptr;
    Player() {
        GameObject* o = GameObject::Create("SuperpoweredSDK");
        src = o->AddComponent<AudioSource>();
        sdk = o->AddComponent<SuperpoweredSDK>();
    }
    void Ready(const char* file) {
        sdk->LoadMusic(Fixture(file), false, false);
        ASSERT_TRUE(hb.StepUntil([&] { return sdk->IsReady(); }, 2));
    }
};

TEST(MusicPlayerFade, FadeInStepIsSizedOnceFromTheFirstFrame) {
    Player p;
    p.Ready("short.mp3");
    p.hb.StepFrames(3); // frames of 1/60 s: the step of a 0.5 s fade is 1/30
    p.sdk->SetVolume(0.8f);
    p.sdk->SmoothPlay(0.5f);
    EXPECT_EQ(p.sdk->GetVolume(), 0.0f) << "a fade-in starts from silence";
    EXPECT_TRUE(p.sdk->IsPlaying());
    // Longer frames later do not resize the step: still 1/30 of the way per frame.
    for (int k = 1; k <= 29; ++k) {
        p.hb.Step(1.0 / 20.0);
        ASSERT_NEAR(p.sdk->GetVolume(), 0.8f * k / 30.0f, 1e-5f) << "frame " << k;
    }
    p.hb.StepFrames(2);
    EXPECT_FLOAT_EQ(p.sdk->GetVolume(), 0.8f) << "ends exactly on the volume asked for";
    p.sdk->SetVolume(0.3f);
    p.hb.StepFrames(3);
    EXPECT_FLOAT_EQ(p.sdk->GetVolume(), 0.3f) << "a finished fade leaves the volume alone";
}

TEST(MusicPlayerFade, FadeOutLowersByOneStepPerFrameThenPauses) {
    // The step follows the frame the fade starts after: 18 frames of 1/60 s, or 9 of 1/30 s.
    for (double frame : {1.0 / 60.0, 1.0 / 30.0}) {
        SCOPED_TRACE(::testing::Message() << "frames of " << frame << " s");
        Player p;
        p.Ready("short.mp3");
        p.sdk->SetVolume(0.6f);
        p.sdk->SmoothPlay(0);
        p.hb.Step(frame);
        p.hb.Step(frame);
        p.sdk->SmoothStop(0.3f);
        const int frames = int(0.3 / frame + 0.5);
        for (int k = 1; k < frames; ++k) {
            p.hb.Step(frame);
            ASSERT_NEAR(p.sdk->GetVolume(), 0.6f * (1 - float(k) / float(frames)), 1e-5f) << "frame " << k;
            ASSERT_TRUE(p.sdk->IsPlaying()) << "pauses only at the end, frame " << k;
        }
        p.hb.Step(frame);
        p.hb.Step(frame);
        EXPECT_FALSE(p.sdk->IsPlaying());
        EXPECT_EQ(p.sdk->GetVolume(), 0.0f);
    }
}

TEST(MusicPlayerFade, ANewFadeEndsTheOneInProgress) {
    struct Case {
        const char* name;
        bool firstIsFadeIn;
        float first, second;
        bool playing;
        float volume;
    } cases[] = {
        // Stop half way through a fade-in: the fade-in must not raise the volume again.
        {"stop during fade-in", true, 1.0f, 0.25f, false, 0.0f},
        // Play again during a fade-out: the fade-out must not pause the music at its end.
        {"play during fade-out", false, 1.0f, 0.2f, true, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Player p;
        p.Ready("short.mp3");
        p.sdk->SetVolume(1);
        if (c.firstIsFadeIn) {
            p.sdk->SmoothPlay(c.first);
        } else {
            p.sdk->SmoothPlay(0);
            p.hb.StepFrames(1);
            p.sdk->SmoothStop(c.first);
        }
        p.hb.StepFrames(20);
        if (c.firstIsFadeIn) {
            p.sdk->SmoothStop(c.second);
        } else {
            p.sdk->SetVolume(1);
            p.sdk->SmoothPlay(c.second);
        }
        p.hb.StepFor(1.5); // past the end of both fades
        EXPECT_EQ(p.sdk->IsPlaying(), c.playing);
        EXPECT_FLOAT_EQ(p.sdk->GetVolume(), c.volume);
    }
}

TEST(MusicPlayerLoadOrder, UntilASongIsReadyItsLengthReadsBetweenTenAndFifteenSeconds) {
    Player p;
    LogCapture quiet;
    float low = 100, high = 0;
    for (int i = 0; i < 60; ++i) {
        p.sdk->LoadMusic(Fixture("absent.mp3"), false, false);
        low = std::min(low, p.sdk->musicLength);
        high = std::max(high, p.sdk->musicLength);
    }
    EXPECT_GE(low, 10.0f);
    EXPECT_LE(high, 15.0f);
    EXPECT_GT(high - low, 3.0f) << "drawn anew for each request";
}

TEST(MusicPlayerLoadOrder, AnEarlierRequestFinishingLaterNeverTakesOver) {
    struct Case {
        const char* name;
        const char* earlier;
        const char* later; // "" = a file that does not exist
        bool laterCached; // loaded before, so the later request is ready at once
        bool laterReady;
    } cases[] = {
        {"both load", "long.mp3", "short.mp3", false, true},
        {"later one fails", "long.mp3", "", false, false},
        {"later one is cached", "long.mp3", "short.mp3", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Player p;
        std::string later = *c.later ? Fixture(c.later) : Fixture("absent.mp3");
        if (c.laterCached) {
            p.Ready(c.later);
            p.hb.StepFrames(1);
        }
        LogCapture quiet;
        // The earlier request would play its song as soon as it loads; the later one would not.
        p.sdk->LoadMusic(Fixture(c.earlier), true, true);
        p.sdk->LoadMusic(later, false, false);
        EXPECT_EQ(p.sdk->IsReady(), c.laterCached);
        p.hb.StepUntil([&] { return p.sdk->_dicAudioClipMusic.count(Fixture(c.earlier)) == 1; }, 3);
        p.hb.StepFrames(5); // both requests are done
        ASSERT_EQ(p.sdk->_dicAudioClipMusic.count(Fixture(c.earlier)), 1u) << "the earlier song is still cached";
        EXPECT_EQ(p.sdk->_path, later);
        EXPECT_EQ(p.sdk->IsReady(), c.laterReady);
        EXPECT_FALSE(p.src->IsPlaying()) << "only the later request's flags count";
        if (c.laterReady) {
            auto clip = p.sdk->_dicAudioClipMusic.at(later);
            EXPECT_FLOAT_EQ(p.sdk->musicLength, clip->length()) << "the length is the later song's";
            EXPECT_NE(p.sdk->musicLength, p.sdk->_dicAudioClipMusic.at(Fixture(c.earlier))->length());
        } else {
            EXPECT_GE(p.sdk->musicLength, 10.0f) << "a failed load keeps the stand-in length";
            EXPECT_LE(p.sdk->musicLength, 15.0f);
        }
    }
}

} // namespace
} // namespace pj
