// The play scenes "Theme0" ... "Theme7": builders of the track, ball, camera rig, trigger
// volumes, scenery and the in-game panels, from the scene values. Also the prefabs they use
// ("Prefabs/Tile<n>", "Prefabs/Trees<n>"). Deliberately no logic: components do the work.
#pragma once

#include <string>

namespace pj {

// Registers the eight scenes and their prefabs; values come from `assetsFolder`.
void RegisterPlayScenes(const std::string& assetsFolder);
// Builds one play scene now (inside a scene build).
void BuildThemeScene(int theme, const std::string& assetsFolder);

} // namespace pj
