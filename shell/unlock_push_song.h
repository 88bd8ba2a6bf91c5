// UnlockPushSong: the offer to unlock the pushed song for good with a rewarded video, opened by
// the song list's build while `songid` (set when the player tries the song) stays set.
#pragma once

#include <cstdint>
#include <string>

#include "shell/popup_ui.h"

namespace pj {

class Text;

class UnlockPushSong : public PopupUI {
public:
    // The pushed song the player has tried; lives for the process, cleared by Cancel.
    static inline std::string songid;
    Text* title = nullptr;
    std::string titleKey = "UNLOCK_PUSH_SONG";

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Unlock_Click();
    void Cancel();

private:
    uint32_t backHandler_ = 0;
};

} // namespace pj
