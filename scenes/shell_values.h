// ShellValues: the scene values of the shell's screens (assets/scenes/shell.json): the minimum
// loading time, the fade curve, the tab backgrounds, the theme disks and the store settings.
// A missing or broken file gives the built-in values (logged), so the game still starts.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "engine/animation_curve.h"
#include "engine/color.h"

namespace pj {

struct ShellValues {
    float minLoadingTime = 0.3f;
    AnimationCurve fadeCurve = AnimationCurve::EaseInOut(0, 0, 1, 1);
    float loadSongTime = 5;
    std::array<std::string, 5> tabBackgrounds{"gradient:#1B1F3B:#2E1F4F", "gradient:#1B1F3B:#2E1F4F", "gradient:#1B1F3B:#2E1F4F",
                                              "gradient:#1B1F3B:#2E1F4F", "gradient:#1B1F3B:#2E1F4F"};
    std::vector<std::array<Color, 2>> themeDisks; // outer, inner per theme
    std::string packageId = "com.pondjump.game";
    std::string storeHost;
    std::string leaderboardId = "pondjump_total";

    static const ShellValues& Get(const std::string& assetsFolder);
    static ShellValues Parse(const std::string& jsonText, std::string* error);
};

} // namespace pj
