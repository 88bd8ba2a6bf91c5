// Text rims: a copy of a text bitmap (white ink, coverage in alpha) with a dark rim round its
// ink, `rim` pixels wide and that much larger on every side, so light HUD text reads on a light
// sky as well as a dark one. Deliberately made once per text change, never per frame.
#pragma once

#include "platform/desktop/text_raster.h"

#include <cstdint>
#include <vector>

namespace pj::desktop {

struct TextRimScratch {
    std::vector<std::uint8_t> rows, spread;
};

void AddTextRim(const TextBitmap& in, int rim, TextBitmap& out, TextRimScratch& scratch);

} // namespace pj::desktop
