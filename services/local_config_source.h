// LocalConfigSource: the remote configuration as this device knows it without a network — an
// optional flat JSON object of keys and values beside the song store. It answers at once at
// start, so the tuning values are filled in the first frame rather than after the one-second
// forced refresh; a real remote source answering later simply raises another update.
// Deliberately no fetching: a missing or unreadable file answers with no values (logged).
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace pj {

class LocalConfigSource {
public:
    using Values = std::map<std::string, std::string, std::less<>>;
    // Strings, numbers and booleans of a flat object, as texts; anything else is an error.
    static bool Parse(std::string_view json, Values& out, std::string* error);
    // Reads `path` (absent is fine) and hands the values to RemoteConfig, raising its update.
    static void Answer(const std::string& path);
};

} // namespace pj
