// Bad input and missing hardware on the audio side: corrupt, truncated and disguised MP3s are
// refused with a reason; no sound device falls back to the dummy driver and then to a silent
// clock that still runs; every named effect is synthesised and plays.
#include "engine/audio/audio_clip.h"
#include "engine/log.h"
#include "engine/resources.h"
#include "platform/desktop/desktop_audio_device.h"
#include "platform/desktop/sound_bank.h"
#include "platform/desktop/sound_synth.h"
#include "test_audio.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <set>
#include <thread>

namespace pj::desktop {
namespace {

using namespace pj::desktop::testing;

// The static local runs the encoding once, on the first call, and later calls only copy the bytes.
// An empty result means the WAV could not be written or EncodeMp3 failed, and the caller skips its
// test on it.
std::vector<std::uint8_t> SmallMp3() {
    static std::vector<std::uint8_t> bytes = [] {
        const std::string dir = TempDir("small");
        if (!WriteWav16(dir + "/a.wav", ClickTrack(3.0, 44100, {0.5, 1.5, 2.5}), 44100) ||
            !EncodeMp3(dir + "/a.wav", dir + "/a.mp3")) {
            return std::vector<std::uint8_t>();
        }
        return ReadFile(dir + "/a.mp3");
    }();
    return bytes;
}

TEST(BadAudio, CorruptTruncatedAndDisguisedFilesAreRefusedWithAReason) {
    const auto good = SmallMp3();
    if (good.empty()) {
        GTEST_SKIP() << "lame is not installed";
    }
    std::string error;
    // The intact bytes have to decode first, or the refusals below would say nothing about the
    // damage.
    ASSERT_NE(AudioClip::FromMp3("good", good, &error), nullptr) << error;

    std::vector<std::uint8_t> truncated(good.begin(), good.begin() + static_cast<long>(good.size() / 2));
    std::vector<std::uint8_t> garbage = good;
    // Overwrites at most 4000 bytes from a third of the way in and leaves the start as it was, so
    // looking at the first frames alone would not reveal the damage. In a 30000-byte file, bytes
    // 10000 to 13999 change.
    for (std::size_t i = good.size() / 3; i < good.size() / 3 + 4000 && i < garbage.size(); ++i) {
        garbage[i] = static_cast<std::uint8_t>(i * 131u);
    }
    std::vector<std::uint8_t> wav = ReadFile(TempDir("small") + "/a.wav");
    std::vector<std::uint8_t> empty;
    const struct {
        const char* name;
        const std::vector<std::uint8_t>& bytes;
    } cases[] = {{"truncated", truncated}, {"garbage mid-file", garbage}, {"a WAV named .mp3", wav}, {"empty", empty}};
    for (const auto& c : cases) {
        // Cleared so that the reason left by the previous case cannot satisfy the check for this
        // one.
        error.clear();
        EXPECT_EQ(AudioClip::FromMp3(c.name, c.bytes, &error), nullptr) << c.name;
        EXPECT_FALSE(error.empty()) << c.name;
    }

    // The device gets no clip then: no voice, one clear line, nothing plays.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    DesktopAudioDevice device;
    LogCapture log;
    EXPECT_EQ(device.Play(nullptr, {}), 0u);
    EXPECT_TRUE(log.Contains("Audio: cannot play"));
    // Neither 0 nor 12345 is the id of a voice here, and both queries must answer with a plain
    // default.
    EXPECT_FALSE(device.IsPlaying(0));
    EXPECT_EQ(device.Position(12345), 0.0);
}

TEST(NoAudioDevice, AMissingDriverFallsBackToDummyWithALogLine) {
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    // Capturing starts before the output is built, because the fallback is logged during
    // construction.
    LogCapture log;
    SdlAudioOutput out;
    EXPECT_EQ(out.GetMode(), SdlAudioOutput::Mode::Dummy);
    EXPECT_TRUE(log.Contains("falling back to the dummy driver"));
    // The environment belongs to the whole process, so the bogus name would otherwise reach later
    // tests.
    unsetenv("SDL_AUDIODRIVER");
}

TEST(NoAudioDevice, TheSilentClockStillRunsInRealTime) {
    LogCapture log;
    SdlAudioOutput::Options o;
    o.forceSilent = true;
    DesktopAudioDevice device(o);
    EXPECT_EQ(device.Output().GetMode(), SdlAudioOutput::Mode::Silent);
    EXPECT_TRUE(log.Contains("the music clock runs silent"));
    // 192000 mono samples at 48 kHz last 4 s, so the tone cannot run out during the 0.4 s sleep.
    auto clip = AudioClip::FromPcm("tone", std::vector<float>(48000 * 4, 0.1f), 1, 48000);
    const VoiceId id = device.Play(clip, {});
    ASSERT_NE(id, 0u);
    const double start = SdlAudioOutput::Now();
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    // Measured instead of assumed, since sleep_for may overrun: after a 430 ms sleep the position
    // must lie between 0.38 and 0.48 s.
    const double elapsed = SdlAudioOutput::Now() - start;
    EXPECT_NEAR(device.Position(id), elapsed, 0.05);
    EXPECT_TRUE(device.IsPlaying(id));
    device.Stop(id);
    EXPECT_FALSE(device.Exists(id));
}

TEST(SoundEffects, EveryNameIsSynthesisedCleanAndDistinct) {
    std::set<std::size_t> lengths;
    for (std::string_view name : EffectNames()) {
        const auto pcm = SynthesizeEffect(name, 48000);
        // Fatal on purpose: front() and back() below must not be reached with an empty buffer.
        ASSERT_GT(pcm.size(), 1000u) << name;
        float peak = 0;
        for (float s : pcm) {
            // A NaN would slip past the peak limits, because std::max(peak, NaN) compares false
            // and keeps the old peak.
            ASSERT_TRUE(std::isfinite(s)) << name;
            peak = std::max(peak, std::abs(s));
        }
        EXPECT_LE(peak, 0.8001f) << name;
        EXPECT_GT(peak, 0.1f) << name;
        EXPECT_LT(std::abs(pcm.front()), 0.01f) << name << " starts with a click";
        EXPECT_LT(std::abs(pcm.back()), 0.05f) << name << " ends with a click";
        lengths.insert(pcm.size());
    }
    EXPECT_EQ(EffectNames().size(), 10u);
    // Equal lengths collapse in the set, so two coincidences among the ten still pass and three
    // fail.
    EXPECT_GE(lengths.size(), 8u); // not one sound under ten names
    EXPECT_TRUE(SynthesizeEffect("nope", 48000).empty());
    // A known name at an unusable rate gives the same empty result as an unknown name.
    EXPECT_TRUE(SynthesizeEffect("click", 100).empty());
}

TEST(SoundEffects, RegisteredEffectsPlayByName) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    DesktopAudioDevice device;
    // Registration has to come before the loads and plays below, and it uses the device's own
    // rate.
    EXPECT_EQ(RegisterSynthEffects(device.Output().Rate()), 10);
    for (const char* name : {"click", "win", "star", "die", "select", "coins", "impactExtend", "buy", "checkPoint", "diamond"}) {
        EXPECT_NE(Resources::Load<AudioClip>(std::string("Sfx/") + name), nullptr) << name;
        EXPECT_TRUE(PlayEffect(device, name)) << name;
    }
    // Opened after the loop, so the line found below comes from the unknown name.
    LogCapture log;
    EXPECT_FALSE(PlayEffect(device, "fanfare"));
    EXPECT_TRUE(log.Contains("no sound effect named fanfare"));
    // More effects than voices: the oldest give way, nothing fails.
    for (int i = 0; i < 3 * AudioMixer::kVoices; ++i) {
        EXPECT_TRUE(PlayEffect(device, "coins"));
    }
}

} // namespace
} // namespace pj::desktop
