// SongAudioProblem through the engine's MP3 decoder: its scan counts the frames really there
// (mpg123 alone reports the tag's length for a cut file), and a full decode must give as many.
#include "data/song_audio_check.h"

#include <memory>
#include <vector>

#include "engine/audio/mp3_decoder.h"

namespace pj {

std::string SongAudioProblem(std::span<const std::uint8_t> bytes) {
    Mp3Decoder decoder;
    std::string why;
    if (!decoder.Open(std::make_shared<const std::vector<std::uint8_t>>(bytes.begin(), bytes.end()), &why))
        return "not a playable MP3 (" + why + ")";
    const std::int64_t scanned = decoder.LengthFrames();
    if (decoder.HasLengthTag() && scanned != decoder.HeaderLengthFrames())
        return "cut or damaged: its frames hold " + std::to_string(scanned) + " of the " +
               std::to_string(decoder.HeaderLengthFrames()) + " samples its tag states";
    const std::int64_t decoded = decoder.CountDecodableFrames();
    if (decoded != scanned)
        return "damaged: it decodes to " + std::to_string(decoded) + " of its " + std::to_string(scanned) + " samples" +
               (decoder.LastError().empty() ? std::string() : " (" + decoder.LastError() + ")");
    return {};
}

} // namespace pj
