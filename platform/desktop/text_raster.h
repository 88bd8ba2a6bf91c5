// TextRaster: draws a laid-out text into a straight-alpha RGBA bitmap (white glyphs, coverage in
// alpha), cropped to the ink, and says where that crop sits against the layout's block, so
// marks above the line or glyphs reaching past their advance are never cut off.
// Deliberately no GL and no layout: the caller uploads the bitmap.
#pragma once

#include "platform/desktop/font_library.h"
#include "platform/desktop/text_layout.h"

#include <cstdint>
#include <vector>

namespace pj::desktop {

struct TextBitmap {
    int width = 0, height = 0;
    int originX = 0, originY = 0; // the bitmap's top-left, in pixels from the block's top-left
    std::vector<std::uint8_t> rgba;
};

class TextRaster {
public:
    // False when nothing has ink (empty text, only spaces, no font).
    bool Draw(FontLibrary& fonts, const LaidOutText& text, TextBitmap& out);

private:
    std::vector<const GlyphImage*> images_;
};

} // namespace pj::desktop
