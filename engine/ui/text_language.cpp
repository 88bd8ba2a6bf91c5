// LanguageTag: device-language names to BCP-47 tags.
#include "engine/ui/text_language.h"

#include <algorithm>
#include <utility>

namespace pj {

namespace {

// Finds a language's tag by an exact, case-sensitive search of a fixed table, and its reading
// direction from the tag's first part. The direction check takes a tag, not a name, so a name has
// to pass through LanguageTag first. Returned views point into string literals and stay valid for
// the whole run.
constexpr std::pair<std::string_view, std::string_view> kTags[] = {
    {"Afrikaans", "af"},
    {"Arabic", "ar"},
    {"Basque", "eu"},
    {"Belarusian", "be"},
    {"Bulgarian", "bg"},
    {"Catalan", "ca"},
    {"Chinese", "zh-Hans"},
    {"Czech", "cs"},
    {"Danish", "da"},
    {"Dutch", "nl"},
    {"English", "en"},
    {"Estonian", "et"},
    {"Faroese", "fo"},
    {"Finnish", "fi"},
    {"French", "fr"},
    {"German", "de"},
    {"Greek", "el"},
    {"Hebrew", "he"},
    {"Hungarian", "hu"},
    {"Icelandic", "is"},
    {"Indonesian", "id"},
    {"Italian", "it"},
    {"Japanese", "ja"},
    {"Korean", "ko"},
    {"Latvian", "lv"},
    {"Lithuanian", "lt"},
    {"Norwegian", "no"},
    {"Polish", "pl"},
    {"Portuguese", "pt"},
    {"Romanian", "ro"},
    {"Russian", "ru"},
    {"SerboCroatian", "sh"},
    {"Slovak", "sk"},
    {"Slovenian", "sl"},
    {"Spanish", "es"},
    {"Swedish", "sv"},
    {"Thai", "th"},
    {"Turkish", "tr"},
    {"Ukrainian", "uk"},
    {"Vietnamese", "vi"},
    {"ChineseSimplified", "zh-Hans"},
    {"ChineseTraditional", "zh-Hant"},
};

} // namespace

std::string_view LanguageTag(std::string_view languageName) {
    for (const auto& [name, tag] : kTags) {
        if (name == languageName) {
            return tag;
        }
    }
    return {};
}

bool IsRightToLeftLanguage(std::string_view tag) {
    // Without a '-', find returns npos and substr keeps the whole tag; "zh-Hant" is cut to "zh".
    const std::string_view primary = tag.substr(0, tag.find('-'));
    // Compared as whole lower-case codes, so "AR" does not match; "iw" is the older code for
    // Hebrew.
    constexpr std::string_view rtl[] = {"ar", "he", "iw", "fa", "ur", "yi", "ps", "sd", "ug", "dv", "ckb"};
    return std::find(std::begin(rtl), std::end(rtl), primary) != std::end(rtl);
}

} // namespace pj
