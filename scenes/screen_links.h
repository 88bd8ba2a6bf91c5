// LinkScreens: the calls between screens of layers that know nothing of each other, made at
// boot once every screen's defaults are set: the results screen's rank, score report,
// leaderboard and challenge checks; the song rows' friend ranks and the list's reload when
// friends arrive; the login row of the challenges. Each looks its target up when it is called,
// so a target that is not there (no cloud record, no list on screen) answers "nothing".
#pragma once

namespace pj {

void LinkScreens();

} // namespace pj
