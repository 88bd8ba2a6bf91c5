// Dotted version numbers: parse and compare part by part.
#include "data/dotted_version.h"

#include <charconv>

namespace pj {

// Turns dotted text into four integers and orders two such texts by the first part that differs.
// Parts the text lacks stay 0, so "2.0" and "2.0.0" compare equal.
std::optional<std::array<int, 4>> ParseDottedVersion(std::string_view text) {
    std::array<int, 4> parts{};
    size_t count = 0;
    size_t i = 0;
    while (true) {
        size_t dot = text.find('.', i);
        std::string_view part = text.substr(i, dot == std::string_view::npos ? std::string_view::npos : dot - i);
        // The count test comes first, so a fifth part is refused before it could index past the
        // array. from_chars accepts a minus sign, hence the digit test.
        if (count == 4 || part.empty() || part.front() < '0' || part.front() > '9') return std::nullopt;
        auto [ptr, ec] = std::from_chars(part.data(), part.data() + part.size(), parts[count]);
        if (ec != std::errc() || ptr != part.data() + part.size()) return std::nullopt;
        ++count;
        if (dot == std::string_view::npos) break;
        i = dot + 1;
    }
    if (count < 2) return std::nullopt;
    return parts;
}

std::optional<int> CompareDottedVersions(std::string_view a, std::string_view b) {
    auto va = ParseDottedVersion(a);
    auto vb = ParseDottedVersion(b);
    if (!va || !vb) return std::nullopt;
    for (size_t i = 0; i < 4; ++i)
        if ((*va)[i] != (*vb)[i]) return (*va)[i] < (*vb)[i] ? -1 : 1;
    return 0;
}

} // namespace pj
