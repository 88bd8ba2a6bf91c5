// Fuzzes note generation on plain MIDI bytes for every difficulty. Expected failures: reader
// failures, unpaired note-offs and untimeable files; anything else is a finding.
#include <any>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <vector>

#include "content/binary_content_file.h"
#include "content/content_log.h"
#include "content/content_note_generator.h"

using namespace com::Brindle::Data;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = [] {
        com::Brindle::Content::SetContentLogSink([](com::Brindle::Content::ContentLogLevel, std::string_view) {});
        return true;
    }();
    (void)quiet;
    const std::any source(std::vector<std::uint8_t>(data, data + size));
    for (int d = 0; d <= static_cast<int>(Difficulty::NUM_TYPE); ++d) {
        try {
            ContentNoteGenerator().GenerateNotes(
                source, static_cast<Difficulty>(d), nullptr,
                [&](const std::vector<NoteData>& notes) {
                    for (std::size_t i = 0; i < notes.size(); ++i) {
                        if (notes[i].noteOrder != static_cast<int>(i) || !(notes[i].duration >= 0.0f)) __builtin_trap();
                    }
                },
                nullptr);
        } catch (const com::Brindle::Synth::BinaryContent::MidiLoadError&) {
            return 0; // the same for every difficulty
        } catch (const std::out_of_range&) {
        } catch (const std::domain_error&) {}
    }
    return 0;
}
