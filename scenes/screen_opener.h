// ScreenOpener: opens a named screen or dialog for a look at it (screenshots, demos): the
// loading screen held, a home tab, the fader showing a download, or any dialog by name. It
// waits for the home screen (or the loading screen) to be up first.
// Deliberately a tool: the game itself never opens screens this way.
#pragma once

#include <string>
#include <vector>

namespace pj {

// "Loading", "Home", "Home.Balls", "Home.Themes", "Home.Challenges", "Home.Settings", "Fader",
// then every dialog name.
const std::vector<std::string>& ScreenNames();
bool IsScreenName(const std::string& name);
// Call after BootGame.
void OpenScreenWhenReady(const std::string& name);

} // namespace pj
