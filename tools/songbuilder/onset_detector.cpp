// Band-energy onset detector (see the header). A plain radix-2 FFT keeps it dependency-free.
#include "tools/songbuilder/onset_detector.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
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

class Fft256 {
 public:
  Fft256() {
    for (int i = 0; i < kFrame / 2; ++i) {
      double a = -2.0 * std::numbers::pi * i / kFrame;
      twiddle_[i] = {std::cos(a), std::sin(a)};
    }
    for (int i = 0; i < kFrame; ++i) {
      int r = 0;
      for (int b = 0; b < 8; ++b) r |= ((i >> b) & 1) << (7 - b);
      reversed_[i] = r;
    }
  }

  void Transform(std::array<std::complex<double>, kFrame>& x) const {
    for (int i = 0; i < kFrame; ++i)
      if (i < reversed_[i]) std::swap(x[i], x[reversed_[i]]);
    for (int len = 2; len <= kFrame; len <<= 1) {
      int step = kFrame / len;
      for (int i = 0; i < kFrame; i += len) {
        for (int j = 0; j < len / 2; ++j) {
          std::complex<double> u = x[i + j];
          std::complex<double> v = x[i + j + len / 2] * twiddle_[j * step];
          x[i + j] = u + v;
          x[i + j + len / 2] = u - v;
        }
      }
    }
  }

 private:
  std::array<std::complex<double>, kFrame / 2> twiddle_{};
  std::array<int, kFrame> reversed_{};
};

}  // namespace

std::vector<double> DetectOnsets(std::span<const float> mono, int sampleRate, const OnsetOptions& options) {
  std::vector<double> onsets;
  if (mono.size() < static_cast<size_t>(2 * kFrame) || sampleRate <= 0) return onsets;
  const size_t frames = (mono.size() - kFrame) / kHop + 1;
  static const Fft256 fft;
  std::array<double, kFrame> window{};
  for (int i = 0; i < kFrame; ++i) window[i] = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * (i + 0.5) / kFrame);

  // Band energies of the frame starting at each hop.
  std::vector<std::array<double, kBands>> bands(frames);
  std::array<std::complex<double>, kFrame> buf{};
  double loudest = 0.0;
  for (size_t f = 0; f < frames; ++f) {
    const float* s = mono.data() + f * kHop;
    for (int i = 0; i < kFrame; ++i) buf[i] = {s[i] * window[i], 0.0};
    fft.Transform(buf);
    double total = 0.0;
    for (int b = 0; b < kBands; ++b) {
      double e = 0.0;
      for (int k = kBandEdges[b]; k < kBandEdges[b + 1]; ++k) e += std::norm(buf[k]);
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
      for (size_t j = f - kFramesPerWindow - past + 1; j <= f - kFramesPerWindow; ++j) before = std::max(before, bands[j][b]);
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

}  // namespace songbuilder
