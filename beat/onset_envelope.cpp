// Spectral flux with KissFFT's real transform. The window is about 46 ms and the hop an eighth
// of it whatever the rate, so reduced-rate decoding changes the cost, not the time resolution.
// The previous spectrum is max-filtered over neighbouring bins before the difference, so the
// slow pitch wobble of a sung or bowed note does not read as a string of onsets.
#include "beat/onset_envelope.h"

#include <kiss_fftr.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace pj::beat {

struct OnsetEnvelope::Fft {
    kiss_fftr_cfg cfg = nullptr;
    std::vector<kiss_fft_cpx> out;
    explicit Fft(int n) : cfg(kiss_fftr_alloc(n, 0, nullptr, nullptr)), out(static_cast<size_t>(n / 2 + 1)) {}
    ~Fft() { kiss_fftr_free(cfg); }
    Fft(const Fft&) = delete;
    Fft& operator=(const Fft&) = delete;
};

namespace {
int WindowFor(int rate) {
    int n = 64;
    while (n < rate * 0.04) n *= 2; // 512 at 11-16 kHz, 1024 at 22-32 kHz, 2048 at 44-48 kHz
    return n;
}
constexpr double kLowHz = 30, kHighHz = 5500;
constexpr float kCompression = 100;
constexpr double kBassHz = 200;
constexpr float kBassShare = 0.25f; // log(1 + k|X|): quiet and loud songs give alike curves
} // namespace

OnsetEnvelope::OnsetEnvelope(int sampleRate, size_t maxFrames)
    : rate_(sampleRate > 0 ? sampleRate : 11025), window_(WindowFor(rate_)), hop_(window_ / 8), maxFrames_(maxFrames) {
    fft_ = std::make_unique<Fft>(window_);
    buffer_.assign(static_cast<size_t>(window_), 0.0f);
    // Half a window of silence in front, so value 0 is centred on sample 0.
    fill_ = static_cast<size_t>(window_ / 2);
    hann_.resize(static_cast<size_t>(window_));
    float sum = 0;
    for (int i = 0; i < window_; ++i) {
        hann_[static_cast<size_t>(i)] = static_cast<float>(0.5 - 0.5 * std::cos(2 * std::numbers::pi * i / window_));
        sum += hann_[static_cast<size_t>(i)];
    }
    for (float& w : hann_) w *= 2.0f / sum; // a full-scale sine gives a peak magnitude near 1
    frame_.resize(static_cast<size_t>(window_));
    firstBin_ = std::max(1, static_cast<int>(kLowHz * window_ / rate_));
    lastBin_ = std::min(window_ / 2, static_cast<int>(kHighHz * window_ / rate_));
    bassBin_ = std::max(firstBin_, static_cast<int>(kBassHz * window_ / rate_));
    // The few bass bins weigh as much as a share of the whole band: kick drums and bass notes
    // mark the beat, chords and cymbals as often mark the off-beat.
    bassWeight_ = kBassShare * static_cast<float>(lastBin_ - firstBin_ + 1) / static_cast<float>(bassBin_ - firstBin_ + 1);
    prevLog_.assign(static_cast<size_t>(lastBin_ + 2), 0.0f);
    curLog_.assign(prevLog_.size(), 0.0f);
    values_.reserve(maxFrames_); // one allocation for the whole analysis: the bound is visible
}

size_t OnsetEnvelope::FramesFor(int sampleRate, double seconds) {
    const int rate = sampleRate > 0 ? sampleRate : 11025;
    return static_cast<size_t>(std::max(0.0, seconds) * rate / (WindowFor(rate) / 8)) + 2;
}

OnsetEnvelope::~OnsetEnvelope() = default;

size_t OnsetEnvelope::HeldFloats() const {
    return buffer_.capacity() + hann_.capacity() + frame_.capacity() + prevLog_.capacity() + curLog_.capacity() +
           fft_->out.capacity() * 2 + values_.capacity();
}

size_t OnsetEnvelope::Push(const float* samples, size_t count) {
    size_t taken = 0;
    while (taken < count && !Full()) {
        const size_t room = static_cast<size_t>(window_) - fill_;
        const size_t n = std::min(room, count - taken);
        for (size_t i = 0; i < n; ++i) {
            const float s = samples[taken + i];
            buffer_[fill_ + i] = s;
            peak_ = std::max(peak_, std::fabs(s));
        }
        fill_ += n;
        taken += n;
        if (fill_ == static_cast<size_t>(window_)) {
            AnalyseFrame();
            std::memmove(buffer_.data(), buffer_.data() + hop_, static_cast<size_t>(window_ - hop_) * sizeof(float));
            fill_ -= static_cast<size_t>(hop_);
        }
    }
    return taken;
}

void OnsetEnvelope::AnalyseFrame() {
    for (size_t i = 0; i < frame_.size(); ++i) frame_[i] = buffer_[i] * hann_[i];
    kiss_fftr(fft_->cfg, frame_.data(), fft_->out.data());
    for (int k = firstBin_; k <= lastBin_; ++k) {
        const kiss_fft_cpx c = fft_->out[static_cast<size_t>(k)];
        curLog_[static_cast<size_t>(k)] = std::log1p(kCompression * std::sqrt(c.r * c.r + c.i * c.i));
    }
    float flux = 0, low = 0;
    if (havePrev_) {
        for (int k = firstBin_; k <= lastBin_; ++k) {
            const size_t u = static_cast<size_t>(k);
            const float ref = std::max({prevLog_[u - 1], prevLog_[u], prevLog_[u + 1]});
            const float d = curLog_[u] - ref;
            if (d > 0) {
                flux += d;
                if (k <= bassBin_) low += d;
            }
        }
    }
    values_.push_back(flux + bassWeight_ * low);
    std::swap(prevLog_, curLog_);
    havePrev_ = true;
}

} // namespace pj::beat
