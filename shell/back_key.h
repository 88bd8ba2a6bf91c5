// BackKey: what the device back key does once the time scale is reset: nothing while a scene
// change runs; else it closes the first open dialog of a fixed list (exit prompt, message, shop,
// free video, language, tips, leaderboard, daily gift, challenge, credit); on the home screen
// it closes the settings, ball, theme or achievements tab, else opens the exit prompt; in a run
// it goes home or declines the revive offer. Installed into Configuration, which knows no screen.
#pragma once

namespace pj {

class BackKey {
public:
    // Registers Handle as Configuration's back-key handler.
    static void Install();
    static void Handle();
};

} // namespace pj
