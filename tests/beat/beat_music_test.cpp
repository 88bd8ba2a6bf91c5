// Tempo and first beat of pieces without percussion, where clicks are too easy: fast pieces
// whose half-tempo grid looks nearly right, soft beats hidden under a loud downbeat, strings
// that swell in (placed where they start, not where they peak), waltzes whose bar of three
// sits next to a multiple of four beats, and a slow piece full of eighths that stays slow.
#include "beat/beat_tracker.h"
#include "beat_test_audio.h"
#include "beat_test_music.h"

#include <gtest/gtest.h>

namespace pj::beat {
namespace {

using testing::BufferSource;
using testing::PhaseError;
using testing::PieceShape;
using testing::RenderPiece;

TEST(BeatMusic, DrumlessPiecesGetTheirBeatNotItsOctaveOrBar) {
    auto piece = [](double bpm, double first, int bar, auto&& tweak) {
        PieceShape s;
        s.bpm = bpm;
        s.firstBeat = first;
        s.beatsPerBar = bar;
        s.seconds = 24;
        tweak(s);
        return s;
    };
    struct Case {
        const char* name;
        PieceShape shape;
    } cases[] = {
        {"186, eighths on half the beats", piece(186, 0.21, 4, [](PieceShape& s) { s.eighthShare = 0.5; })},
        {"188, bowed bass under a loud pad", piece(188, 0.4, 4,
                                                   [](PieceShape& s) {
                                                       s.bassAttack = 0.12;
                                                       s.padGain = 2;
                                                       s.melodyGain = 0.15;
                                                   })},
        {"64, soft beats under a loud pad", piece(64, 1.1, 4,
                                                  [](PieceShape& s) {
                                                      s.bassAttack = 0.3;
                                                      s.padGain = 3;
                                                      s.melodyGain = 0.05;
                                                      s.eighthShare = 0.1;
                                                  })},
        {"90, swelling strings", piece(90, 0.7, 4,
                                       [](PieceShape& s) {
                                           s.bassAttack = 0.15;
                                           s.padAttack = 0.15;
                                           s.padGain = 1;
                                           s.melodyGain = 0;
                                       })},
        {"72, eighths on most beats", piece(72, 0.5, 4, [](PieceShape& s) { s.eighthShare = 0.8; })},
        // Thirty seconds: long enough for the autocorrelation to reach 32 beats, where a
        // peak of eleven bars lies within a beat.
        {"142 waltz", piece(142, 0.33, 3,
                            [](PieceShape& s) {
                                s.waltz = true;
                                s.padGain = 0;
                                s.seconds = 30;
                            })},
        {"190 waltz", piece(190, 0.05, 3,
                            [](PieceShape& s) {
                                s.waltz = true;
                                s.padGain = 0;
                                s.eighthShare = 0.2;
                            })},
    };
    for (const Case& c : cases) {
        BufferSource src(RenderPiece(c.shape), c.shape.rate);
        const BeatResult r = AnalyseBeat(src);
        EXPECT_EQ(r.status, BeatStatus::Ok) << c.name << ": " << r.reason << " (bpm " << r.bpm << ", confidence " << r.confidence
                                            << ")";
        EXPECT_NEAR(r.bpm, c.shape.bpm, c.shape.bpm * 0.01)
            << c.name << " seed " << r.seedBpm << " half/beat " << r.halfBeatRatio;
        const double beat = 60.0 / c.shape.bpm;
        EXPECT_NEAR(PhaseError(r.firstBeat, c.shape.firstBeat, beat), 0.0, 0.015) << c.name << " found " << r.firstBeat;
    }
}

} // namespace
} // namespace pj::beat
