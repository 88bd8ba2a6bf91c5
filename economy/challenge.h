// Challenge: the dialog that announces the new challenge (decoy rows join the track from the
// next run); its text names the unlock count that brought it. Closes with the common close.
#pragma once

#include "shell/popup_ui.h"

namespace pj {

class Text;

class Challenge : public PopupUI {
public:
    static inline Challenge* instance = nullptr;
    Text* desc = nullptr;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;
};

} // namespace pj
