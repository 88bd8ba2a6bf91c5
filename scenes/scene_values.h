// SceneValues: the values the play scenes are built from (assets/scenes/play_scenes.json):
// per theme its colours and look, and the shared geometry, curves and defaults.
// Read once; a missing or broken file gives built-in values (logged) so the game still starts.
#pragma once

#include <string>
#include <vector>

#include "engine/animation_curve.h"
#include "engine/color.h"
#include "engine/gradient.h"
#include "engine/vector.h"

namespace pj {

struct ThemeValues {
    std::string name;
    std::vector<Color> bg, tiles, sub;
    bool fire = false;
    bool trees = false;
    bool objColor = false; // tile look through "Obj/Color" and "Obj/Stroke"
    std::string streak; // name of the streak effect ("Snow" plays while waiting)
};

struct SceneValues {
    std::vector<ThemeValues> themes;
    Vector3 tileScale{2.0f, 0.2f, 0.8f};
    float squareY = -0.15f;
    float ballRadius = 0.25f;
    float ballY = 0.2f;
    std::vector<std::string> distancePairs{"1:2", "1:3", "2:3", "2:4"};
    float cameraFollowSpeed = 0.25f;
    AnimationCurve sagCurve, movingCurve, defaultCurve;
    int groundParts = 4;
    std::string configPath, dataPath;

    // Loads `<assetsFolder>/scenes/play_scenes.json` (once per folder).
    static const SceneValues& Get(const std::string& assetsFolder);
    static SceneValues Parse(const std::string& jsonText, std::string* error);
};

// "#RRGGBB" or "#RRGGBBAA"; false when it is not.
bool ParseColor(const std::string& text, Color& out);

} // namespace pj
