// Mp3Decoder: MPEG audio held in memory, decoded on demand through libmpg123 as 32-bit float
// (or int16) interleaved frames at the file's own rate. Seeking is sample-exact; the encoder
// delay and padding of an Info tag are honoured (gapless). Checks the magic before decoding,
// because the decoder happily turns any bytes (a renamed WAV) into noise. The stream ends at
// the first frame of another sample rate or channel count: one output format throughout. Not thread-safe:
// one decoder per thread (the desktop mixer owns its own).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace pj {

class Mp3Decoder {
public:
    Mp3Decoder();
    ~Mp3Decoder();
    Mp3Decoder(Mp3Decoder&&) noexcept;
    Mp3Decoder& operator=(Mp3Decoder&&) noexcept;
    Mp3Decoder(const Mp3Decoder&) = delete;
    Mp3Decoder& operator=(const Mp3Decoder&) = delete;

    // True when the bytes start like an MP3: an ID3v2 tag, or an MPEG audio frame sync with a
    // valid header (layer, bitrate and rate fields).
    static bool HasMp3Magic(std::span<const uint8_t> bytes);

    // Opens the shared bytes (kept alive by the decoder). On failure returns false and sets
    // *error to a short reason ("not an MP3 file", "no audio frames", ...).
    bool Open(std::shared_ptr<const std::vector<uint8_t>> bytes, std::string* error = nullptr);
    void Close();
    bool IsOpen() const;

    int sampleRate() const { return rate_; }
    int channels() const { return channels_; }
    // Frames (samples per channel) the stream claims to have, after a full scan (gapless),
    // up to any change of format. Read never yields more.
    int64_t LengthFrames() const { return length_; }
    double LengthSeconds() const { return rate_ > 0 ? static_cast<double>(length_) / rate_ : 0; }
    // Frames the file's header claims before scanning: exact from an Info/Xing tag (which
    // a cut-off download still carries), else an estimate from the file size.
    int64_t HeaderLengthFrames() const { return headerLength_; }
    // True when the first frame carries a Xing/Info/VBRI tag, so HeaderLengthFrames is exact.
    bool HasLengthTag() const { return hasLengthTag_; }

    // Decodes up to `frames` frames into out (frames x channels values). Returns the frames
    // written; 0 at the end of the stream or on a decode error (see LastError()).
    size_t Read(float* out, size_t frames);
    size_t ReadS16(int16_t* out, size_t frames);
    // Sample-exact. Positions past the end clamp to the end. Returns false on failure.
    bool Seek(int64_t frame);
    int64_t Tell() const { return position_; }
    bool IsAtEnd() const { return atEnd_; }
    // Decodes from the start to the end and returns the number of frames produced (the
    // position is restored). Less than LengthFrames() means a truncated or damaged file.
    int64_t CountDecodableFrames();
    const std::string& LastError() const { return lastError_; }

private:
    struct Handle;
    std::unique_ptr<Handle> h_;
    std::shared_ptr<const std::vector<uint8_t>> bytes_;
    int rate_ = 0;
    int channels_ = 0;
    int64_t length_ = 0;
    int64_t headerLength_ = 0;
    bool hasLengthTag_ = false;
    int64_t position_ = 0;
    bool atEnd_ = false;
    std::string lastError_;
    std::vector<float> scratch_;
};

} // namespace pj
