// EstimateTempo: from an onset-strength curve to a steady beat grid (tempo, phase, confidence).
// Autocorrelation seeds the period; the octave is chosen by walking up from the slowest
// candidate in range while the half-beats are nearly as strong as the beats; a grid search
// over period and phase then fits one steady grid to the whole curve. Deliberately assumes
// one tempo throughout (our tracks are built on it) and knows nothing of files or threads.
#pragma once

#include <cstddef>
#include <span>
#include <string>

namespace pj::beat {

struct TempoOptions {
    double minBpm = 60;
    double maxBpm = 200;
    // Move to the doubled tempo while half-beats reach this share of the beats' strength.
    double doubleRatio = 0.62;
    // The onset curve peaks this long before the attack it reports (window and log
    // compression); measured on our rendered clips and songs.
    double onsetLeadSeconds = 0.004;
};

struct TempoFit {
    bool ok = false;
    std::string reason;      // why not ok
    double bpm = 0;
    double phaseSeconds = 0; // first beat at or after time 0, in [0, 60 / bpm)
    double confidence = 0;   // 0..1: how much stronger the curve is on the beats than overall
    double seedBpm = 0;      // what the autocorrelation proposed (before the octave walk)
    double halfBeatRatio = 0; // half-beat to beat strength at the chosen tempo
    size_t heldFloats = 0;   // working memory of the estimate, in floats
};

TempoFit EstimateTempo(std::span<const float> envelope, double frameRate, const TempoOptions& options = {});

} // namespace pj::beat
