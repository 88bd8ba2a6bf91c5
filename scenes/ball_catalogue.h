// BallCatalogue: the balls the player collects (assets/scenes/balls.json): per ball its name
// key in the localisation table, the model it is built by and that model's colours, its trail
// gradient, the colour of its material, and whether a rewarded video unlocks it.
// Read once per assets folder; a missing or broken file gives one built-in ball (logged), so
// the game still starts. Deliberately no shapes here: those are the models' (ball_models/).
#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/color.h"
#include "engine/gradient.h"

namespace pj {

struct BallInfo {
    int id = 0;
    std::string nameKey; // "BALL_FROG": the name the player reads
    std::string model; // builder name ("frog"), see BallModelNames()
    std::map<std::string, Color> colors; // the model's named colours ("body", "belly", ...)
    Color material = Color::white(); // the ball material's colour
    Gradient trail; // trail colours over a particle's life
    bool video = false; // unlocked by a rewarded video instead of diamonds

    // The named colour, or `fallback` when the file gives none.
    Color ColorOr(const std::string& name, Color fallback) const;
};

struct BallCatalogue {
    std::vector<BallInfo> balls; // index = ball id

    // Loads `<assetsFolder>/scenes/balls.json` (once per folder).
    static const BallCatalogue& Get(const std::string& assetsFolder);
    // Ids must run 0, 1, 2 ... in order and every ball needs a name key, a model, a material
    // colour and a trail of at least one key; otherwise `error` says which and what.
    static BallCatalogue Parse(const std::string& jsonText, std::string* error);
    static BallCatalogue BuiltIn();

    std::vector<int> VideoBalls() const;
};

// The sprite name of a ball's picture: an Image showing it shows the ball's character.
std::string BallPictureName(int id);

} // namespace pj
