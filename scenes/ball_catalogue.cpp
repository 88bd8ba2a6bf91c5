// BallCatalogue: JSON reading of the ball list.
#include "scenes/ball_catalogue.h"

#include <cstdint>
#include <nlohmann/json.hpp>

#include "engine/file_system.h"
#include "engine/log.h"
#include "scenes/ball_models/ball_models.h"
#include "scenes/scene_values.h"

namespace pj {

// Turns the ball list's JSON into checked records whose position equals their id, and keeps one
// finished list per assets folder. Get reads the file and passes the text to Parse, which throws
// for each broken rule and catches its own exception, handing back an error text and the built-in
// list. One bad entry therefore rejects the whole file, not just that ball, and a caller of Get
// finds at least one ball either way.
Color BallInfo::ColorOr(const std::string& name, Color fallback) const {
    auto it = colors.find(name);
    return it == colors.end() ? fallback : it->second;
}

std::string BallPictureName(int id) { return "BallPictures/" + std::to_string(id); }

namespace {

Color ColorField(const nlohmann::json& j, const std::string& where) {
    Color c;
    // The string test has to come first: get on another type would throw the library's own error,
    // which does not carry the ball named in `where`.
    if (!j.is_string() || !ParseColor(j.get<std::string>(), c)) throw std::runtime_error(where + ": bad colour " + j.dump());
    return c;
}

// A whole number in int's range: a float or a huge number is refused, never converted.
int Id(const nlohmann::json& j) {
    if (!j.is_number_integer()) throw std::runtime_error("ball id " + j.dump() + " is not a whole number");
    // Non-negative numbers are read as unsigned, negative ones as signed.
    if (!j.is_number_unsigned() || j.get<std::uint64_t>() > 100000u)
        throw std::runtime_error("ball id " + j.dump() + " is out of range");
    // The cast loses nothing, as the value is at most 100000 here. Negatives such as -1 were
    // refused before a read as unsigned could wrap them to a huge number.
    return static_cast<int>(j.get<std::uint64_t>());
}

} // namespace

BallCatalogue BallCatalogue::BuiltIn() {
    BallCatalogue cat;
    // The id keeps its default 0, which is also this ball's index, and colors stays empty, so
    // ColorOr answers with its fallbacks.
    BallInfo b;
    b.nameKey = "BALL_BUBBLE";
    b.model = "ball";
    b.material = Color(0.5f, 0.86f, 1);
    b.trail = Gradient({{Color::white(), 0}, {Color(0.5f, 0.86f, 1), 1}}, {{1, 0}, {1, 1}});
    cat.balls.push_back(b);
    return cat;
}

// Required fields are read with at(), which throws when a key is absent. `error` may be null and
// is written only on failure, which is how Get tells a fallback list from a parsed one.
BallCatalogue BallCatalogue::Parse(const std::string& text, std::string* error) {
    try {
        const auto j = nlohmann::json::parse(text);
        BallCatalogue cat;
        for (const auto& e : j.at("balls")) {
            BallInfo b;
            b.id = Id(e.at("id"));
            const std::string where = "ball " + std::to_string(b.id);
            // The size so far is the index this ball will get, so gaps, duplicates and swaps all
            // fail: ids 0, 1, 3 stop at 3, where the size is 2.
            if (b.id != static_cast<int>(cat.balls.size()))
                throw std::runtime_error(where + " is listed where ball " + std::to_string(cat.balls.size()) + " belongs");
            b.nameKey = e.at("name").get<std::string>();
            b.model = e.at("model").get<std::string>();
            if (b.nameKey.empty()) throw std::runtime_error(where + " has no name key");
            // Checked here so that a misspelt model is reported, since BuildBallModel would
            // quietly give the plain ball.
            if (!HasBallModel(b.model)) throw std::runtime_error(where + ": no model called '" + b.model + "'");
            b.material = ColorField(e.at("material"), where + " material");
            if (e.contains("colors"))
                for (const auto& [name, value] : e.at("colors").items()) b.colors[name] = ColorField(value, where + " " + name);
            std::vector<GradientColorKey> keys;
            for (const auto& k : e.at("trail")) {
                const double t = k.at(1).get<double>(); // checked before it becomes a float
                // As a float, 1.00000001 would round to 1 and pass; as a double it is refused.
                if (!(t >= 0 && t <= 1)) throw std::runtime_error(where + ": trail key time outside 0..1");
                keys.push_back({ColorField(k.at(0), where + " trail"), static_cast<float>(t)});
            }
            if (keys.empty()) throw std::runtime_error(where + " has an empty trail");
            b.trail = Gradient(keys, {{1, 0}, {1, 1}});
            // A missing flag means false, but a value of the wrong type throws and rejects the
            // file.
            b.video = e.value("video", false);
            cat.balls.push_back(std::move(b));
        }
        if (cat.balls.empty()) throw std::runtime_error("no balls");
        return cat;
    } catch (const std::exception& e) {
        if (error) *error = e.what();
        return BuiltIn();
    }
}

const BallCatalogue& BallCatalogue::Get(const std::string& assetsFolder) {
    // Map entries do not move when others are added, so references handed out earlier stay valid.
    // Fallback lists are kept too: a folder whose file failed is logged once and not read again.
    static std::map<std::string, BallCatalogue> cache;
    auto it = cache.find(assetsFolder);
    if (it != cache.end()) return it->second;
    std::string error;
    auto text = FileSystem::ReadAllText(assetsFolder + "/scenes/balls.json", &error);
    BallCatalogue cat;
    if (!text) {
        Log::Error("Pondjump BallCatalogue.Get ex: " + error + "; using the built-in ball");
        cat = BuiltIn();
    } else {
        std::string perr;
        cat = Parse(*text, &perr);
        if (!perr.empty()) Log::Error("Pondjump BallCatalogue.Get ex: " + perr + "; using the built-in ball");
    }
    return cache.emplace(assetsFolder, std::move(cat)).first->second;
}

std::vector<int> BallCatalogue::VideoBalls() const {
    std::vector<int> out;
    for (const BallInfo& b : balls)
        if (b.video) out.push_back(b.id);
    return out;
}

} // namespace pj
