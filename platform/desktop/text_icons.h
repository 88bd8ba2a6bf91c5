// TextIcons: the glyph a named icon (engine/ui/icons.h) draws with. Font Awesome 4 first, then
// Material Design Icons (both from Debian's font packages), then a Unicode symbol from the text
// fonts, so a machine without icon fonts still shows a recognisable sign; that case is logged
// once with the package to install. Deliberately no drawing: TextLayout shapes the glyph.
#pragma once

#include "platform/desktop/font_library.h"

#include <string_view>

namespace pj::desktop {

struct IconGlyph {
    FaceId face = kNoFace; // kNoFace: nothing can draw this icon
    char32_t codePoint = 0;
    bool fromIconFont = false;
};

// The glyph for a known icon name; for an unknown name, face is kNoFace. Right to left, icons
// that point along the reading direction (back) point the other way.
IconGlyph FindIconGlyph(FontLibrary& fonts, std::string_view name, bool rightToLeft = false);

// The glyph of one icon font only (for tests): codePoint 0 when that font lacks the icon.
IconGlyph IconFontGlyph(FontLibrary& fonts, IconFont font, std::string_view name, bool rightToLeft = false);

} // namespace pj::desktop
