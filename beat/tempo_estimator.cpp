// The tempo estimate in five steps: condition the curve (local mean removed, half-wave
// rectified, smoothed), autocorrelate it through KissFFT, fit a bar-length grid, split it
// down to the beat, place the first beat where the downbeats start rising.
// Every loop is bounded by the curve's length, which OnsetEnvelope caps.
#include "beat/tempo_estimator.h"

#include <kiss_fftr.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numeric>
#include <vector>

namespace pj::beat {

namespace {

// The walk starts this slow: a bar of two or three beats at our slowest tempi.
constexpr double kBarBpm = 30;

// Linear interpolation of v at a fractional index; 0 outside.
inline float At(const std::vector<float>& v, double x) {
    if (x < 0) return 0;
    const size_t i = static_cast<size_t>(x);
    if (i + 1 >= v.size()) return i < v.size() ? v[i] : 0.0f;
    const float f = static_cast<float>(x - static_cast<double>(i));
    return v[i] + f * (v[i + 1] - v[i]);
}

std::vector<float> Smooth(const std::vector<float>& v, double sigma) {
    const int r = std::max(1, static_cast<int>(std::ceil(3 * sigma)));
    std::vector<float> k(static_cast<size_t>(2 * r + 1));
    float sum = 0;
    for (int i = -r; i <= r; ++i)
        sum += k[static_cast<size_t>(i + r)] = static_cast<float>(std::exp(-0.5 * i * i / (sigma * sigma)));
    for (float& w : k) w /= sum;
    std::vector<float> out(v.size(), 0.0f);
    const long n = static_cast<long>(v.size());
    for (long i = 0; i < n; ++i) {
        float acc = 0;
        for (int j = -r; j <= r; ++j) {
            const long t = i + j;
            if (t >= 0 && t < n) acc += k[static_cast<size_t>(j + r)] * v[static_cast<size_t>(t)];
        }
        out[static_cast<size_t>(i)] = acc;
    }
    return out;
}

// Local mean over +-half frames removed, negatives dropped: sustained texture does not count.
std::vector<float> Detrend(std::span<const float> e, int half) {
    const size_t n = e.size();
    std::vector<double> prefix(n + 1, 0.0);
    for (size_t i = 0; i < n; ++i) prefix[i + 1] = prefix[i] + e[i];
    std::vector<float> out(n);
    for (size_t i = 0; i < n; ++i) {
        const size_t a = i >= static_cast<size_t>(half) ? i - static_cast<size_t>(half) : 0;
        const size_t b = std::min(n, i + static_cast<size_t>(half) + 1);
        const double mean = (prefix[b] - prefix[a]) / static_cast<double>(b - a);
        out[i] = static_cast<float>(std::max(0.0, e[i] - mean));
    }
    return out;
}

// Autocorrelation for lags 0..maxLag, each divided by its overlap, through one real FFT pair.
std::vector<float> Autocorrelation(const std::vector<float>& x, size_t maxLag, size_t* held) {
    size_t nfft = 2;
    while (nfft < 2 * x.size()) nfft *= 2;
    std::vector<float> buf(nfft, 0.0f);
    const double mean = std::accumulate(x.begin(), x.end(), 0.0) / static_cast<double>(x.size());
    for (size_t i = 0; i < x.size(); ++i) buf[i] = static_cast<float>(x[i] - mean);
    std::vector<kiss_fft_cpx> spectrum(nfft / 2 + 1);
    *held = std::max(*held, buf.size() + spectrum.size() * 2);
    std::unique_ptr<std::remove_pointer_t<kiss_fftr_cfg>, void (*)(void*)> fwd(
        kiss_fftr_alloc(static_cast<int>(nfft), 0, nullptr, nullptr), kiss_fftr_free);
    std::unique_ptr<std::remove_pointer_t<kiss_fftr_cfg>, void (*)(void*)> inv(
        kiss_fftr_alloc(static_cast<int>(nfft), 1, nullptr, nullptr), kiss_fftr_free);
    kiss_fftr(fwd.get(), buf.data(), spectrum.data());
    for (kiss_fft_cpx& c : spectrum) {
        c.r = c.r * c.r + c.i * c.i;
        c.i = 0;
    }
    kiss_fftri(inv.get(), spectrum.data(), buf.data());
    std::vector<float> ac(maxLag + 1, 0.0f);
    for (size_t l = 0; l <= maxLag && l < x.size(); ++l) ac[l] = buf[l] / static_cast<float>(x.size() - l);
    return ac;
}

// Parabolic peak position of v around index i.
double Refine(const std::vector<float>& v, size_t i) {
    if (i == 0 || i + 1 >= v.size()) return static_cast<double>(i);
    const double a = v[i - 1], b = v[i], c = v[i + 1];
    const double d = a - 2 * b + c;
    if (d >= 0) return static_cast<double>(i);
    return static_cast<double>(i) + std::clamp(0.5 * (a - c) / d, -0.5, 0.5);
}

// Highest local maximum of v in [lo, hi], refined; -1 when there is none.
double PeakIn(const std::vector<float>& v, double lo, double hi) {
    size_t a = static_cast<size_t>(std::max(1.0, std::floor(lo)));
    size_t b = std::min(v.size() - 2, static_cast<size_t>(std::ceil(hi)));
    double best = -1;
    float bestV = -1e30f;
    for (size_t i = a; i <= b; ++i)
        if (v[i] >= v[i - 1] && v[i] >= v[i + 1] && v[i] > bestV) {
            bestV = v[i];
            best = static_cast<double>(i);
        }
    return best < 0 ? -1 : Refine(v, static_cast<size_t>(best));
}

struct Grid {
    double period = 0, phase = 0, score = -1;
};

double CombMean(const std::vector<float>& e, double period, double phase) {
    double sum = 0;
    size_t k = 0;
    for (double x = phase; x < static_cast<double>(e.size()); x += period, ++k) sum += At(e, x);
    return k ? sum / static_cast<double>(k) : 0;
}

// Best (period, phase) in period +- range (frames); the period step keeps the drift over the
// whole curve under a quarter of the smoothing width, so the true grid is never stepped over.
Grid SearchGrid(const std::vector<float>& e, double period, double range, double sigma, double phaseStep, double phaseLo,
                double phaseHi) {
    const double beats = static_cast<double>(e.size()) / period;
    const double dp = std::max(1e-5, 0.25 * sigma / beats);
    const int steps = static_cast<int>(std::ceil(range / dp));
    Grid best;
    for (int s = -steps; s <= steps; ++s) {
        const double p = period + s * dp;
        for (double ph = phaseLo; ph < phaseHi; ph += phaseStep) {
            const double phase = ph < 0 ? ph + p : (ph >= p ? ph - p : ph);
            const double score = CombMean(e, p, phase);
            if (score > best.score) best = {p, phase, score};
        }
    }
    return best;
}

// Where the average onset at the grid first rises to half its peak, in frames from the
// grid's phase. A swelling note (a bowed bass, a pad) peaks late but starts rising on
// time, so the rise places it better than the peak; for a sharp attack both agree.
double RiseOffset(const std::vector<float>& e, double period, double phase, double fr) {
    constexpr double kStep = 0.25;
    const double near = 0.025 * fr, back = 0.05 * fr;
    auto avg = [&](double t) { return CombMean(e, period, std::fmod(phase + t + 2 * period, period)); };
    double peak = -1, peakAt = 0;
    for (double t = -near; t <= near; t += kStep) {
        const double v = avg(t);
        if (v > peak) {
            peak = v;
            peakAt = t;
        }
    }
    if (!(peak > 0)) return 0;
    double prev = peak;
    for (double t = peakAt - kStep; t >= peakAt - back; t -= kStep) {
        const double v = avg(t);
        if (v <= 0.5 * peak) return t + kStep * (0.5 * peak - v) / std::max(1e-12, prev - v);
        prev = v;
    }
    return peakAt - back;
}

} // namespace

TempoFit EstimateTempo(std::span<const float> envelope, double fr, const TempoOptions& opt) {
    TempoFit fit;
    const double minPeriod = 60 * fr / opt.maxBpm, maxPeriod = 60 * fr / opt.minBpm;
    if (envelope.size() < static_cast<size_t>(4 * maxPeriod) + 8) {
        fit.reason = "too short to find a beat";
        return fit;
    }
    std::vector<float> d = Detrend(envelope, static_cast<int>(std::lround(0.1 * fr)));
    const double total = std::accumulate(d.begin(), d.end(), 0.0);
    if (!(total > 1e-6)) {
        fit.reason = "no onsets (silent or steady sound)";
        return fit;
    }
    // Loudness does not matter past here.
    const float scale = static_cast<float>(static_cast<double>(d.size()) / total);
    for (float& v : d) v *= scale;
    size_t held = d.size() * 3;

    // Seed: the autocorrelation peak, mildly weighted towards 120 bpm; only its octave family
    // matters, the walk below picks the member.
    const size_t maxLag = std::min(d.size() / 2, static_cast<size_t>(std::ceil(16 * maxPeriod)));
    std::vector<float> ac = Autocorrelation(d, maxLag, &held);
    double seed = -1, seedScore = -1e30;
    for (size_t l = static_cast<size_t>(std::floor(minPeriod / 2)); l + 1 < ac.size() && l <= static_cast<size_t>(maxPeriod * 2);
         ++l) {
        if (!(ac[l] >= ac[l - 1] && ac[l] >= ac[l + 1])) continue;
        const double bpm = 60 * fr / static_cast<double>(l);
        const double oct = std::log2(bpm / 120);
        const double w = std::exp(-0.5 * oct * oct / (1.2 * 1.2));
        if (ac[l] * w > seedScore) {
            seedScore = ac[l] * w;
            seed = static_cast<double>(l);
        }
    }
    if (seed < 0 || !(ac[static_cast<size_t>(seed)] > 0)) {
        fit.reason = "no periodic pulse";
        fit.heldFloats = held;
        return fit;
    }
    seed = Refine(ac, static_cast<size_t>(seed));
    fit.seedBpm = 60 * fr / seed;

    // Sharper seed from its far multiples in the autocorrelation, nearest first: each window
    // stays within a third of the seed, so a stronger peak one pulse away (a bar of three
    // beats near a multiple of four) is never taken for the multiple.
    int refinedBy = 1;
    for (int m = 2; m <= 32; m *= 2) {
        const double lag = m * seed;
        if (lag + 2 >= static_cast<double>(ac.size())) break;
        const double w = std::min(0.03 * lag, 0.33 * seed);
        const double p = PeakIn(ac, lag - w, lag + w);
        if (!(p > 0)) break;
        seed = p / m;
        refinedBy = m;
    }
    // Start from the slowest member of the family at or above barBpm (a bar or a half-bar),
    // then subdivide: into two or three while the sub-positions are strong enough against the
    // grid's own, and always while the grid is slower than minBpm.
    const double barPeriod = 60 * fr / kBarBpm;
    double period = seed;
    while (period * 2 <= barPeriod) period *= 2;
    while (period > barPeriod) period /= 2;
    const double range = std::max(0.05, 1.5 * (period / seed) / refinedBy);
    const double sigmaCoarse = 0.012 * fr, sigmaFine = 0.004 * fr;
    std::vector<float> coarse = Smooth(d, sigmaCoarse);
    std::vector<float> fine = Smooth(d, sigmaFine);
    held += coarse.size() + fine.size();
    Grid g = SearchGrid(coarse, period, range, sigmaCoarse, 1.0, 0, period);
    const double dpCoarse = std::max(1e-5, 0.25 * sigmaCoarse * period / static_cast<double>(d.size()));
    g = SearchGrid(fine, g.period, 2 * dpCoarse, sigmaFine, 0.1, g.phase - 1.5, g.phase + 1.5);

    const Grid bar = g;
    double ratio = 0;
    for (;;) {
        auto at = [&](double frac) { return CombMean(coarse, g.period, std::fmod(g.phase + frac * g.period, g.period)); };
        const double on = at(0);
        // Half-beats against the weaker of alternate beats: a loud downbeat on every other
        // beat must not hide beats as strong as the half-beats.
        const double weaker =
            std::min(CombMean(coarse, 2 * g.period, g.phase), CombMean(coarse, 2 * g.period, g.phase + g.period));
        const double r2 = weaker > 0 ? at(0.5) / weaker : 0;
        const double r3 = on > 0 ? 0.5 * (at(1.0 / 3) + at(2.0 / 3)) / on : 0;
        const bool slow = g.period > maxPeriod * 1.02;
        const bool can2 = g.period / 2 >= minPeriod * 0.98, can3 = g.period / 3 >= minPeriod * 0.98;
        int n = 0;
        const bool ok2 = can2 && (r2 >= opt.doubleRatio || slow), ok3 = can3 && (r3 >= opt.tripleRatio || slow);
        if (ok2 && (!ok3 || r2 >= r3)) n = 2;
        else if (ok3) n = 3;
        ratio = r2;
        if (n == 0) break;
        g.period /= n;
        g.phase = std::fmod(g.phase, g.period);
    }
    fit.halfBeatRatio = ratio;

    // Confidence: how much of the curve repeats one beat, or up to a bar of four, later
    // (normalised autocorrelation). A steady beat repeats, if not beat by beat (a strong
    // downbeat among soft beats) then bar by bar; noise, where some grid always fits a
    // little, repeats at neither.
    double repeat = 0;
    for (int k = 1; k <= 4; ++k)
        for (double lag : {k * g.period - 1, k * g.period, k * g.period + 1}) repeat = std::max<double>(repeat, At(ac, lag));
    fit.confidence = ac[0] > 0 ? std::clamp(repeat / ac[0], 0.0, 1.0) : 0.0;

    const double beat = g.period / fr;
    double phase = (g.phase + RiseOffset(fine, bar.period, bar.phase, fr)) / fr + opt.onsetLeadSeconds;
    phase = std::fmod(phase, beat);
    if (phase < 0) phase += beat;
    fit.ok = true;
    fit.bpm = 60.0 / beat;
    fit.phaseSeconds = phase;
    fit.heldFloats = held;
    return fit;
}

} // namespace pj::beat
