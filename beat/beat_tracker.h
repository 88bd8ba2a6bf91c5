// AnalyseBeat: the whole analysis of one stream, on the calling thread: PCM in, tempo and
// first beat out, with a verdict. Reads at most maxSeconds of audio (the tempo of our songs
// is steady, and it bounds both time and memory), reports progress and stops when cancelled.
// Deliberately no fallback values: the caller applies its own (100 bpm, offset 0) when the
// verdict is not Ok.
#pragma once

#include "beat/pcm_source.h"
#include "beat/tempo_estimator.h"

#include <atomic>
#include <cstddef>
#include <string>

namespace pj::beat {

enum class BeatStatus { Ok, Unsure, Failed, Cancelled };
const char* BeatStatusName(BeatStatus status);

struct BeatOptions {
    double maxSeconds = 360; // audio read at most
    double minSeconds = 6; // less than this is too short to trust
    double minConfidence = 0.3; // below: Unsure
    TempoOptions tempo;
};

struct BeatResult {
    BeatStatus status = BeatStatus::Failed;
    std::string reason; // for Unsure, Failed and Cancelled; notes for Ok
    double bpm = 0;
    double firstBeat = 0; // seconds, in [0, 60 / bpm)
    double confidence = 0;
    double analysedSeconds = 0; // audio actually read
    double seedBpm = 0;
    double halfBeatRatio = 0;
    size_t peakHeldFloats = 0; // largest working set of the analysis, in floats (PCM included)
};

// Shared with a worker: written by the analysis, read by anyone.
struct BeatControl {
    std::atomic<bool> cancel{false};
    std::atomic<float> progress{0}; // 0..1 of the audio to read
};

BeatResult AnalyseBeat(PcmSource& source, const BeatOptions& options = {}, BeatControl* control = nullptr);
// Opens the MP3 at path (reduction as Mp3PcmSource::Open) and analyses it.
BeatResult AnalyseBeatFile(const std::string& path, const BeatOptions& options = {}, BeatControl* control = nullptr,
                           int reduction = -1);

} // namespace pj::beat
