// Builders of the economy's screens: the ball tab (grid and 3D carousel), the theme tab (the
// strip of theme cards drawn from the themes' own colours), and the dialogs "DailyGift",
// "Shop" and "FreeVideo"; the hourly gift's shake on the top bar's free-gift button.
// Deliberately no behaviour: the components in economy/ do the work.
#pragma once

#include <string>

namespace pj {

class GameObject;
class HomeManager;

// Registers the three dialogs and the diamond video's payer; once per boot.
void RegisterEconomyPopups();
// The ball and theme tab panels under `panels` (the home screen's tab area).
GameObject* BuildBallListTab(GameObject* panels, HomeManager& home, const std::string& assetsFolder);
GameObject* BuildThemeListTab(GameObject* panels, const std::string& assetsFolder);
// The free-gift button shakes while the hourly gift waits; its badge is a sibling "Badge".
void AddHourlyShake(GameObject* button);

} // namespace pj
