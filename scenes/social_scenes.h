// The social layer's screens: the profile strip at the top of the home tab (LeaderBoardUI) and
// the leaderboard screen that every leaderboard button opens ("Prefabs/LeaderBoardScreen",
// under the popup name "LeaderBoard"). Deliberately layout only: social/ does the work.
#pragma once

namespace pj {

class GameObject;

void BuildProfilePanel(GameObject* homePanel);
void RegisterSocialPopups();

} // namespace pj
