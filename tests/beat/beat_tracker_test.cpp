// The analysis on generated pulse trains: tempo and phase at known values across the range
// and at the octave boundaries, the octave choice, verdicts for sound without a beat, the
// memory bound on a two-hour stream and cancelling mid-stream.
#include "beat/beat_tracker.h"
#include "beat_test_audio.h"

#include <gtest/gtest.h>

#include <cmath>

namespace pj::beat {
namespace {

using testing::PhaseError;
using testing::PulseShape;
using testing::PulseSource;

struct TempoCase {
    const char* name;
    PulseShape shape;
    double expectBpm;
};

TEST(BeatTracker, FindsTempoAndFirstBeatOfPulseTrains) {
    auto shape = [](double bpm, double first, double offbeat = 0, int bar = 4, double beatGain = 0.8, double noise = 0) {
        PulseShape s;
        s.bpm = bpm;
        s.firstBeat = first;
        s.offbeatGain = offbeat;
        s.beatsPerBar = bar;
        s.beatGain = beatGain;
        s.noise = noise;
        return s;
    };
    const TempoCase cases[] = {
        {"60 plain", shape(60, 0.35), 60},
        {"70 with soft eighths stays 70", shape(70, 0.9, 0.2), 70},
        {"99.5 with soft eighths", shape(99.5, 0.12, 0.2), 99.5},
        {"100", shape(100, 0.0), 100},
        {"101 in noise", shape(101, 0.47, 0, 4, 0.8, 0.05), 101},
        {"139 with eighths", shape(139, 0.2, 0.3), 139},
        {"141", shape(141, 0.61), 141},
        {"150 in threes", shape(150, 0.3, 0, 3, 0.5), 150},
        {"189 strong-weak pairs", shape(189, 0.05, 0, 2, 0.7), 189},
        {"190 with eighths", shape(190, 0.4, 0.3), 190},
        {"200", shape(200, 0.11), 200},
    };
    for (const TempoCase& c : cases) {
        PulseSource src(c.shape);
        const BeatResult r = AnalyseBeat(src);
        ASSERT_EQ(r.status, BeatStatus::Ok) << c.name << ": " << r.reason;
        EXPECT_NEAR(r.bpm, c.expectBpm, c.expectBpm * 0.002) << c.name;
        const double beat = 60.0 / c.expectBpm;
        EXPECT_NEAR(PhaseError(r.firstBeat, c.shape.firstBeat, beat), 0.0, 0.008) << c.name << " found " << r.firstBeat;
        EXPECT_GE(r.firstBeat, 0.0) << c.name;
        EXPECT_LT(r.firstBeat, 60.0 / r.bpm) << c.name;
    }
}

TEST(BeatTracker, SoundWithoutABeatIsNotOk) {
    PulseShape silent;
    silent.seconds = 20;
    silent.beatGain = silent.downbeatGain = 0;
    PulseShape noise = silent;
    noise.noise = 0.3;
    PulseShape shortClip;
    shortClip.seconds = 3;
    struct Case {
        const char* name;
        PulseShape shape;
        BeatStatus status;
        const char* reason;
    } cases[] = {
        {"silence", silent, BeatStatus::Failed, "silent"},
        {"white noise", noise, BeatStatus::Unsure, "no clear beat"},
        {"three seconds", shortClip, BeatStatus::Failed, "too short"},
    };
    for (const Case& c : cases) {
        PulseSource src(c.shape);
        const BeatResult r = AnalyseBeat(src);
        EXPECT_EQ(r.status, c.status) << c.name << ": " << r.reason << " bpm " << r.bpm << " conf " << r.confidence;
        EXPECT_NE(r.reason.find(c.reason), std::string::npos) << c.name << ": " << r.reason;
    }
}

TEST(BeatTracker, TwoHourStreamIsReadOnlyUpToTheCapWithTheSameMemoryAsTenMinutes) {
    BeatOptions opt;
    opt.maxSeconds = 120;
    auto run = [&](double seconds, int64_t* framesRead) {
        PulseShape s;
        s.bpm = 128;
        s.firstBeat = 0.2;
        s.seconds = seconds;
        PulseSource src(s);
        BeatResult r = AnalyseBeat(src, opt);
        *framesRead = src.FramesRead();
        return r;
    };
    int64_t readLong = 0, readShort = 0;
    const BeatResult twoHours = run(2 * 3600, &readLong);
    const BeatResult tenMinutes = run(600, &readShort);
    ASSERT_EQ(twoHours.status, BeatStatus::Ok) << twoHours.reason;
    EXPECT_NEAR(twoHours.bpm, 128, 0.1);
    EXPECT_DOUBLE_EQ(twoHours.analysedSeconds, opt.maxSeconds);
    EXPECT_NE(twoHours.reason.find("first 120 s"), std::string::npos) << twoHours.reason;
    EXPECT_EQ(readLong, static_cast<int64_t>(opt.maxSeconds * 11025));
    EXPECT_EQ(readLong, readShort);
    EXPECT_EQ(twoHours.peakHeldFloats, tenMinutes.peakHeldFloats);
    // The working set stays well under the PCM of the window it reads (1.3 M samples here).
    EXPECT_LT(twoHours.peakHeldFloats, static_cast<size_t>(opt.maxSeconds * 11025 / 3));
}

TEST(BeatTracker, CancelStopsWithinABlockAndProgressOnlyGrows) {
    PulseShape s;
    s.seconds = 60;
    BeatControl control;
    PulseSource src(s);
    float last = 0;
    bool monotonic = true;
    src.onRead = [&](int64_t read) {
        const float p = control.progress.load();
        monotonic = monotonic && p >= last;
        last = p;
        if (read >= 11025 * 5) control.cancel = true;
    };
    const BeatResult r = AnalyseBeat(src, {}, &control);
    EXPECT_EQ(r.status, BeatStatus::Cancelled);
    EXPECT_LT(src.FramesRead(), 11025 * 5 + 8192);
    EXPECT_TRUE(monotonic);
    EXPECT_GT(last, 0.05f);
    EXPECT_LT(last, 0.2f);

    BeatControl whole;
    PulseSource again(s);
    EXPECT_EQ(AnalyseBeat(again, {}, &whole).status, BeatStatus::Ok);
    EXPECT_FLOAT_EQ(whole.progress.load(), 1.0f);
}

} // namespace
} // namespace pj::beat
