// EstimateTempo: from an onset-strength curve to a steady beat grid (tempo, phase, confidence).
// Autocorrelation seeds the period; a grid search over period and phase fits one steady
// bar-length grid to the whole curve, which is then split in two or three while the
// sub-positions are strong enough against the grid's own. Deliberately assumes
// one tempo throughout (our tracks are built on it) and knows nothing of files or threads.
#pragma once

#include <cstddef>
#include <span>
#include <string>

namespace pj::beat {

struct TempoOptions {
    double minBpm = 60;
    double maxBpm = 200;
    // Split in two while the half-beats reach this share of the beats' strength.
    double doubleRatio = 0.49;
    // Split into three while the thirds reach this share: triplets are rarer than eighths,
    // while a bar of three is common.
    double tripleRatio = 0.25;
    // The onset curve starts rising (half its peak) this long before the note it reports
    // (window and log compression); measured against the MIDI of our rendered clips.
    double onsetLeadSeconds = 0.0115;
};

struct TempoFit {
    bool ok = false;
    std::string reason; // why not ok
    double bpm = 0;
    double phaseSeconds = 0; // first beat at or after time 0, in [0, 60 / bpm)
    double confidence = 0; // 0..1: how much stronger the curve is on the beats than overall
    double seedBpm = 0; // what the autocorrelation proposed (before the octave walk)
    double halfBeatRatio = 0; // half-beat to beat strength at the chosen tempo
    size_t heldFloats = 0; // working memory of the estimate, in floats
};

TempoFit EstimateTempo(std::span<const float> envelope, double frameRate, const TempoOptions& options = {});

} // namespace pj::beat
