// The analytics summary: event counts per name from the JSON lines the game's analytics files
// hold (one event object per line, its name under "name"). Lines that are not such an object
// are counted, never fatal. Deliberately nothing of the game: tools and tests use it alone.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pj::tools {

struct Summary {
    std::map<std::string, std::uint64_t> counts; // per event name
    std::map<std::string, std::uint64_t> streams; // per stream ("engine", "cloud", ...)
    std::uint64_t events = 0;
    std::uint64_t badLines = 0; // not JSON, not an object, or no text "name"
};

// Adds the lines of `text` (a whole file or a piece of one ending at a line break).
void AddLines(Summary& s, std::string_view text);
// Names by count, most first; equal counts by name.
std::vector<std::pair<std::string, std::uint64_t>> ByCount(const Summary& s);
// The report the tool prints.
std::string Report(const Summary& s);

} // namespace pj::tools
