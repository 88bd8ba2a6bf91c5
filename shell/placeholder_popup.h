// PlaceholderPopup: a dialog whose screen comes with later work (the shop, the gifts, the
// challenges, the song details, the file selector, ...). It exists, says so, and closes, so a
// button that opens it is never dead. Its title is the localised `titleKey` with "{0}" as the
// current song's name.
#pragma once

#include <string>

#include "shell/popup_ui.h"

namespace pj {

class Text;

class PlaceholderPopup : public PopupUI {
public:
    std::string titleKey;
    Text* title = nullptr;

    void OnEnable() override;
    void OnDisable() override;

private:
    void Refresh();
    uint32_t handler_ = 0;
};

} // namespace pj
