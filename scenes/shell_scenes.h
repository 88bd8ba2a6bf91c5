// The shell's scenes: "Loading" (the first scene) and "Home", the scene fader's views, the
// dialog prefabs and the theme disks, all built from the shell's scene values.
#pragma once

#include <string>

namespace pj {

class SceneFader;

void RegisterShellScenes(const std::string& assetsFolder);
// Builds the fader's canvas (image, caption, download bar, overlay) under its object.
void BuildFaderView(SceneFader& fader, const std::string& assetsFolder);

} // namespace pj
