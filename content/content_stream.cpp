// ContentStream reads.
#include "content/content_stream.h"

#include <algorithm>

#include "content/binary_content_file.h"

namespace com::Brindle::Synth::BinaryContent {

// Both reads advance one shared position and return views into the borrowed bytes; Read cuts the
// count to what remains, while ReadExact checks first, so its throw leaves the position unmoved.
std::span<const std::uint8_t> ContentStream::Read(std::size_t count) {
    const std::size_t n = std::min(count, Remaining());
    auto out = bytes_.subspan(position_, n);
    position_ += n;
    return out;
}

std::span<const std::uint8_t> ContentStream::ReadExact(std::size_t count) {
    if (count > Remaining()) throw BinaryContentError("Unexpected end of MIDI data");
    return Read(count);
}

} // namespace com::Brindle::Synth::BinaryContent
