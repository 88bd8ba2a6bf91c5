// Fuzzes the MP3 path of the audio engine: Mp3Decoder::Open on arbitrary bytes, a bounded full
// decode (float and int16), a few seeks chosen from the input, and AudioClip::FromMp3.
// Deliberately checks only invariants the decoder promises (frames never exceed what was asked,
// positions stay within the stream); libmpg123 itself is not instrumented.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/mp3_decoder.h"
#include "tests/support/fuzz_check.h"

namespace {

// Keeps one input's work small: a few seconds of audio at most.
constexpr int64_t kMaxFramesPerInput = 1 << 18;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto bytes = std::make_shared<const std::vector<uint8_t>>(data, data + size);
    pj::Mp3Decoder dec;
    std::string error;
    if (dec.Open(bytes, &error)) {
        Check(dec.sampleRate() > 0 && dec.channels() > 0 && dec.LengthFrames() > 0);
        const size_t ch = static_cast<size_t>(dec.channels());
        std::vector<float> buf(1152 * ch);
        std::vector<int16_t> buf16(1152 * ch);
        int64_t total = 0;
        while (total < kMaxFramesPerInput) {
            const size_t got = dec.Read(buf.data(), 1152);
            Check(got <= 1152);
            if (got == 0) break;
            total += static_cast<int64_t>(got);
        }
        // What plays never runs past the length (a format change midway ends the stream).
        Check(total <= dec.LengthFrames());
        // Seek targets from the last input bytes, plus the edges and past the end.
        const int64_t len = dec.LengthFrames();
        int64_t targets[] = {0, len / 2, len, len + 1000, -5, 0};
        if (size >= 2) targets[5] = (static_cast<int64_t>(data[size - 1]) << 8 | data[size - 2]) % (len + 1);
        for (int64_t t : targets) {
            if (dec.Seek(t)) {
                // Sample-exact: the position is the target, clamped to the stream.
                Check(dec.Tell() == std::clamp<int64_t>(t, 0, len));
                const size_t got = dec.ReadS16(buf16.data(), 1152);
                Check(got <= 1152);
            }
        }
        if (len <= kMaxFramesPerInput) {
            const int64_t before = dec.Tell();
            const int64_t decodable = dec.CountDecodableFrames();
            Check(decodable >= 0 && decodable <= len && dec.Tell() == before);
        }
        dec.Close();
        Check(!dec.IsOpen() && dec.Read(buf.data(), 16) == 0);
    }
    // A full check decode; bounded because a small input cannot hold a long stream of frames.
    if (size <= 64 * 1024) {
        auto clip = pj::AudioClip::FromMp3("fuzz.mp3", std::vector<uint8_t>(data, data + size), &error);
        if (clip) {
            Check(clip->frequency() > 0 && clip->channels() > 0 && clip->samples() > 0);
            // What the clip accepts, a decoder opens with the same format and length.
            pj::Mp3Decoder again;
            Check(again.Open(clip->CompressedBytes()) && again.sampleRate() == clip->frequency() &&
                  again.channels() == clip->channels() && again.LengthFrames() == clip->samples());
        }
    }
    return 0;
}
