// Clip streams: MP3 through the engine's decoder, PCM straight from the clip.
#include "platform/desktop/clip_streams.h"

#include "engine/log.h"

#include <algorithm>
#include <cstring>

namespace pj::desktop {

// Turns an engine clip into a PcmStream that delivers interleaved float frames on demand.
// OpenClipStream picks the kind: compressed clips go to an MP3 decoder, the rest are copied from
// memory, and formats other than mono or stereo are refused before a stream is handed out. From
// then on Read is pulled repeatedly, with 0 frames meaning the end, and Seek moves the read point.
std::unique_ptr<Mp3ClipStream> Mp3ClipStream::Open(std::shared_ptr<const AudioClip> clip, std::string* error) {
    auto s = std::make_unique<Mp3ClipStream>();
    s->clip_ = std::move(clip);
    std::string why;
    if (!s->clip_ || !s->decoder_.Open(s->clip_->CompressedBytes(), &why)) {
        if (error) {
            *error = why.empty() ? "no clip" : why;
        }
        return nullptr;
    }
    if (s->decoder_.channels() < 1 || s->decoder_.channels() > 2) {
        if (error) {
            *error = "unsupported channel count " + std::to_string(s->decoder_.channels());
        }
        return nullptr;
    }
    return s;
}

std::size_t Mp3ClipStream::Read(float* dst, std::size_t frames) {
    const std::size_t got = decoder_.Read(dst, frames);
    // Zero frames is also the normal end, so only a decoder error text marks a broken file.
    if (got == 0 && !reported_ && !decoder_.LastError().empty()) {
        // Audio thread: one line per stream, the mixer then treats it as the end.
        reported_ = true;
        Log::Warn("Audio: " + clip_->name() + " stops early: " + decoder_.LastError());
    }
    return got;
}

std::size_t PcmClipStream::Read(float* dst, std::size_t frames) {
    const auto ch = static_cast<std::int64_t>(std::max(1, clip_->channels()));
    const std::int64_t total = static_cast<std::int64_t>(clip_->Pcm().size()) / ch;
    // Bounded by what is left: with 100 frames remaining and 512 asked for, 100 are copied, and
    // the next call returns 0.
    const std::int64_t n = std::clamp<std::int64_t>(total - pos_, 0, static_cast<std::int64_t>(frames));
    if (n > 0) {
        std::memcpy(dst, clip_->Pcm().data() + pos_ * ch, static_cast<std::size_t>(n * ch) * sizeof(float));
        pos_ += n;
    }
    return static_cast<std::size_t>(n);
}

bool PcmClipStream::Seek(std::int64_t frame) {
    const auto ch = static_cast<std::int64_t>(std::max(1, clip_->channels()));
    const std::int64_t total = static_cast<std::int64_t>(clip_->Pcm().size()) / ch;
    // The end itself is a valid position; Read then returns 0 until the next Seek.
    pos_ = std::clamp<std::int64_t>(frame, 0, total);
    return true;
}

std::unique_ptr<PcmStream> OpenClipStream(std::shared_ptr<const AudioClip> clip, std::string* error) {
    if (!clip) {
        if (error) {
            *error = "no clip";
        }
        return nullptr;
    }
    if (clip->IsCompressed()) {
        return Mp3ClipStream::Open(std::move(clip), error);
    }
    if (clip->channels() < 1 || clip->channels() > 2 || clip->frequency() <= 0) {
        if (error) {
            *error = "unsupported PCM format";
        }
        return nullptr;
    }
    return std::make_unique<PcmClipStream>(std::move(clip));
}

} // namespace pj::desktop
