// Analytics summary: reading lines and ordering counts.
#include "tools/analytics_summary/summary.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace pj::tools {

// Adds to what `s` already holds, so several files can go into one Summary. Blank lines count
// neither as events nor as bad lines.
void AddLines(Summary& s, std::string_view text) {
    while (!text.empty()) {
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty()) continue;
        // The last argument turns exceptions off: broken JSON gives a discarded value instead.
        const nlohmann::json j = nlohmann::json::parse(line.begin(), line.end(), nullptr, false);
        // The order matters: [] on a const object requires the key to exist, so contains() is
        // asked first.
        if (j.is_discarded() || !j.is_object() || !j.contains("name") || !j["name"].is_string()) {
            ++s.badLines;
            continue;
        }
        ++s.events;
        ++s.counts[j["name"].get<std::string>()];
        // "stream" is optional, so the stream counts can add up to less than `events`.
        if (auto it = j.find("stream"); it != j.end() && it->is_string()) ++s.streams[it->get<std::string>()];
    }
}

std::vector<std::pair<std::string, std::uint64_t>> ByCount(const Summary& s) {
    std::vector<std::pair<std::string, std::uint64_t>> rows(s.counts.begin(), s.counts.end());
    // The map hands over its rows sorted by name and a stable sort keeps that order among equals:
    // a:2, b:5, c:2 becomes b, a, c.
    std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    return rows;
}

std::string Report(const Summary& s) {
    std::string out = std::to_string(s.events) + " events";
    for (const auto& [stream, n] : s.streams) out += ", " + std::to_string(n) + " " + stream;
    if (s.badLines) out += "; " + std::to_string(s.badLines) + " lines not read";
    out += "\n";
    for (const auto& [name, n] : ByCount(s)) out += std::to_string(n) + "\t" + name + "\n";
    return out;
}

} // namespace pj::tools
