// Icons: the names of the icons a screen can draw, as an Image (Image::icon) or inline in a Text
// ("<icon=gift> 50"). The desktop renderer maps each name to a glyph of an installed icon font;
// the headless backend keeps the names as they are. Deliberately names only: fonts, glyphs and
// what shows when no icon font is installed are the platform's business.
#pragma once

#include <string_view>

namespace pj {

inline constexpr std::string_view kIconNames[] = {
    "settings", "sound",   "sound_off", "music", "music_off", "shop",  "trophy",  "lock",  "unlock",
    "play",     "pause",   "back",      "gift",  "diamond",   "close", "share",   "video", "home",
    "star",     "refresh", "language",  "info",  "check",     "ball",  "palette", "timer",
};

// True for a name in kIconNames.
bool IsIconName(std::string_view name);

} // namespace pj
