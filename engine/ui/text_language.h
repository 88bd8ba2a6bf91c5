// LanguageTag: the BCP-47 tag of a device-language name ("Japanese" -> "ja",
// "ChineseTraditional" -> "zh-Hant"), for Text::language and Text::interfaceLanguage.
// Deliberately only the names the engine reports; no locale data beyond the tag.
#pragma once

#include <string_view>

namespace pj {

// "" for "Unknown" and for names the engine does not report.
std::string_view LanguageTag(std::string_view languageName);

// True when the language is written right to left (Arabic, Hebrew, ...), from its tag.
bool IsRightToLeftLanguage(std::string_view tag);

} // namespace pj
