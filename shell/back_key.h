// BackKey: the back key's steps the dialogs and the home screen take. The first open of the
// exit prompt, message, shop, free video, language, tips, leaderboard, daily gift, challenge
// and credit dialogs closes (each with its own Close); on the home screen an open settings,
// ball, theme or achievements tab goes back to the song, else the exit prompt opens. The
// fader (a scene change, the way home from a run) and the revive offer add their own steps.
#pragma once

namespace pj {

class BackKey {
public:
    // Adds the steps to Configuration's back-key chain (again: replaces them); Uninstall
    // takes them out.
    static void Install();
    static void Uninstall();
};

} // namespace pj
