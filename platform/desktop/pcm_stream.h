// PcmStream: a source of interleaved float PCM at its own sample rate, read in blocks.
// The mixer pulls from it on the audio thread; implementations must not allocate per Read.
// Deliberately no resampling or channel mapping here: the mixer does both.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace pj::desktop {

class PcmStream {
public:
    virtual ~PcmStream() = default;
    virtual int SampleRate() const = 0;
    virtual int Channels() const = 0; // 1 or 2
    // Reads up to `frames` frames into dst (frames * Channels() floats). Returns the frames
    // read; 0 means the end of the stream (or a decode failure, which the stream logs).
    virtual std::size_t Read(float* dst, std::size_t frames) = 0;
    // Moves to a frame; false when the stream cannot seek there.
    virtual bool Seek(std::int64_t frame) = 0;
    virtual std::int64_t LengthFrames() const = 0;
};

// A stream over PCM held in memory (sound effects, tests). Shares the samples, so many voices
// can play one effect at once.
class MemoryPcmStream final : public PcmStream {
public:
    MemoryPcmStream(std::shared_ptr<const std::vector<float>> samples, int sampleRate, int channels)
        : samples_(std::move(samples)), rate_(sampleRate), channels_(channels) {}
    int SampleRate() const override { return rate_; }
    int Channels() const override { return channels_; }
    std::size_t Read(float* dst, std::size_t frames) override;
    bool Seek(std::int64_t frame) override;
    std::int64_t LengthFrames() const override { return static_cast<std::int64_t>(samples_->size()) / channels_; }

private:
    std::shared_ptr<const std::vector<float>> samples_;
    int rate_;
    int channels_;
    std::int64_t pos_ = 0;
};

} // namespace pj::desktop
