// TextRaster: glyph bitmaps from the font library's cache, composed at their pen positions.
#include "platform/desktop/text_raster.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace pj::desktop {

// Composes the glyph bitmaps in two passes over the placed glyphs. The first looks each image up,
// keeps its pointer in images_ and grows a pixel box around those with ink; the second copies
// coverage into a bitmap of that size. Both passes round pen positions the same way, so a glyph
// lands inside the box it was measured for.
bool TextRaster::Draw(FontLibrary& fonts, const LaidOutText& text, TextBitmap& out) {
    out.width = out.height = out.originX = out.originY = 0;
    out.rgba.clear();
    // Trimming comes before the look-ups because the second pass still reads through the pointers
    // gathered in the first.
    fonts.TrimGlyphCache();
    images_.resize(text.glyphs.size());
    int x0 = INT_MAX, y0 = INT_MAX, x1 = INT_MIN, y1 = INT_MIN;
    for (std::size_t i = 0; i < text.glyphs.size(); ++i) {
        const PlacedGlyph& g = text.glyphs[i];
        const GlyphImage* img = fonts.Glyph(g.face, g.glyph, text.pixelSize);
        images_[i] = img;
        if (img == nullptr || img->width == 0 || img->height == 0) {
            continue;
        }
        const int gx = static_cast<int>(std::lround(g.x)) + img->left;
        const int gy = static_cast<int>(std::lround(g.y)) - img->top;
        x0 = std::min(x0, gx);
        y0 = std::min(y0, gy);
        x1 = std::max(x1, gx + img->width);
        y1 = std::max(y1, gy + img->height);
    }
    // With no ink the bounds keep their INT_MAX and INT_MIN starts, so this holds and `out` stays
    // empty with zero sizes.
    if (x0 >= x1 || y0 >= y1) {
        return false;
    }
    out.width = x1 - x0;
    out.height = y1 - y0;
    out.originX = x0;
    out.originY = y0;
    out.rgba.assign(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height) * 4, 0);
    // Colour is white even where alpha stays 0, so filtered sampling at glyph edges does not blend
    // in black.
    for (std::size_t p = 0; p < out.rgba.size(); p += 4) {
        out.rgba[p] = out.rgba[p + 1] = out.rgba[p + 2] = 255;
    }
    for (std::size_t i = 0; i < text.glyphs.size(); ++i) {
        const GlyphImage* img = images_[i];
        if (img == nullptr || img->width == 0) {
            continue;
        }
        const PlacedGlyph& g = text.glyphs[i];
        const int gx = static_cast<int>(std::lround(g.x)) + img->left - x0;
        const int gy = static_cast<int>(std::lround(g.y)) - img->top - y0;
        for (int y = 0; y < img->height; ++y) {
            const std::uint8_t* src = img->coverage.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(img->width);
            // The + 3 lands on the alpha byte: in a bitmap 10 wide, column 2 of row 1 is byte (10
            // + 2) * 4 + 3 = 51.
            std::uint8_t* dst =
                out.rgba.data() +
                (static_cast<std::size_t>(gy + y) * static_cast<std::size_t>(out.width) + static_cast<std::size_t>(gx)) * 4 + 3;
            for (int x = 0; x < img->width; ++x, dst += 4) {
                // Overlapping glyphs (joined letters, stacked marks) keep the darker coverage.
                *dst = std::max(*dst, src[x]);
            }
        }
    }
    return true;
}

} // namespace pj::desktop
