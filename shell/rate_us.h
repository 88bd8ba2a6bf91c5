// RateUs: the rate prompt. Rate opens the store page and never asks again; Later asks again
// after more runs (twice at most); Never stops asking.
#pragma once

#include "shell/popup_ui.h"

namespace pj {

class RateUs : public PopupUI {
public:
    RateUs() { location = LOCATION_NAME::RATE_US; }
    void Rate();
    void Later();
    void Never();
};

} // namespace pj
