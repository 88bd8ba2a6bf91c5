// NoteGeneration::LoadFileContent: decrypt, then hand the plain bytes to the generator.
#include "content/note_generation.h"

#include <any>

#include "content/content_note_generator.h"
#include "content/crypto_helper.h"

namespace com::Brindle::Data {

// Decrypts the data, wraps the plain bytes in the std::any the generator expects and runs it at
// once. The lambdas hold the caller's callbacks by reference, which works because they run before
// this returns, and they test for an empty callback; progress is dropped.
void NoteGeneration::LoadFileContent(std::span<const std::uint8_t> data, Difficulty difficulty,
                                     const NotesCallback& callbackNoteData, const ErrorLog& errorLog) {
    std::any plain(Content::CryptoHelper::DeCryptContentFile(data));
    ContentNoteGenerator generator;
    generator.GenerateNotes(
        plain, difficulty, [](float, const std::vector<NoteData>&) {},
        [&](const std::vector<NoteData>& notes) {
            if (callbackNoteData) callbackNoteData(notes);
        },
        [&](const std::string& text) {
            if (errorLog) errorLog(text);
        });
}

} // namespace com::Brindle::Data
