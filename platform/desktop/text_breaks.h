// LineBreaker: where a paragraph may break a line: the Unicode line-breaking rules through
// libunibreak (spaces, hyphens, between CJK characters, never before closing punctuation), plus
// Thai word boundaries from libthai's dictionary, since Thai writes words without spaces.
// Korean keeps its words whole and Japanese small kana never start a line.
// Deliberately no widths: TextLayout chooses which of these places to take.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

typedef struct _ThBrk ThBrk;

namespace pj::desktop {

class LineBreaker {
public:
    LineBreaker();
    ~LineBreaker();
    LineBreaker(const LineBreaker&) = delete;
    LineBreaker& operator=(const LineBreaker&) = delete;

    // allowAfter[i] is 1 when a line may end after cps[i] (the end of the text is not marked).
    // `language` is a BCP-47 tag; it settles characters whose class depends on the language.
    void Find(const char32_t* cps, std::size_t n, std::string_view language, std::vector<std::uint8_t>& allowAfter);
    // False when libthai's dictionary is missing: Thai then breaks only at spaces.
    bool HasThaiDictionary();

private:
    void BreakThai(const char32_t* cps, std::size_t begin, std::size_t end, std::vector<std::uint8_t>& allowAfter);

    ThBrk* thai_ = nullptr;
    bool triedThai_ = false;
    std::vector<char> brks_;
    std::vector<char32_t> safeText_; // the text with U+FFFF replaced, when it holds one
    std::vector<wchar_t> wide_;
    std::vector<int> pos_;
};

} // namespace pj::desktop
