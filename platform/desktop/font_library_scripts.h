// Font chains: which font files draw a script, best first, ending with faces of wide coverage
// (symbols, CJK, Symbola's emoji, DejaVu) so stray characters still find a glyph. Names follow
// the files of fonts-noto-core, fonts-noto-cjk and fonts-symbola. Deliberately file names only:
// FontLibrary opens them.
#pragma once

#include <hb.h>

#include <string>
#include <string_view>
#include <vector>

namespace pj::desktop {

// Which regional face draws Han characters.
enum class HanVariant { Japanese, Korean, Simplified, Traditional };

struct FontFile {
    std::string file; // file name, e.g. "NotoSansThai-Regular.ttf", or a full path
    int index = 0; // face index inside a .ttc collection
};

// The faces to try for a character of `script`, best first (replaces `out`).
void ScriptFonts(hb_script_t script, HanVariant han, bool bold, std::vector<FontFile>& out);

// Characters that are never drawn (joiners, bidi marks, variation selectors, ...): HarfBuzz
// hides them whatever the font, so they need no glyph.
bool IsDefaultIgnorable(char32_t cp);

// The Han face a language asks for: ja, ko, zh-Hant/-TW/-HK/-MO, otherwise Simplified.
HanVariant HanVariantFor(std::string_view languageTag);

} // namespace pj::desktop
