// The mixer without a device: resampling keeps pitch and speed, positions and seeks are exact,
// ends and loops behave, one-shots mix and retire.
#include "platform/desktop/audio_mixer.h"
#include "platform/desktop/peak_limiter.h"
#include "tests/support/new_counter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

namespace pj::desktop {
namespace {

constexpr double kPi = 3.14159265358979323846;

std::unique_ptr<MemoryPcmStream> Sine(double freq, double seconds, int rate, int channels = 2) {
    auto pcm = std::make_shared<std::vector<float>>();
    const auto n = static_cast<std::size_t>(seconds * rate);
    for (std::size_t i = 0; i < n; ++i) {
        const float s = static_cast<float>(0.5 * std::sin(2 * kPi * freq * static_cast<double>(i) / rate));
        for (int c = 0; c < channels; ++c) {
            pcm->push_back(s);
        }
    }
    return std::make_unique<MemoryPcmStream>(pcm, rate, channels);
}

// Frequency from zero crossings of the left channel.
double MeasureFrequency(const std::vector<float>& stereo, int rate) {
    int crossings = 0;
    std::size_t first = 0, last = 0;
    for (std::size_t i = 1; i < stereo.size() / 2; ++i) {
        if (stereo[2 * (i - 1)] < 0 && stereo[2 * i] >= 0) {
            if (crossings == 0) first = i;
            last = i;
            ++crossings;
        }
    }
    return crossings > 1 ? (crossings - 1) * static_cast<double>(rate) / static_cast<double>(last - first) : 0;
}

struct MixerFixture : ::testing::Test {
    double now = 0;
    AudioMixer mixer{48000, [this] { return now; }};
    std::vector<float> Render(int frames) {
        std::vector<float> out(static_cast<std::size_t>(frames) * 2);
        for (int done = 0; done < frames; done += 512) {
            const int n = std::min(512, frames - done);
            mixer.Render(out.data() + static_cast<std::size_t>(done) * 2, n);
            now += n / 48000.0;
        }
        return out;
    }
};

struct RateCase {
    int sourceRate;
    double rate;
    int channels;
};

class MixerRate : public MixerFixture, public ::testing::WithParamInterface<RateCase> {};

TEST_P(MixerRate, PitchAndPositionFollowTheRate) {
    const RateCase c = GetParam();
    const int v = mixer.AcquireVoice();
    mixer.SetStream(v, Sine(440, 3.0, c.sourceRate, c.channels));
    mixer.SetRate(v, c.rate);
    mixer.Play(v);
    const auto out = Render(48000); // one second of device time
    EXPECT_NEAR(MeasureFrequency(out, 48000), 440 * c.rate, 1.0);
    EXPECT_NEAR(mixer.TruePosition(v), c.rate, 1e-6);
    // Both channels carry the signal, mono sources included.
    EXPECT_NEAR(out[2 * 1000], out[2 * 1000 + 1], 1e-6);
}

INSTANTIATE_TEST_SUITE_P(Rates, MixerRate,
                         ::testing::Values(RateCase{44100, 1.0, 2}, RateCase{44100, 1.2, 2}, RateCase{48000, 1.0, 1},
                                           RateCase{22050, 0.8, 1}, RateCase{48000, 1.5, 2}));

TEST_F(MixerFixture, SeekIsExactAndTheClockJumpsThere) {
    const int v = mixer.AcquireVoice();
    mixer.SetStream(v, Sine(440, 10.0, 44100));
    mixer.Play(v);
    Render(4800);
    mixer.SetPosition(v, 7.25);
    EXPECT_DOUBLE_EQ(mixer.Position(v), 7.25); // before any block: the new place, not the old
    EXPECT_DOUBLE_EQ(mixer.TruePosition(v), 7.25);
    Render(48000);
    EXPECT_NEAR(mixer.TruePosition(v), 8.25, 1e-6);
    // Seeking past the end clamps to the length.
    mixer.SetPosition(v, 99);
    EXPECT_DOUBLE_EQ(mixer.TruePosition(v), 10.0);
}

TEST_F(MixerFixture, AStreamEndsByItselfAtItsLengthUnlessLooping) {
    const int once = mixer.AcquireVoice();
    const int looped = mixer.AcquireVoice();
    mixer.SetStream(once, Sine(440, 0.5, 44100));
    mixer.SetStream(looped, Sine(440, 0.5, 44100));
    mixer.SetLoop(looped, true);
    mixer.Play(once);
    mixer.Play(looped);
    Render(48000);
    EXPECT_FALSE(mixer.IsPlaying(once));
    EXPECT_TRUE(mixer.HasEnded(once));
    EXPECT_NEAR(mixer.Position(once), 0.5, 1e-4);
    EXPECT_TRUE(mixer.IsPlaying(looped));
    // Two whole laps of 0.5 s: back where it started (modulo the lap).
    EXPECT_NEAR(std::fmod(mixer.TruePosition(looped) + 0.25, 0.5), 0.25, 1e-3);
    // Playing an ended voice again starts it over.
    mixer.Play(once);
    Render(4800);
    EXPECT_NEAR(mixer.TruePosition(once), 0.1, 1e-3);
}

TEST_F(MixerFixture, PauseHoldsThePositionAndTheClockNeverStepsBack) {
    const int v = mixer.AcquireVoice();
    mixer.SetStream(v, Sine(440, 5.0, 44100));
    mixer.Play(v);
    Render(24000);
    now -= 0.005; // read halfway through the last block (the fixture's clock is a block ahead)
    const double ahead = mixer.Position(v);
    EXPECT_NEAR(ahead, 0.5 - 0.005, 1e-3);
    mixer.Pause(v);
    const double paused = mixer.Position(v);
    EXPECT_GE(paused, ahead);
    now += 0.005;
    Render(48000);
    EXPECT_DOUBLE_EQ(mixer.Position(v), paused);
    EXPECT_FALSE(mixer.IsPlaying(v));
    mixer.Play(v);
    double last = mixer.Position(v);
    for (int i = 0; i < 50; ++i) {
        Render(480);
        const double p = mixer.Position(v);
        EXPECT_GE(p, last);
        last = p;
    }
}

TEST_F(MixerFixture, OneShotsMixOverMusicAndRetire) {
    auto shot = std::make_shared<const std::vector<float>>(4800, 0.25f); // 0.1 s of DC, mono
    mixer.PlayOneShot(shot, 48000, 1, 1.0f);
    mixer.PlayOneShot(shot, 48000, 1, 0.5f);
    auto out = Render(480);
    EXPECT_NEAR(out[100], 0.375f * AudioMixer::kHeadroom, 1e-5); // under the knee: linear

    Render(9600);
    out = Render(480);
    EXPECT_NEAR(out[100], 0.0f, 1e-6);
    // Bad input is ignored rather than played.
    mixer.PlayOneShot(nullptr, 48000, 1, 1);
    mixer.PlayOneShot(shot, 0, 1, 1);
    mixer.PlayOneShot(shot, 48000, 3, 1);
    out = Render(480);
    EXPECT_NEAR(out[100], 0.0f, 1e-6);
}

TEST_F(MixerFixture, LoudSumsStayUnderTheCeilingAndQuietOnesScaleLinearly) {
    const float ceiling = mixer.Limiter().GetSettings().ceiling;
    const int a = mixer.AcquireVoice();
    auto dc = std::make_shared<std::vector<float>>(96000 * 2, 0.9f);
    mixer.SetStream(a, std::make_unique<MemoryPcmStream>(dc, 48000, 2));
    mixer.Play(a);
    mixer.PlayOneShot(std::make_shared<const std::vector<float>>(4800, 0.9f), 48000, 1, 1);
    auto out = Render(480);
    for (float s : out) {
        ASSERT_LE(std::abs(s), ceiling);
    }
    EXPECT_GT(out[10], mixer.Limiter().GetSettings().knee); // limited, not muted
    // Once the limiter has let go, the volume scales the level exactly.
    mixer.SetVolume(a, 0.5f);
    Render(48000 / 2);
    out = Render(480);
    EXPECT_NEAR(out[10], 0.45f * AudioMixer::kHeadroom, 1e-5);
}

// The audio callback's work allocates nothing, with the limiter working and a stream refilling.
TEST_F(MixerFixture, RenderAllocatesNothing) {
    if (!pj::test::NewsAreCounted()) GTEST_SKIP() << "allocation counting is off under the sanitizers";
    const int a = mixer.AcquireVoice();
    mixer.SetStream(a, Sine(220, 5.0, 44100));
    mixer.SetLoop(a, true);
    mixer.Play(a);
    const int b = mixer.AcquireVoice();
    mixer.SetStream(b, Sine(330, 5.0, 48000));
    mixer.Play(b);
    mixer.PlayOneShot(std::make_shared<const std::vector<float>>(48000, 0.9f), 48000, 1, 1);
    std::vector<float> out(512 * 2);
    const long before = pj::test::NewsSoFar();
    for (int k = 0; k < 600; ++k) { // 6.4 s: a loop wrap, buffer refills, the one-shot retiring
        mixer.Render(out.data(), 512);
        now += 512 / 48000.0;
    }
    EXPECT_EQ(pj::test::NewsSoFar() - before, 0);
}

TEST_F(MixerFixture, InvalidVoicesAndRatesAreHarmless) {
    EXPECT_FALSE(mixer.IsPlaying(-1));
    EXPECT_EQ(mixer.Position(99), 0.0);
    mixer.Play(5); // never acquired
    const int v = mixer.AcquireVoice();
    mixer.SetStream(v, Sine(440, 1.0, 44100));
    mixer.SetRate(v, 0);
    mixer.SetRate(v, std::nan(""));
    mixer.SetPosition(v, std::nan(""));
    mixer.Play(v);
    Render(4800);
    EXPECT_NEAR(mixer.TruePosition(v), 0.1, 1e-6); // still rate 1 from position 0
}

// The master limiter on its own: the static curve, no over on any signal, a gain that holds
// steady through a loud tone (a limiter, not a clipper), recovery after the burst, bad samples.
struct CurveCase {
    float in;
    float outMin, outMax;
};

TEST(PeakLimiter, CurveIsLinearToTheKneeThenBendsUnderTheCeiling) {
    const PeakLimiter lim(48000);
    const float knee = lim.GetSettings().knee, ceiling = lim.GetSettings().ceiling;
    const CurveCase cases[] = {
        {0.0f, 0.0f, 0.0f},
        {0.3f, 0.3f, 0.3f},
        {knee, knee, knee},
        {knee + 0.01f, knee + 0.0098f, knee + 0.01f}, // slope 1 at the knee: no corner
        {0.8f, knee, 0.8f},
        {1.0f, knee, ceiling},
        {4.0f, ceiling - 0.01f, ceiling},
        {1e5f, ceiling - 1e-4f, ceiling},
    };
    float last = -1;
    for (const CurveCase& c : cases) {
        const float out = lim.Curve(c.in);
        EXPECT_GE(out, c.outMin) << c.in;
        EXPECT_LE(out, c.outMax) << c.in;
        EXPECT_GE(out, last) << "the curve never folds back, at " << c.in;
        last = out;
    }
}

std::vector<float> Tone(double freq, double amplitude, int frames, int rate = 48000) {
    std::vector<float> v(static_cast<std::size_t>(frames) * 2);
    for (int i = 0; i < frames; ++i) {
        const auto s = static_cast<float>(amplitude * std::sin(2 * kPi * freq * i / rate));
        v[2 * static_cast<std::size_t>(i)] = s;
        v[2 * static_cast<std::size_t>(i) + 1] = -s;
    }
    return v;
}

TEST(PeakLimiter, LoudToneNeverPassesTheCeilingWithASteadyGainAndRecovers) {
    PeakLimiter lim(48000);
    const float ceiling = lim.GetSettings().ceiling;
    auto loud = Tone(110, 2.0, 48000); // +6 dBFS at a low pitch, the worst case for a clipper
    lim.Process(loud.data(), 24000);
    float lo = 1, hi = 0;
    for (int i = 24000; i < 48000; ++i) { // the second half of the burst, settled
        lim.Process(loud.data() + 2 * static_cast<std::size_t>(i), 1);
        lo = std::min(lo, lim.LastGain());
        hi = std::max(hi, lim.LastGain());
    }
    for (float s : loud) {
        ASSERT_LE(std::abs(s), ceiling);
    }
    EXPECT_LT(hi, 0.5f);
    EXPECT_LT(hi - lo, 0.01f) << "the gain follows the envelope, not the waveform";
    // After the burst: still holding 10 ms later, let go 0.5 s later.
    auto quiet = Tone(110, 0.1, 24000);
    lim.Process(quiet.data(), 480);
    EXPECT_LT(lim.LastGain(), 0.9f);
    lim.Process(quiet.data() + 960, 24000 - 480);
    EXPECT_GT(lim.LastGain(), 0.999f);
}

TEST(PeakLimiter, NonFiniteSamplesAreSilencedAndLeaveTheEnvelopeAlone) {
    PeakLimiter lim(48000);
    std::vector<float> bad = {std::nanf(""), 0.2f, INFINITY, -INFINITY, 0.3f, 0.3f};
    lim.Process(bad.data(), 3);
    EXPECT_EQ(bad[0], 0.0f);
    EXPECT_EQ(bad[1], 0.0f);
    EXPECT_EQ(bad[2], 0.0f);
    EXPECT_EQ(bad[3], 0.0f);
    EXPECT_FLOAT_EQ(bad[4], 0.3f);
    EXPECT_FLOAT_EQ(lim.LastGain(), 1.0f);
}

} // namespace
} // namespace pj::desktop
