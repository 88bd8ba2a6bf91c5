// Fuzzes the MIDI reader on raw bytes: load, merge, then query the merged and original events.
// A MidiLoadError is the expected outcome for most inputs; anything else is a finding.
#include <cstddef>
#include <cstdint>
#include <span>

#include "content/binary_content_file.h"

using namespace com::Brindle::Synth::BinaryContent;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        BinaryContentFile file(std::span<const std::uint8_t>(data, size));
        auto* merged = file.CombinedTrack();
        std::size_t count = 0;
        for (const auto& t : file.tracks) count += t.midiEvents.size();
        if (merged != nullptr && merged->midiEvents.size() != count) __builtin_trap();
        const auto merged1 = file.getAllMidiEventsofType(BinaryContentHelper::MidiChannelEvent::Note_On,
                                                         BinaryContentHelper::MidiMetaEvent::None, false);
        const auto original = file.getAllMidiEventsofType(BinaryContentHelper::MidiChannelEvent::Note_On,
                                                          BinaryContentHelper::MidiMetaEvent::None, true);
        if (merged1.size() != original.size()) __builtin_trap();
        const auto tempos = file.getAllMidiEventsofType(BinaryContentHelper::MidiChannelEvent::None,
                                                        BinaryContentHelper::MidiMetaEvent::Tempo, true);
        for (auto* e : tempos) {
            if (!e->Parameters[0].Holds<std::uint32_t>()) __builtin_trap();
        }
    } catch (const MidiLoadError&) {}
    return 0;
}
