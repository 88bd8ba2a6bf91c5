// Credit: who made the game and what it is built with; shows the version and closes on any
// touch of the screen.
#pragma once

#include "shell/popup_ui.h"

namespace pj {

class Text;

class Credit : public PopupUI {
public:
    Text* versionText = nullptr;

    Credit() { location = LOCATION_NAME::CREDIT; }
    void Start() override;
    void Update() override;

private:
    bool armed_ = false; // the touch that opened it does not close it
};

} // namespace pj
