// ShellValues: reading shell.json.
#include "scenes/shell_values.h"

#include <map>

#include <nlohmann/json.hpp>

#include "engine/file_system.h"
#include "engine/log.h"
#include "scenes/scene_values.h"

namespace pj {

// Turns shell.json into a ShellValues and keeps one result per assets folder. Get looks in its
// static map first; on a miss it reads the file, passes the text to Parse and stores what comes
// back, built-in values included, so a bad file is logged once and later edits wait for a restart.
// Parse starts from the built-in values: an optional key that is missing keeps its default, while
// a missing section throws.
ShellValues ShellValues::Parse(const std::string& jsonText, std::string* error) {
    ShellValues v;
    try {
        const auto j = nlohmann::json::parse(jsonText);
        v.minLoadingTime = j.at("loading").value("minLoadingTime", v.minLoadingTime);
        const auto& f = j.at("fader");
        std::vector<Keyframe> keys;
        for (const auto& k : f.at("curve"))
            keys.push_back({k.at(0).get<float>(), k.at(1).get<float>(), k.at(2).get<float>(), k.at(3).get<float>()});
        // An empty key list keeps the built-in ease curve instead of replacing it with a curve
        // that has no keys.
        if (!keys.empty()) v.fadeCurve = AnimationCurve(std::move(keys));
        v.loadSongTime = f.value("loadSongTime", v.loadSongTime);
        const auto& h = j.at("home");
        const auto& bgs = h.at("tabBackgrounds");
        // Stops at the shorter of the two: three names in the file leave the last two tabs on
        // their built-in gradient, and a sixth is ignored.
        for (size_t i = 0; i < v.tabBackgrounds.size() && i < bgs.size(); ++i) v.tabBackgrounds[i] = bgs.at(i).get<std::string>();
        for (const auto& d : h.at("themeDisks")) {
            std::array<Color, 2> c{Color::white(), Color::black()};
            ParseColor(d.at(0).get<std::string>(), c[0]);
            ParseColor(d.at(1).get<std::string>(), c[1]);
            v.themeDisks.push_back(c);
        }
        const auto& s = j.at("settings");
        v.packageId = s.value("packageId", v.packageId);
        v.storeHost = s.value("storeHost", v.storeHost);
        v.leaderboardId = s.value("leaderboardId", v.leaderboardId);
    } catch (const std::exception& e) {
        if (error) *error = e.what();
        // Starts afresh rather than returning v, which may be half filled by now.
        return ShellValues{};
    }
    return v;
}

const ShellValues& ShellValues::Get(const std::string& assetsFolder) {
    static std::map<std::string, ShellValues> cache;
    auto it = cache.find(assetsFolder);
    if (it != cache.end()) return it->second;
    const std::string path = assetsFolder + "/scenes/shell.json";
    ShellValues v;
    if (auto text = FileSystem::ReadAllText(path)) {
        std::string error;
        v = Parse(*text, &error);
        if (!error.empty()) Log::Error("Pondjump ShellValues: " + path + ": " + error + "; built-in values used");
    } else {
        Log::Error("Pondjump ShellValues: cannot read " + path + "; built-in values used");
    }
    // Map entries do not move when others are added, so callers may hold on to the reference.
    return cache.emplace(assetsFolder, std::move(v)).first->second;
}

} // namespace pj
