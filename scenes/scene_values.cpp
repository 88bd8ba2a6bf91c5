// SceneValues: JSON reading of the scene values.
#include "scenes/scene_values.h"

#include <cstdlib>
#include <map>
#include <nlohmann/json.hpp>

#include "engine/file_system.h"
#include "engine/log.h"

namespace pj {

// Reads the play scenes' values from JSON and keeps one result per assets folder. Get looks in its
// cache, then reads the file and hands the text to Parse, whose helpers throw on the first bad
// value. Parse then drops all it has read and returns the BuiltIn set, so file values and built-in
// ones are never mixed after an error. ParseColor checks length, '#' and every digit before
// converting: "#FF8000" gives 255, 128, 0 with alpha 255, and a refused text leaves `out`
// untouched.
bool ParseColor(const std::string& text, Color& out) {
    if ((text.size() != 7 && text.size() != 9) || text[0] != '#') return false;
    for (size_t i = 1; i < text.size(); ++i)
        if (!std::isxdigit(static_cast<unsigned char>(text[i]))) return false;
    auto byte = [&](size_t i) { return static_cast<int>(std::strtol(text.substr(i, 2).c_str(), nullptr, 16)); };
    out = Color::FromBytes(byte(1), byte(3), byte(5), text.size() == 9 ? byte(7) : 255);
    return true;
}

// Each key is an array of four numbers, passed to Keyframe in file order. A shorter array makes
// at() throw, which rejects the whole file.
static AnimationCurve Curve(const nlohmann::json& j) {
    std::vector<Keyframe> keys;
    for (const auto& k : j)
        keys.push_back({k.at(0).get<float>(), k.at(1).get<float>(), k.at(2).get<float>(), k.at(3).get<float>()});
    return AnimationCurve(std::move(keys));
}

static std::vector<Color> Colors(const nlohmann::json& j) {
    std::vector<Color> out;
    for (const auto& c : j) {
        Color col;
        if (!ParseColor(c.get<std::string>(), col)) throw std::runtime_error("bad colour " + c.dump());
        out.push_back(col);
    }
    return out;
}

// Fills only what the struct's own defaults leave empty: the curves and the themes. It keeps the
// rules Parse enforces, with eight themes and a tile and scenery colour for the one background.
static SceneValues BuiltIn() {
    SceneValues v;
    v.sagCurve = AnimationCurve({{0, 0, 0, 0}, {0.5f, -1, 0, 0}, {1, 0, 0, 0}});
    v.movingCurve = AnimationCurve::Linear(0, -1, 1, 1);
    v.defaultCurve = AnimationCurve({{0, 0, 0, 0}, {1, 1, 2, 2}});
    for (int i = 0; i < 8; ++i) {
        ThemeValues t;
        t.name = "Theme" + std::to_string(i);
        t.bg = {Color(0.1f, 0.2f, 0.3f)};
        t.tiles = {Color::white()};
        t.sub = {Color::gray()};
        t.objColor = i == 7;
        v.themes.push_back(t);
    }
    return v;
}

// Keys read with at() are required and throw when missing; those read with value() fall back to
// the default, but still throw when present with the wrong type. `error` is written only on
// failure, so the caller must pass it in empty to tell the cases apart.
SceneValues SceneValues::Parse(const std::string& text, std::string* error) {
    try {
        auto j = nlohmann::json::parse(text);
        SceneValues v;
        const auto& c = j.at("common");
        auto ts = c.at("tileScale");
        v.tileScale = Vector3(ts.at(0).get<float>(), ts.at(1).get<float>(), ts.at(2).get<float>());
        v.squareY = c.value("squareY", -0.15f);
        v.ballRadius = c.value("ballRadius", 0.25f);
        v.ballY = c.value("ballY", 0.2f);
        v.distancePairs = c.at("distancePairs").get<std::vector<std::string>>();
        if (v.distancePairs.size() != 4) throw std::runtime_error("distancePairs needs 4 pairs");
        v.cameraFollowSpeed = c.value("cameraFollowSpeed", 0.25f);
        v.sagCurve = Curve(c.at("sagCurve"));
        v.movingCurve = Curve(c.at("movingCurve"));
        v.defaultCurve = Curve(c.at("defaultCurve"));
        v.groundParts = c.value("groundParts", 4);
        v.configPath = c.value("configPath", "");
        v.dataPath = c.value("dataPath", "");
        for (const auto& t : j.at("themes")) {
            ThemeValues tv;
            tv.name = t.value("name", "");
            tv.bg = Colors(t.at("bg"));
            tv.tiles = Colors(t.at("tiles"));
            tv.sub = Colors(t.at("sub"));
            // Extra tile or scenery colours are allowed, missing ones are not: two backgrounds
            // with three tile colours pass, with one they fail.
            if (tv.bg.empty() || tv.tiles.size() < tv.bg.size() || tv.sub.size() < tv.bg.size())
                throw std::runtime_error("theme " + tv.name + " needs a tile and scenery colour per background");
            tv.fire = t.value("fire", false);
            tv.trees = t.value("trees", false);
            tv.objColor = t.value("objColor", false);
            tv.streak = t.value("streak", "");
            v.themes.push_back(tv);
        }
        if (v.themes.size() != 8) throw std::runtime_error("there must be 8 themes");
        return v;
    } catch (const std::exception& e) {
        if (error) *error = e.what();
        return BuiltIn();
    }
}

// A failed read is cached too, so the error is logged once per folder and a file mended later is
// not seen until the next run. References into a std::map survive later inserts, so callers may
// keep the result.
const SceneValues& SceneValues::Get(const std::string& assetsFolder) {
    static std::map<std::string, SceneValues> cache;
    auto it = cache.find(assetsFolder);
    if (it != cache.end()) return it->second;
    std::string error;
    auto text = FileSystem::ReadAllText(assetsFolder + "/scenes/play_scenes.json", &error);
    SceneValues v;
    if (!text) {
        Log::Error("Pondjump SceneValues.Get ex: " + error + "; using built-in scene values");
        v = BuiltIn();
    } else {
        std::string perr;
        v = Parse(*text, &perr);
        if (!perr.empty()) Log::Error("Pondjump SceneValues.Get ex: " + perr + "; using built-in scene values");
    }
    return cache.emplace(assetsFolder, std::move(v)).first->second;
}

} // namespace pj
