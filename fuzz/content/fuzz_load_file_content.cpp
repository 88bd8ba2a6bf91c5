// Fuzzes NoteGeneration::LoadFileContent on raw bytes, as a downloaded note file would arrive.
// Most inputs stop at the padding check; fuzz_encrypted_note_file covers what lies behind it.
#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>

#include "content/content_log.h"
#include "content/note_generation.h"

using namespace com::Brindle::Data;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = [] {
        com::Brindle::Content::SetContentLogSink([](com::Brindle::Content::ContentLogLevel, std::string_view) {});
        return true;
    }();
    (void)quiet;
    try {
        NoteGeneration::LoadFileContent(std::span<const std::uint8_t>(data, size), Difficulty::Easy, nullptr, nullptr);
    } catch (const std::runtime_error&) { // decryption or reader failure
    } catch (const std::logic_error&) { // unpaired note-off, untimeable file
    }
    return 0;
}
