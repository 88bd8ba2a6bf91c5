// OnsetEnvelope: turns streamed mono PCM into an onset-strength curve, one value per hop
// (about 5.8 ms): half-wave rectified flux of the log-compressed magnitude spectrum, so a note
// that starts adds strength and one that fades adds none. Value i belongs to time i x hop, the
// centre of its analysis window. Stops taking frames once it holds maxFrames values: that is
// the memory bound of a whole analysis. Deliberately no tempo logic here.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

namespace pj::beat {

class OnsetEnvelope {
public:
    // maxFrames values at most: see FramesFor.
    OnsetEnvelope(int sampleRate, size_t maxFrames);
    // Values needed for `seconds` of audio at sampleRate.
    static size_t FramesFor(int sampleRate, double seconds);
    ~OnsetEnvelope();
    OnsetEnvelope(const OnsetEnvelope&) = delete;
    OnsetEnvelope& operator=(const OnsetEnvelope&) = delete;

    // Feeds samples; returns how many were taken (fewer once the envelope is full).
    size_t Push(const float* samples, size_t count);
    bool Full() const { return values_.size() >= maxFrames_; }

    const std::vector<float>& Values() const { return values_; }
    double FrameRate() const { return static_cast<double>(rate_) / hop_; }
    int Hop() const { return hop_; }
    int Window() const { return window_; }
    // Largest absolute sample seen: zero means digital silence.
    float Peak() const { return peak_; }
    // Floats this object holds now (window buffer, spectra, envelope).
    size_t HeldFloats() const;

private:
    void AnalyseFrame();

    struct Fft;
    std::unique_ptr<Fft> fft_;
    int rate_;
    int window_;
    int hop_;
    size_t maxFrames_;
    size_t fill_ = 0;
    int firstBin_ = 1, lastBin_ = 1, bassBin_ = 1;
    float bassWeight_ = 0;
    float peak_ = 0;
    std::vector<float> buffer_; // the current window, oldest sample first
    std::vector<float> hann_;
    std::vector<float> frame_;
    std::vector<float> prevLog_;
    std::vector<float> curLog_;
    std::vector<float> values_;
    bool havePrev_ = false;
};

} // namespace pj::beat
