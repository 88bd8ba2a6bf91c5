// PCM streams over engine audio clips: an MP3 clip decoded on the audio thread by its own
// Mp3Decoder, and a PCM clip read from memory. Both keep the clip alive while they play.
// Deliberately no caching of decoded audio: music streams, effects are already PCM.
#pragma once

#include "engine/audio/audio_clip.h"
#include "engine/audio/mp3_decoder.h"
#include "platform/desktop/pcm_stream.h"

#include <memory>
#include <string>

namespace pj::desktop {

class Mp3ClipStream final : public PcmStream {
public:
    // Null with *error set when the clip's bytes do not open.
    static std::unique_ptr<Mp3ClipStream> Open(std::shared_ptr<const AudioClip> clip, std::string* error);
    int SampleRate() const override { return decoder_.sampleRate(); }
    int Channels() const override { return decoder_.channels(); }
    std::size_t Read(float* dst, std::size_t frames) override;
    bool Seek(std::int64_t frame) override { return decoder_.Seek(frame); }
    std::int64_t LengthFrames() const override { return decoder_.LengthFrames(); }

private:
    std::shared_ptr<const AudioClip> clip_;
    Mp3Decoder decoder_;
    bool reported_ = false;
};

class PcmClipStream final : public PcmStream {
public:
    explicit PcmClipStream(std::shared_ptr<const AudioClip> clip) : clip_(std::move(clip)) {}
    int SampleRate() const override { return clip_->frequency(); }
    int Channels() const override { return clip_->channels(); }
    std::size_t Read(float* dst, std::size_t frames) override;
    bool Seek(std::int64_t frame) override;
    std::int64_t LengthFrames() const override { return clip_->samples(); }

private:
    std::shared_ptr<const AudioClip> clip_;
    std::int64_t pos_ = 0;
};

// The right stream for a clip; null (with *error) when it cannot play.
std::unique_ptr<PcmStream> OpenClipStream(std::shared_ptr<const AudioClip> clip, std::string* error);

} // namespace pj::desktop
