// The challenges' scene side: the challenge list read from assets/scenes/challenges.json, the
// achievements tab of the home screen, and the "AchievementPopUp" and "Challenge" dialogs.
// Deliberately layout and scene values only: economy/ does the work.
#pragma once

#include <string>

namespace pj {

class GameObject;
struct AchievementObj;

// Reads the list (a missing or broken file leaves it empty and logs why), installs its checks
// and registers the two dialogs.
void RegisterChallengeScreens(const std::string& assetsFolder);
// The challenge list of a challenges.json text; false (and `error`) when it cannot be read.
// Entries naming no kind are skipped and logged.
bool ParseChallengeList(const std::string& jsonText, std::string* error);
// The achievements tab under the home screen's panels.
GameObject* BuildAchievementsTab(GameObject* panels);

} // namespace pj
