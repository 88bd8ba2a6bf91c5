// PcmSource: a forward-only stream of mono float PCM, the only input the beat tracker reads.
// An MP3 file (Mp3PcmSource) is one; tests feed generated pulse trains through the same door.
// Deliberately no seeking and no random access: the tracker streams and never holds a whole song.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace pj::beat {

class PcmSource {
public:
    virtual ~PcmSource() = default;
    // Samples per second of what Read yields; fixed for the life of the source.
    virtual int SampleRate() const = 0;
    // Up to `frames` mono samples into out. Returns how many; 0 at the end or on an error.
    virtual size_t Read(float* out, size_t frames) = 0;
    // Frames the whole stream is expected to hold (for progress); -1 when unknown.
    virtual int64_t ExpectedFrames() const { return -1; }
    // Why the stream stopped early, empty when it simply ended.
    virtual const std::string& Error() const { return noError_; }

private:
    std::string noError_;
};

} // namespace pj::beat
