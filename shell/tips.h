// Tips: the how-to-play dialog. Style 1 shows the first title and a close button (opened by the
// player); any other style the second title without one (shown while a song downloads, closed
// by the home screen).
#pragma once

#include "shell/popup_ui.h"

namespace pj {

class Tips : public PopupUI {
public:
    GameObject* title1 = nullptr;
    GameObject* title2 = nullptr;
    GameObject* closeButton = nullptr;
    int style = 1;

    Tips() { location = LOCATION_NAME::TIPS; }
    void SetStyle(int s);
};

} // namespace pj
