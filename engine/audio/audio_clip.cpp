// AudioClip loading. An MP3 is accepted only if it decodes to the end: the magic, the
// format and a full decode whose sample count reaches the reported length (a download cut
// short still reports the whole length from its header).
#include "engine/audio/audio_clip.h"

#include <algorithm>
#include <fstream>
#include <iterator>

#include "engine/audio/mp3_decoder.h"

namespace pj {

std::shared_ptr<AudioClip> AudioClip::FromMp3(std::string name, std::vector<uint8_t> bytes, std::string* error) {
    auto shared = std::make_shared<const std::vector<uint8_t>>(std::move(bytes));
    Mp3Decoder dec;
    if (!dec.Open(shared, error)) return nullptr;
    int64_t decodable = dec.CountDecodableFrames();
    // The scan counts the frames present; only a length tag remembers what the whole file had.
    // A whole tagged file decodes to exactly its tag's length (a cut-off last frame also
    // loses the gapless trim, so it shows up as a different length, not a shorter one).
    int64_t expected = dec.HasLengthTag() ? dec.HeaderLengthFrames() : dec.LengthFrames();
    bool whole = dec.HasLengthTag() ? (decodable == expected && dec.LengthFrames() == expected) : decodable >= expected;
    if (!whole) {
        if (error)
            *error = "truncated or damaged MP3: decodes " + std::to_string(decodable) + " of " + std::to_string(expected) +
                     " samples" + (dec.LastError().empty() ? "" : " (" + dec.LastError() + ")");
        return nullptr;
    }
    auto clip = std::make_shared<AudioClip>();
    clip->name_ = std::move(name);
    clip->frequency_ = dec.sampleRate();
    clip->channels_ = dec.channels();
    clip->frames_ = dec.LengthFrames();
    clip->lengthSeconds_ = dec.LengthSeconds();
    clip->compressed_ = std::move(shared);
    return clip;
}

std::shared_ptr<AudioClip> AudioClip::FromMp3File(const std::string& path, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error) *error = "cannot open " + path;
        return nullptr;
    }
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string name = path;
    if (auto slash = name.find_last_of('/'); slash != std::string::npos) name = name.substr(slash + 1);
    return FromMp3(std::move(name), std::move(bytes), error);
}

std::shared_ptr<AudioClip> AudioClip::FromPcm(std::string name, std::vector<float> interleaved, int channels, int frequency) {
    if (channels <= 0 || frequency <= 0) return nullptr;
    auto clip = std::make_shared<AudioClip>();
    clip->name_ = std::move(name);
    clip->channels_ = channels;
    clip->frequency_ = frequency;
    clip->frames_ = static_cast<int64_t>(interleaved.size() / static_cast<size_t>(channels));
    clip->lengthSeconds_ = static_cast<double>(clip->frames_) / frequency;
    clip->pcm_ = std::move(interleaved);
    return clip;
}

} // namespace pj
