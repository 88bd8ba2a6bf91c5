// Catalogue reader: the text of "songconfig.json" (a JSON array of flat song records) into a
// SongMap, in one streaming pass. The catalogue comes from a remote store, so every record is
// checked on its own: a bad record is skipped and a bad optional field takes a safe value,
// each with a note; only text that is not a JSON array fails as a whole.
// Deliberately no logging here: the caller decides where notes go.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "data/song_map.h"

namespace pj {

struct CatalogueReadResult {
    bool ok = false; // false: not JSON, or not an array; the map is then left empty
    std::string error; // why, when not ok
    int records = 0; // elements of the array
    int skipped = 0; // elements that became no song
    int fieldsReplaced = 0;
    // What was skipped or replaced and why, for the log. Only the first kMaxNotes are kept
    // (a hostile file could hold a million bad records); `skipped` and `fieldsReplaced` count all.
    std::vector<std::string> notes;
    static constexpr size_t kMaxNotes = 20;
};

// Tempo bounds of a catalogue song; any other tempo (or one that is not a finite number)
// plays at kFallbackBmp.
inline constexpr double kMinBmp = 30.0;
inline constexpr double kMaxBmp = 300.0;
inline constexpr float kFallbackBmp = 100.0f;

// Fills `out` (cleared first). Per record, in array order, a later record with a path seen
// before replaces the earlier one at its position. A record is skipped when it is not an
// object, has no text "path", its path is not a song file name, its non-empty "pathServer" is
// not a safe remote name, or its "diamonds" is not a whole number from 0 to 2^31-1 (a price
// that cannot be read must not make a song free). Other fields that are of the wrong kind or
// out of range take: "bmp" 100 (also outside 30-300 or not finite), "startTime" 0 (not
// finite), "version" and "theme" 0 (not a whole 32-bit number), texts empty. Missing fields
// keep the record's defaults; unknown keys are ignored.
CatalogueReadResult ReadCatalogue(std::string_view text, SongMap& out);

} // namespace pj
