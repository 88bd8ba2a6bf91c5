// BinaryContentEvent's one rule.
#include "content/binary_content_event.h"

namespace com::Brindle::Synth::BinaryContent {

// Reads only midiMetaEvent, so a newly constructed event, still None, already answers true.
bool BinaryContentEvent::isChannelEvent() const { return midiMetaEvent == BinaryContentHelper::MidiMetaEvent::None; }

} // namespace com::Brindle::Synth::BinaryContent
