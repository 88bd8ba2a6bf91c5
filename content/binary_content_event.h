// One MIDI event as read: its times, its kind and its decoded values. A plain record; the
// reader fills it and BinaryContentFile owns it. Parameters slots hold an integer, a real,
// a text or a byte array (see ParameterValue); unused slots are empty. 64 bytes: a new event is
// all zero bits, and a song's events fill one block with no per-event allocation.
#pragma once

#include <array>
#include <cstdint>

#include "content/binary_content_helper.h"
#include "content/parameter_value.h"

namespace com::Brindle::Synth::BinaryContent {

class BinaryContentEvent {
public:
    // User-provided so that emplace_back() does not zero-fill the whole record before the member
    // initialisers run again (measurable with thousands of events per song).
    BinaryContentEvent() {} // NOLINT(modernize-use-equals-default)

    std::uint32_t sampleTime = 0; // delta as read; after a merge, delta in the merged sequence
    std::uint32_t deltaTime = 0; // delta as read, never changed
    std::uint64_t deltaTimeFromStart = 0; // absolute tick within its track, never changed
    BinaryContentHelper::MidiMetaEvent midiMetaEvent = BinaryContentHelper::MidiMetaEvent::None;
    BinaryContentHelper::MidiChannelEvent midiChannelEvent = BinaryContentHelper::MidiChannelEvent::None;
    // Small integers (channel, note, lengths, tempo) are std::uint32_t; the pitch bend is a double.
    std::array<ParameterValue, 5> Parameters;
    std::uint8_t parameter1 = 0;
    std::uint8_t parameter2 = 0;
    std::uint8_t channel = 0;

    // True for everything that is not a meta event, system-exclusive events included.
    bool isChannelEvent() const;
};

static_assert(sizeof(BinaryContentEvent) == 64, "keep events compact: a song holds thousands");

} // namespace com::Brindle::Synth::BinaryContent
