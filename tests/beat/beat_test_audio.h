// Test audio for the beat tracker: pulse trains generated as they are read (so a two-hour
// stream costs no memory), WAV writing, MP3 encoding with the lame command, temp folders.
#pragma once

#include "beat/pcm_source.h"

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace pj::beat::testing {

struct PulseShape {
    double bpm = 120;
    double firstBeat = 0; // seconds
    double seconds = 20;
    int rate = 11025;
    int beatsPerBar = 4;
    double downbeatGain = 1.0; // first beat of each bar
    double beatGain = 0.8; // the other beats
    double offbeatGain = 0; // an eighth after each beat (0: none)
    double noise = 0; // steady noise floor
};

// Clicks: a short decaying burst of a low and a high partial at every pulse.
class PulseSource final : public PcmSource {
public:
    explicit PulseSource(PulseShape shape);
    int SampleRate() const override { return shape_.rate; }
    size_t Read(float* out, size_t frames) override;
    int64_t ExpectedFrames() const override { return total_; }
    int64_t FramesRead() const { return pos_; }
    // Called after each Read with the frames read so far (for cancelling mid-stream).
    std::function<void(int64_t)> onRead;

private:
    float Sample(int64_t i) const;
    PulseShape shape_;
    int64_t total_;
    int64_t pos_ = 0;
    uint32_t noiseState_ = 12345;
};

// Samples already in memory (a rendered piece), read front to back.
class BufferSource final : public PcmSource {
public:
    BufferSource(std::vector<float> samples, int rate) : samples_(std::move(samples)), rate_(rate) {}
    int SampleRate() const override { return rate_; }
    size_t Read(float* out, size_t frames) override;
    int64_t ExpectedFrames() const override { return static_cast<int64_t>(samples_.size()); }

private:
    std::vector<float> samples_;
    int rate_;
    size_t pos_ = 0;
};

std::vector<float> Render(const PulseShape& shape);
bool WriteWav16(const std::string& path, const std::vector<float>& mono, int rate);
// Runs lame with the given arguments; false when lame is missing or fails.
bool Lame(const std::vector<std::string>& args);
std::string TempDir(const std::string& tag);
std::vector<uint8_t> ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes);
// Phase difference a - b reduced to (-beat/2, beat/2].
double PhaseError(double a, double b, double beat);

} // namespace pj::beat::testing
