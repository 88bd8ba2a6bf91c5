// Dotted version numbers of the downloaded data ("2.0", "2.10", "1.2.3.4"): two to four
// non-negative integers separated by "."; 2.10 is newer than 2.9. Missing parts count as 0.
// Deliberately no suffixes ("2.1-beta") or signs: such a text is not a version.
#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace pj {

std::optional<std::array<int, 4>> ParseDottedVersion(std::string_view text);
// -1, 0 or 1 as a is older than, equal to or newer than b; none when either is not a version.
std::optional<int> CompareDottedVersions(std::string_view a, std::string_view b);

} // namespace pj
