// Onset detector for the song builder and the chart-timing tests: finds note attacks in PCM.
// Short frames (256 samples, hop 64) split into log-spaced bands; the onset strength at a point
// is the summed log-increase of band energy from the frame before the point to the frame after
// it, so a new note counts even under the sustain of louder earlier notes. Deliberately no
// tempo or beat tracking: callers compare onsets with the times they expect.
#pragma once

#include <span>
#include <vector>

namespace songbuilder {

struct OnsetOptions {
    double minStrength = 4.0; // summed natural-log increase over bands
    double peakRadiusS = 0.025; // an onset is the strongest point within this radius
    double floorRel = 1e-5; // band energy floor, relative to the loudest frame
    int pastHops = 8; // "before" is the loudest of this many frames before the point
    double bandDeadZone = 0.2; // log-increase a band needs before it counts
};

// Onset times in seconds, ascending, of mono samples at the given rate.
std::vector<double> DetectOnsets(std::span<const float> mono, int sampleRate, const OnsetOptions& options = {});

// Distance (signed: onset minus t) from t to the nearest onset; a huge value when none.
double SignedDistanceToNearest(const std::vector<double>& onsets, double t);

} // namespace songbuilder
