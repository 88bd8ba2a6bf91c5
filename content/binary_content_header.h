// The MThd values the reader keeps: ticks per quarter note, format and time format.
// The division number is stored as it stands, not interpreted for SMPTE time.
#pragma once

#include <cstdint>

#include "content/binary_content_helper.h"

namespace com::Brindle::Synth::BinaryContent {

class BinaryContentHeader {
public:
    std::int32_t deltaTicksPerQuarterNote = 0; // low 15 bits of the division word
    BinaryContentHelper::MidiFormat MidiFormat = BinaryContentHelper::MidiFormat::SingleTrack;
    BinaryContentHelper::MidiTimeFormat TimeFormat = BinaryContentHelper::MidiTimeFormat::TicksPerBeat;

    // Keeps the format only when it is 0, 1 or 2; anything else leaves it unchanged.
    void setMidiFormat(std::int32_t format);
};

} // namespace com::Brindle::Synth::BinaryContent
