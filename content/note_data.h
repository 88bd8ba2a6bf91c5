// The game's note record and the difficulty and note-type enumerations shared with the track
// builder. Plain data: every field starts at zero/false.
#pragma once

#include <cstdint>

namespace com::Brindle::Data {

enum class Difficulty : std::int32_t { SuperEasy = 0, Easy = 1, Normal = 2, Advanced = 3, SuperHard = 4, NUM_TYPE = 5 };

enum class NoteDataType : std::int32_t { Single = 0, Multi = 1, Slash = 2, Shake = 3 };

struct NoteData {
    float timeAppear = 0.0f; // seconds from the song start to the note-on
    std::int32_t nodeID = 0; // MIDI note number
    float duration = 0.0f; // seconds held; 0 for a short note
    std::int32_t stringIndex = 0; // nodeID % 12
    std::int32_t noteOrder = 0; // index in the generated list
    NoteDataType type = NoteDataType::Single;
    bool isSlash = false;
    bool isShake = false;
    std::int32_t numberNoteID = 0;
};

} // namespace com::Brindle::Data
