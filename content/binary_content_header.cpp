// BinaryContentHeader's format rule.
#include "content/binary_content_header.h"

namespace com::Brindle::Synth::BinaryContent {

// A file whose format word is 3 keeps SingleTrack, because LoadFrom resets the header before
// calling this.
void BinaryContentHeader::setMidiFormat(std::int32_t format) {
    if (format >= 0 && format <= 2) MidiFormat = static_cast<BinaryContentHelper::MidiFormat>(format);
}

} // namespace com::Brindle::Synth::BinaryContent
