// The dialog prefabs ("Prefabs/" + name) every screen opens through Util::ShowPopUp: the message
// popup, rate prompt, exit prompt, credits, tips, language selection, the audio offset
// calibration, and the named placeholders of dialogs that later work fills.
// Deliberately layout only: the shell's components do the work.
#pragma once

#include <string>
#include <vector>

namespace pj {

// Every dialog name Util::ShowPopUp may be asked for (except "LeaderBoard", the platform's).
const std::vector<std::string>& DialogNames();
void RegisterPopups();

} // namespace pj
