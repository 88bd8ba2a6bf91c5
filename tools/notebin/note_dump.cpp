// Builds the `notebin dump` text by running generation once per difficulty.
#include "tools/notebin/note_dump.h"

#include <any>
#include <cstdio>
#include <stdexcept>
#include <vector>

#include "content/content_note_generator.h"

namespace com::Brindle::Content {
namespace {

using Data::Difficulty;
using Data::NoteData;

// Renders the notes of every difficulty as text, running one generator over the same MIDI bytes
// for each enum value in turn. The enum value doubles as the index into this table, so the names
// must keep the enum's order and cover every value below NUM_TYPE.
constexpr const char* kDifficultyNames[] = {"SuperEasy", "Easy", "Normal", "Advanced", "SuperHard"};

} // namespace

std::string FormatNoteDump(std::span<const std::uint8_t> midiBytes) {
    const std::any source(std::vector<std::uint8_t>(midiBytes.begin(), midiBytes.end()));
    std::string out = "notebin-dump 1\n";
    Data::ContentNoteGenerator generator;
    for (int d = 0; d < static_cast<int>(Difficulty::NUM_TYPE); ++d) {
        // Both start empty for each difficulty, so no result carries over. They are read right
        // after GenerateNotes returns, which relies on its callbacks having run by then.
        std::vector<NoteData> notes;
        std::string error;
        generator.GenerateNotes(
            source, static_cast<Difficulty>(d), nullptr, [&](const std::vector<NoteData>& list) { notes = list; },
            [&](const std::string& text) { error = text; });
        // Turns the generator's error callback into an exception, so no partial dump is returned.
        if (!error.empty()) throw std::runtime_error(error);
        char line[160];
        std::snprintf(line, sizeof line, "difficulty %d %s %zu\n", d, kDifficultyNames[d], notes.size());
        out += line;
        for (const auto& n : notes) {
            std::snprintf(line, sizeof line, "note %d %.6f %d %.6f %s\n", n.noteOrder, static_cast<double>(n.timeAppear),
                          n.nodeID, static_cast<double>(n.duration), n.type == Data::NoteDataType::Multi ? "Multi" : "Single");
            out += line;
        }
    }
    return out;
}

} // namespace com::Brindle::Content
