// Band-energy onset detector (see the header). A plain radix-2 FFT keeps it dependency-free.
#include "tools/songbuilder/onset_detector.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numbers>

namespace songbuilder {
namespace {

constexpr int kFrame = 256;
constexpr int kHop = 64;
constexpr int kFramesPerWindow = kFrame / kHop;
// Band edges in FFT bins (172 Hz each at 44.1 kHz), roughly a third of an octave apart above 1 kHz.
constexpr std::array<int, 14> kBandEdges = {1, 2, 3, 4, 6, 8, 11, 16, 22, 32, 45, 64, 90, 128};
constexpr int kBands = static_cast<int>(kBandEdges.size()) - 1;

// In-place radix-2 FFT of 256 points on separate real and imaginary arrays (plain doubles, so
// it stays fast in unoptimised and sanitizer builds too).
class Fft256 {
public:
    Fft256() {
        for (int i = 0; i < kFrame / 2; ++i) {
            double a = -2.0 * std::numbers::pi * i / kFrame;
            cos_[i] = std::cos(a);
            sin_[i] = std::sin(a);
        }
        for (int i = 0; i < kFrame; ++i) {
            int r = 0;
            for (int b = 0; b < 8; ++b) r |= ((i >> b) & 1) << (7 - b);
            reversed_[i] = r;
        }
    }

    void Transform(double* re, double* im) const {
        for (int i = 0; i < kFrame; ++i) {
            int j = reversed_[i];
            if (i < j) {
                std::swap(re[i], re[j]);
                std::swap(im[i], im[j]);
            }
        }
        for (int len = 2; len <= kFrame; len <<= 1) {
            const int half = len / 2, step = kFrame / len;
            for (int i = 0; i < kFrame; i += len) {
                for (int j = 0; j < half; ++j) {
                    const double wr = cos_[j * step], wi = sin_[j * step];
                    const int a = i + j, b = i + j + half;
                    const double vr = re[b] * wr - im[b] * wi;
                    const double vi = re[b] * wi + im[b] * wr;
                    re[b] = re[a] - vr;
                    im[b] = im[a] - vi;
                    re[a] += vr;
                    im[a] += vi;
                }
            }
        }
    }

private:
    std::array<double, kFrame / 2> cos_{};
    std::array<double, kFrame / 2> sin_{};
    std::array<int, kFrame> reversed_{};
};

} // namespace

std::vector<double> DetectOnsets(std::span<const float> mono, int sampleRate, const OnsetOptions& options) {
    std::vector<double> onsets;
    if (mono.size() < static_cast<size_t>(2 * kFrame) || sampleRate <= 0) return onsets;
    const size_t frames = (mono.size() - kFrame) / kHop + 1;
    static const Fft256 fft;
    std::array<double, kFrame> window{};
    for (int i = 0; i < kFrame; ++i) window[i] = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * (i + 0.5) / kFrame);

    // Band energies of the frame starting at each hop.
    std::vector<std::array<double, kBands>> bands(frames);
    std::array<double, kFrame> re{}, im{};
    double loudest = 0.0;
    for (size_t f = 0; f < frames; ++f) {
        const float* s = mono.data() + f * kHop;
        for (int i = 0; i < kFrame; ++i) {
            re[i] = s[i] * window[i];
            im[i] = 0.0;
        }
        fft.Transform(re.data(), im.data());
        double total = 0.0;
        for (int b = 0; b < kBands; ++b) {
            double e = 0.0;
            for (int k = kBandEdges[b]; k < kBandEdges[b + 1]; ++k) e += re[k] * re[k] + im[k] * im[k];
            bands[f][b] = e;
            total += e;
        }
        loudest = std::max(loudest, total);
    }
    const double eps = options.floorRel * loudest + 1e-20;

    // Strength at the point where frame f starts: "after" is frame f, "before" the frame that
    // ends there.
    std::vector<double> strength(frames, 0.0);
    // Taking the loudest of several earlier frames as "before" keeps the beating of sustained
    // notes from looking like attacks.
    const size_t past = static_cast<size_t>(std::max(1, options.pastHops));
    for (size_t f = kFramesPerWindow + past; f < frames; ++f) {
        double sum = 0.0;
        for (int b = 0; b < kBands; ++b) {
            double before = 0.0;
            for (size_t j = f - kFramesPerWindow - past + 1; j <= f - kFramesPerWindow; ++j)
                before = std::max(before, bands[j][b]);
            double up = std::log((bands[f][b] + eps) / (before + eps)) - options.bandDeadZone;
            if (up > 0) sum += up;
        }
        strength[f] = sum;
    }

    const long radius = std::lround(options.peakRadiusS * sampleRate / kHop);
    const long n = static_cast<long>(frames);
    for (long f = 1; f + 1 < n; ++f) {
        const double v = strength[f];
        if (v < options.minStrength) continue;
        bool peak = true;
        for (long j = std::max(0L, f - radius); j < f && peak; ++j) peak = strength[j] < v;
        for (long j = f + 1; j <= std::min(n - 1, f + radius) && peak; ++j) peak = strength[j] <= v;
        if (!peak) continue;
        // Parabolic refinement between the neighbouring hops.
        double a = strength[f - 1], c = strength[f + 1];
        double denom = a - 2.0 * v + c;
        double offset = denom < 0 ? 0.5 * (a - c) / denom : 0.0;
        offset = std::clamp(offset, -0.5, 0.5);
        onsets.push_back((static_cast<double>(f) + offset) * kHop / sampleRate);
    }
    return onsets;
}

double SignedDistanceToNearest(const std::vector<double>& onsets, double t) {
    auto it = std::lower_bound(onsets.begin(), onsets.end(), t);
    double best = std::numeric_limits<double>::max();
    if (it != onsets.end()) best = *it - t;
    if (it != onsets.begin() && std::abs(*(it - 1) - t) < std::abs(best)) best = *(it - 1) - t;
    return best;
}

} // namespace songbuilder
