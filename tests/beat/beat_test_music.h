// Small pieces without percussion for the beat tracker's tests: bass, chords and a melody as
// decaying harmonic tones with a chosen attack (a bowed bass swells in, a plucked one does
// not), rendered into memory. Deliberately no instruments beyond that: what matters is where
// the onsets fall and how strong they are, the way the clip corpus's octave traps have them.
#pragma once

#include <cstdint>
#include <vector>

namespace pj::beat::testing {

struct PieceShape {
    double bpm = 120;
    double firstBeat = 0.3; // seconds of silence before beat 0
    double seconds = 20;
    int rate = 11025;
    int beatsPerBar = 4;
    double bassAttack = 0.01; // seconds; 0.1 and more is a bowed swell
    bool waltz = false; // bass on the downbeat, chords on the other beats
    double padGain = 0.5; // a held chord from each downbeat (0: none)
    double padAttack = 0.02;
    double beatChordGain = 0; // a short chord on every beat but the first of a bar
    double eighthShare = 0.4; // share of beats whose melody is two eighths
    double melodyGain = 0.35;
    uint32_t seed = 7; // melody pitches and rhythm
};

std::vector<float> RenderPiece(const PieceShape& shape);

} // namespace pj::beat::testing
