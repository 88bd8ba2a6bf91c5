// The game's entry point for a song's note file: decrypt, read the MIDI, generate the notes of
// one difficulty, all before the call returns. Failures of decryption (ContentDecryptError),
// reading (MidiLoadError) and note pairing are thrown to the caller, with no callback.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "content/note_data.h"

namespace com::Brindle::Data {

class NoteGeneration {
public:
    using NotesCallback = std::function<void(const std::vector<NoteData>& notes)>;
    using ErrorLog = std::function<void(const std::string& text)>;

    // Either callback may be empty. errorLog hears only "MIDI file is empty".
    static void LoadFileContent(std::span<const std::uint8_t> data, Difficulty difficulty, const NotesCallback& callbackNoteData,
                                const ErrorLog& errorLog);
};

} // namespace com::Brindle::Data
