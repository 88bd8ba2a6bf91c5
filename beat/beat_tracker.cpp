// The analysis loop: fixed-size PCM blocks into the onset envelope until the stream ends, the
// time cap is reached or a cancel arrives; then the tempo fit and the verdict.
#include "beat/beat_tracker.h"

#include "beat/mp3_pcm_source.h"
#include "beat/onset_envelope.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace pj::beat {

namespace {
// Samples asked for per read. Cancel and progress are handled once per block, about 0.37 s of
// audio at 11025 Hz.
constexpr size_t kBlock = 4096;
} // namespace

const char* BeatStatusName(BeatStatus s) {
    switch (s) {
        case BeatStatus::Ok: return "ok";
        case BeatStatus::Unsure: return "unsure";
        case BeatStatus::Failed: return "failed";
        case BeatStatus::Cancelled: return "cancelled";
    }
    return "?";
}

// control may be null; then nothing can cancel the run and no progress is reported. Early returns
// that set only a reason rely on status starting as Failed.
BeatResult AnalyseBeat(PcmSource& source, const BeatOptions& opt, BeatControl* control) {
    BeatResult r;
    const int rate = source.SampleRate();
    if (rate <= 0) {
        r.reason = source.Error().empty() ? "no audio" : source.Error();
        return r;
    }
    const int64_t capFrames = static_cast<int64_t>(opt.maxSeconds * rate);
    // Only the scale for progress: an unknown length (-1) falls back to the cap.
    int64_t planned = source.ExpectedFrames() > 0 ? std::min(source.ExpectedFrames(), capFrames) : capFrames;
    OnsetEnvelope env(rate, OnsetEnvelope::FramesFor(rate, opt.maxSeconds));
    std::vector<float> block(kBlock);
    int64_t read = 0;
    while (read < capFrames) {
        if (control && control->cancel.load(std::memory_order_relaxed)) {
            r.status = BeatStatus::Cancelled;
            r.reason = "cancelled";
            r.analysedSeconds = static_cast<double>(read) / rate;
            r.peakHeldFloats = block.capacity() + env.HeldFloats();
            return r;
        }
        // Keeps read from passing the cap. At 11025 Hz and 360 s the cap is 3969000 frames: 968
        // full blocks, then one of 4072.
        const size_t want = static_cast<size_t>(std::min<int64_t>(kBlock, capFrames - read));
        const size_t got = source.Read(block.data(), want);
        if (got == 0) break;
        env.Push(block.data(), got);
        read += static_cast<int64_t>(got);
        if (control && planned > 0)
            control->progress.store(std::min(1.0f, static_cast<float>(read) / planned), std::memory_order_relaxed);
    }
    // A file shorter than planned still ends at 1. The tempo fit has yet to run, so 1 does not
    // mean the result is ready.
    if (control) control->progress.store(1.0f);
    r.analysedSeconds = static_cast<double>(read) / rate;
    r.peakHeldFloats = block.capacity() + env.HeldFloats();
    std::string note;
    // A stream that breaks off is still analysed as far as it was read, so this is a note, not a
    // failure; it reaches the result only when the verdict is Ok.
    if (!source.Error().empty()) note = "stream ended early: " + source.Error();
    else if (read < capFrames && source.ExpectedFrames() > 0 && read < source.ExpectedFrames() * 49 / 50)
        note = "the file ends before its stated length (cut off?)";
    if (read >= capFrames) note = "analysed the first " + std::to_string(static_cast<int>(opt.maxSeconds)) + " s";

    if (read == 0) {
        r.reason = source.Error().empty() ? "no audio" : source.Error();
        return r;
    }
    if (env.Peak() <= 1e-5f) {
        r.reason = "silent audio";
        return r;
    }
    if (r.analysedSeconds < opt.minSeconds) {
        r.reason = "too short to find a beat";
        return r;
    }
    TempoOptions topt = opt.tempo;
    TempoFit fit = EstimateTempo(env.Values(), env.FrameRate(), topt);
    // The envelope and the PCM block stay allocated during the fit, so its own buffers count on
    // top of them.
    r.peakHeldFloats = std::max(r.peakHeldFloats, block.capacity() + env.HeldFloats() + fit.heldFloats);
    r.seedBpm = fit.seedBpm;
    r.halfBeatRatio = fit.halfBeatRatio;
    if (!fit.ok) {
        r.reason = fit.reason;
        return r;
    }
    r.bpm = fit.bpm;
    r.firstBeat = fit.phaseSeconds;
    r.confidence = fit.confidence;
    // Unsure keeps bpm and firstBeat filled in, so callers must check status before using them.
    // The number is cut, not rounded: 0.278 shows as 0.27.
    if (fit.confidence < opt.minConfidence) {
        r.status = BeatStatus::Unsure;
        r.reason = "no clear beat (confidence " + std::to_string(fit.confidence).substr(0, 4) + ")";
        return r;
    }
    r.status = BeatStatus::Ok;
    r.reason = note;
    return r;
}

BeatResult AnalyseBeatFile(const std::string& path, const BeatOptions& opt, BeatControl* control, int reduction) {
    Mp3PcmSource src;
    if (!src.Open(path, reduction)) {
        BeatResult r;
        r.reason = src.Error();
        return r;
    }
    BeatResult r = AnalyseBeat(src, opt, control);
    // Error() stays empty at a format change, so AnalyseBeat cannot name it. The note is appended
    // to whatever reason is already there.
    if (src.EndedAtFormatChange()) {
        const std::string note = "the sample rate changes mid-stream; analysed the part before it";
        r.reason = r.reason.empty() ? note : r.reason + "; " + note;
    }
    return r;
}

} // namespace pj::beat
