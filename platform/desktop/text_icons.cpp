// TextIcons: icon names to icon-font code points, with symbol fallbacks.
#include "platform/desktop/text_icons.h"

#include "engine/log.h"
#include "engine/ui/icons.h"

namespace pj::desktop {

namespace {

struct IconEntry {
    std::string_view name;
    char32_t awesome; // Font Awesome 4.7 (0 = not in that font, or not clear there: its
        // "volume-off" has no cross, so a muted speaker comes from the other font)
    char32_t material; // Material Design Icons
    char32_t symbol; // a Unicode sign of the same meaning in the Noto/DejaVu fonts
    // The same three for right-to-left text, where they differ (0 = the same).
    char32_t awesomeRtl = 0, materialRtl = 0, symbolRtl = 0;
};

constexpr IconEntry kIcons[] = {
    {"settings", 0xF013, 0xF493, 0x2699},  {"sound", 0xF028, 0xF57E, 0x1F50A},
    {"sound_off", 0, 0xF581, 0x1F507},     {"music", 0xF001, 0xF387, 0x266B},
    {"music_off", 0, 0xF38A, 0x266B},      {"shop", 0xF07A, 0xF110, 0x1F6CD},
    {"trophy", 0xF091, 0xF538, 0x1F3C6},   {"lock", 0xF023, 0xF33E, 0x1F512},
    {"unlock", 0xF09C, 0xF33F, 0x1F513},   {"play", 0xF04B, 0xF40A, 0x25B6},
    {"pause", 0xF04C, 0xF3E4, 0x23F8},     {"back", 0xF053, 0xF141, 0x25C0, 0xF054, 0xF142, 0x25B6},
    {"gift", 0xF06B, 0xF2A1, 0x1F4E6},     {"diamond", 0xF219, 0xF1C8, 0x25C6},
    {"close", 0xF00D, 0xF156, 0x2715},     {"share", 0xF1E0, 0xF497, 0x1F4E4},
    {"video", 0xF03D, 0xF567, 0x1F3AC},    {"home", 0xF015, 0xF2DC, 0x1F3E0},
    {"star", 0xF005, 0xF4CE, 0x2605},      {"refresh", 0xF021, 0xF450, 0x21BB},
    {"language", 0xF1AB, 0xF5CA, 0x1F30D}, {"info", 0xF05A, 0xF2FC, 0x2139},
    {"check", 0xF00C, 0xF12C, 0x2713},     {"ball", 0xF111, 0xF12F, 0x25CF},
    {"palette", 0xF1FC, 0xF3D8, 0x1F3A8},  {"timer", 0xF017, 0xF51B, 0x23F1},
};
static_assert(std::size(kIcons) == std::size(kIconNames), "every icon name needs a glyph entry");

const IconEntry* Find(std::string_view name) {
    for (const IconEntry& e : kIcons) {
        if (e.name == name) {
            return &e;
        }
    }
    return nullptr;
}

} // namespace

// The entry's code point for one direction: the right-to-left one where it has its own.
char32_t Pick(char32_t ltr, char32_t rtl, bool rightToLeft) { return rightToLeft && rtl != 0 ? rtl : ltr; }

IconGlyph IconFontGlyph(FontLibrary& fonts, IconFont font, std::string_view name, bool rightToLeft) {
    const IconEntry* e = Find(name);
    IconGlyph g;
    g.face = fonts.IconFace(font);
    g.fromIconFont = true;
    const char32_t cp = e == nullptr                ? 0
                        : font == IconFont::Awesome ? Pick(e->awesome, e->awesomeRtl, rightToLeft)
                                                    : Pick(e->material, e->materialRtl, rightToLeft);
    if (g.face != kNoFace && cp != 0 && fonts.HasGlyph(g.face, cp)) {
        g.codePoint = cp;
    }
    return g;
}

IconGlyph FindIconGlyph(FontLibrary& fonts, std::string_view name, bool rightToLeft) {
    const IconEntry* e = Find(name);
    if (e == nullptr) {
        return {};
    }
    for (IconFont font : {IconFont::Awesome, IconFont::MaterialDesign}) {
        if (IconGlyph g = IconFontGlyph(fonts, font, name, rightToLeft); g.codePoint != 0) {
            return g;
        }
    }
    if (fonts.FirstTime("icon fonts")) {
        Log::Warn("Text: no icon font has \"" + std::string(name) + "\" (install fonts-font-awesome); icons show as symbols");
    }
    IconGlyph g;
    g.codePoint = Pick(e->symbol, e->symbolRtl, rightToLeft);
    g.face = fonts.FaceFor(g.codePoint, HB_SCRIPT_COMMON, HanVariant::Simplified, false);
    if (g.face != kNoFace && !fonts.HasGlyph(g.face, g.codePoint)) {
        g.face = kNoFace;
    }
    return g;
}

} // namespace pj::desktop
