// ExitPopUp: "leave the game?" opened by the back key on the home screen; Yes quits.
#pragma once

#include "shell/popup_ui.h"

namespace pj {

class ExitPopUp : public PopupUI {
public:
    void Confirm();
};

} // namespace pj
