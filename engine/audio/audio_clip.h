// AudioClip: a sound held in memory, either compressed MP3 bytes (decoded as it plays: music,
// previews) or PCM floats (short effects). Immutable once made; share through shared_ptr.
// Loading an MP3 checks it really decodes: the magic, the stream format and that the decoded
// sample count reaches the reported length (a truncated download is refused).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace pj {

class AudioClip {
public:
    // nullptr (and *error set) when the bytes are not a whole, decodable MP3. Decodes the file
    // once to check it (about 0.2 s for a 3-minute song); call it where a hitch is acceptable.
    static std::shared_ptr<AudioClip> FromMp3(std::string name, std::vector<uint8_t> bytes, std::string* error = nullptr);
    static std::shared_ptr<AudioClip> FromMp3File(const std::string& path, std::string* error = nullptr);
    // Interleaved floats in [-1, 1]; nullptr when channels/frequency are not positive.
    static std::shared_ptr<AudioClip> FromPcm(std::string name, std::vector<float> interleaved, int channels, int frequency);

    const std::string& name() const { return name_; }
    float length() const { return static_cast<float>(lengthSeconds_); } // seconds
    double lengthAsDouble() const { return lengthSeconds_; }
    int frequency() const { return frequency_; }
    int channels() const { return channels_; }
    int64_t samples() const { return frames_; } // per channel
    bool IsCompressed() const { return compressed_ != nullptr; }
    // MP3 bytes (empty pointer for PCM clips); give these to an Mp3Decoder.
    const std::shared_ptr<const std::vector<uint8_t>>& CompressedBytes() const { return compressed_; }
    const std::vector<float>& Pcm() const { return pcm_; }

private:
    std::string name_;
    double lengthSeconds_ = 0;
    int frequency_ = 0;
    int channels_ = 0;
    int64_t frames_ = 0;
    std::shared_ptr<const std::vector<uint8_t>> compressed_;
    std::vector<float> pcm_;
};

} // namespace pj
