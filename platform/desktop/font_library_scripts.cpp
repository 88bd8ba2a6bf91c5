// Font chains per script.
#include "platform/desktop/font_library_scripts.h"

#include <cctype>

namespace pj::desktop {

namespace {

// Noto family per script ("NotoSans" + name), for the scripts Noto ships a face of its own.
struct Family {
    // Matched by equality in ScriptFonts, where the scan stops at the first hit, so a second row
    // for the same script would never be reached.
    hb_script_t script;
    // Spelled as in the font's file name, since the path is built from it: "Thai" becomes
    // "NotoSansThai-Regular.ttf".
    const char* name;
};
// A script with no row here is not an error: its chain is just the common tail. Latin needs no row
// because that tail opens with NotoSans, and Tibetan is a case of its own because its family
// starts with NotoSerif. Row order has no effect on the result.
constexpr Family kFamilies[] = {
    {HB_SCRIPT_ARABIC, "Arabic"},
    {HB_SCRIPT_HEBREW, "Hebrew"},
    {HB_SCRIPT_THAI, "Thai"},
    {HB_SCRIPT_DEVANAGARI, "Devanagari"},
    {HB_SCRIPT_BENGALI, "Bengali"},
    {HB_SCRIPT_GURMUKHI, "Gurmukhi"},
    {HB_SCRIPT_GUJARATI, "Gujarati"},
    {HB_SCRIPT_ORIYA, "Oriya"},
    {HB_SCRIPT_TAMIL, "Tamil"},
    {HB_SCRIPT_TELUGU, "Telugu"},
    {HB_SCRIPT_KANNADA, "Kannada"},
    {HB_SCRIPT_MALAYALAM, "Malayalam"},
    {HB_SCRIPT_SINHALA, "Sinhala"},
    {HB_SCRIPT_LAO, "Lao"},
    {HB_SCRIPT_KHMER, "Khmer"},
    {HB_SCRIPT_MYANMAR, "Myanmar"},
    {HB_SCRIPT_GEORGIAN, "Georgian"},
    {HB_SCRIPT_ARMENIAN, "Armenian"},
    {HB_SCRIPT_ETHIOPIC, "Ethiopic"},
    {HB_SCRIPT_THAANA, "Thaana"},
    {HB_SCRIPT_SYRIAC, "Syriac"},
    {HB_SCRIPT_MONGOLIAN, "Mongolian"},
    {HB_SCRIPT_CHEROKEE, "Cherokee"},
    {HB_SCRIPT_YI, "Yi"},
    {HB_SCRIPT_JAVANESE, "Javanese"},
    {HB_SCRIPT_BALINESE, "Balinese"},
    {HB_SCRIPT_SUNDANESE, "Sundanese"},
    {HB_SCRIPT_NKO, "NKo"},
    {HB_SCRIPT_TIFINAGH, "Tifinagh"},
    {HB_SCRIPT_TAGALOG, "Tagalog"},
    {HB_SCRIPT_CANADIAN_SYLLABICS, "CanadianAboriginal"},
    {HB_SCRIPT_OL_CHIKI, "OlChiki"},
    {HB_SCRIPT_ADLAM, "Adlam"},
    {HB_SCRIPT_VAI, "Vai"},
    {HB_SCRIPT_CHAM, "Cham"},
    {HB_SCRIPT_LISU, "Lisu"},
    {HB_SCRIPT_BUGINESE, "Buginese"},
    {HB_SCRIPT_TAI_THAM, "TaiTham"},
    {HB_SCRIPT_NEW_TAI_LUE, "NewTaiLue"},
    {HB_SCRIPT_TAI_LE, "TaiLe"},
    {HB_SCRIPT_TAI_VIET, "TaiViet"},
    {HB_SCRIPT_LIMBU, "Limbu"},
    {HB_SCRIPT_LEPCHA, "Lepcha"},
    {HB_SCRIPT_SAMARITAN, "Samaritan"},
    {HB_SCRIPT_MEETEI_MAYEK, "MeeteiMayek"},
    {HB_SCRIPT_COPTIC, "Coptic"},
    {HB_SCRIPT_GLAGOLITIC, "Glagolitic"},
    {HB_SCRIPT_RUNIC, "Runic"},
    {HB_SCRIPT_OGHAM, "Ogham"},
    {HB_SCRIPT_GOTHIC, "Gothic"},
};

// Appends unless the same file and index are already listed, so a face keeps its earliest and best
// place. Two indexes of one .ttc count as different faces.
void Add(std::vector<FontFile>& out, std::string file, int index = 0) {
    for (const FontFile& s : out) {
        if (s.file == file && s.index == index) {
            return;
        }
    }
    out.push_back({std::move(file), index});
}

// Bold first when asked, then regular: a script without a bold face still draws.
void AddFamily(std::vector<FontFile>& out, const std::string& family, bool bold) {
    if (bold) {
        Add(out, family + "-Bold.ttf");
    }
    Add(out, family + "-Regular.ttf");
}

// The order is that of the faces inside the collection, not of the enum: Korean is 1 in both, but
// Simplified is 2 and Traditional 3 here only because the collection says so.
int CjkIndex(HanVariant han) {
    // NotoSansCJK-*.ttc: 0 Japanese, 1 Korean, 2 Simplified Chinese, 3 Traditional Chinese.
    switch (han) {
        case HanVariant::Japanese: return 0;
        case HanVariant::Korean: return 1;
        case HanVariant::Traditional: return 3;
        default: return 2;
    }
}

} // namespace

void ScriptFonts(hb_script_t script, HanVariant han, bool bold, std::vector<FontFile>& out) {
    out.clear();
    // Only the leading CJK entry follows the weight. The tail adds the Regular collection, which
    // is the fallback when the bold one lacks a glyph.
    const std::string cjk = bold ? "NotoSansCJK-Bold.ttc" : "NotoSansCJK-Regular.ttc";
    switch (script) {
        // Kana and Hangul each fix their regional face and ignore `han`. Han characters are shared
        // between languages, so only there does the variant decide.
        case HB_SCRIPT_HIRAGANA:
        case HB_SCRIPT_KATAKANA: Add(out, cjk, 0); break;
        case HB_SCRIPT_HANGUL: Add(out, cjk, 1); break;
        case HB_SCRIPT_HAN:
        case HB_SCRIPT_BOPOMOFO: Add(out, cjk, CjkIndex(han)); break;
        case HB_SCRIPT_TIBETAN: AddFamily(out, "NotoSerifTibetan", bold); break;
        default:
            for (const Family& f : kFamilies) {
                if (f.script == script) {
                    AddFamily(out, std::string("NotoSans") + f.name, bold);
                    break;
                }
            }
            break;
    }
    // Second designs for three scripts, placed after the sans family and before the tail. They are
    // Regular even when bold is asked for.
    if (script == HB_SCRIPT_ARABIC) {
        Add(out, "NotoNaskhArabic-Regular.ttf");
    } else if (script == HB_SCRIPT_THAI) {
        Add(out, "NotoLoopedThai-Regular.ttf");
    } else if (script == HB_SCRIPT_HEBREW) {
        Add(out, "NotoSerifHebrew-Regular.ttf");
    }
    // The tail: Latin, Greek, Cyrillic and punctuation, symbols, then faces of wide coverage.
    AddFamily(out, "NotoSans", bold);
    // Moves DejaVu ahead of the symbol faces for these scripts; the later Add of the same file
    // then does nothing. Bold Latin gives NotoSans-Bold, NotoSans-Regular, DejaVuSans-Bold, the
    // two symbol faces, Math, CJK, Symbola, DejaVuSans.
    if (script == HB_SCRIPT_LATIN || script == HB_SCRIPT_CYRILLIC || script == HB_SCRIPT_GREEK || script == HB_SCRIPT_COMMON) {
        Add(out, bold ? "DejaVuSans-Bold.ttf" : "DejaVuSans.ttf");
    }
    Add(out, "NotoSansSymbols-Regular.ttf");
    Add(out, "NotoSansSymbols2-Regular.ttf");
    Add(out, "NotoSansMath-Regular.ttf");
    // For Hangul with a Simplified variant this adds index 2 behind the index 1 already present;
    // for regular Han it repeats the first entry and is dropped.
    Add(out, "NotoSansCJK-Regular.ttc", CjkIndex(han));
    Add(out, "Symbola_hint.ttf"); // emoji in song names
    Add(out, bold ? "DejaVuSans-Bold.ttf" : "DejaVuSans.ttf");
    // Gives bold text the regular DejaVu as its last resort; for regular text it is a duplicate
    // and is skipped.
    Add(out, "DejaVuSans.ttf");
}

bool IsDefaultIgnorable(char32_t c) {
    // Range ends are inclusive: the joiner U+200D lies in 200B to 200F, while the space U+200A
    // just before that range is not ignorable.
    return c == 0x00AD || c == 0x034F || c == 0x061C || (c >= 0x115F && c <= 0x1160) || (c >= 0x17B4 && c <= 0x17B5) ||
           (c >= 0x180B && c <= 0x180F) || (c >= 0x200B && c <= 0x200F) || (c >= 0x202A && c <= 0x202E) ||
           (c >= 0x2060 && c <= 0x206F) || c == 0x3164 || (c >= 0xFE00 && c <= 0xFE0F) || c == 0xFEFF || c == 0xFFA0 ||
           (c >= 0xFFF0 && c <= 0xFFF8) || (c >= 0x1BCA0 && c <= 0x1BCA3) || (c >= 0x1D173 && c <= 0x1D17A) ||
           (c >= 0xE0000 && c <= 0xE0FFF);
}

HanVariant HanVariantFor(std::string_view tag) {
    std::string t;
    for (char c : tag) {
        // The cast matters because tolower is undefined for negative values, which a plain char
        // can hold for non-ASCII bytes.
        t.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    }
    // Without a separator find_first_of returns npos and the whole tag is taken: "ja" stays "ja",
    // "zh-Hant-TW" gives "zh".
    const std::string primary = t.substr(0, t.find_first_of("-_"));
    if (primary == "ja") {
        return HanVariant::Japanese;
    }
    if (primary == "ko") {
        return HanVariant::Korean;
    }
    // The primary language is tested first so that "en-HK" does not become Traditional. The script
    // or region may stand anywhere after it, as in "zh-Hant-HK".
    if (primary == "zh" &&
        (t.find("hant") != std::string::npos || t.find("-tw") != std::string::npos || t.find("-hk") != std::string::npos ||
         t.find("-mo") != std::string::npos || t.find("_tw") != std::string::npos || t.find("_hk") != std::string::npos)) {
        return HanVariant::Traditional;
    }
    // Also the answer for an empty tag and for languages that do not use Han characters.
    return HanVariant::Simplified;
}

} // namespace pj::desktop
