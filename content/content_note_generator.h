// Turns plain MIDI bytes into the notes of one difficulty: picks the first tempo, merges the
// tracks, pairs note-ons with note-offs (last in, first out per note number) and converts ticks
// to seconds. Stateless; results go out through callbacks before GenerateNotes returns.
// Deliberately no tempo map: the whole song is timed at its first tempo.
#pragma once

#include <any>
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "content/note_data.h"

namespace com::Brindle::Data {

class ContentNoteGenerator {
public:
    using ProgressCallback = std::function<void(float progress, const std::vector<NoteData>& notes)>;
    using CompleteCallback = std::function<void(const std::vector<NoteData>& notes)>;
    using ErrorCallback = std::function<void(const std::string& text)>;

    // Inclusive note ranges per difficulty, indexed by Difficulty.
    static constexpr std::array<std::uint8_t, 5> lowestNotes{60, 72, 84, 96, 120};
    static constexpr std::array<std::uint8_t, 5> highestNotes{64, 76, 88, 102, 124};

    // source must hold a std::vector<std::uint8_t> of MIDI bytes; any other held type throws
    // std::bad_any_cast. An empty std::any or an empty vector logs a warning and calls
    // OnError("MIDI file is empty"). Reader failures (MidiLoadError) and unpaired note-offs
    // (std::out_of_range) are thrown without any callback. Every callback may be empty.
    void GenerateNotes(const std::any& source, Difficulty difficulty, const ProgressCallback& OnProgress,
                       const CompleteCallback& OnComplete, const ErrorCallback& OnError) const;

    // The first range (from SuperEasy up) holding the note; Easy when none does.
    static Difficulty GetSuitableDifficulty(std::uint8_t note);
};

} // namespace com::Brindle::Data
