// LineBreaker: libunibreak for the rules, libthai for Thai words.
#include "platform/desktop/text_breaks.h"

#include "engine/log.h"

#include <linebreak.h>
#include <thai/thbrk.h>
#include <thai/thwbrk.h>

#include <algorithm>
#include <mutex>
#include <string>

namespace pj::desktop {

namespace {

bool IsThai(char32_t c) { return c >= 0x0E01 && c <= 0x0E5B; }

bool IsHangul(char32_t c) {
    return (c >= 0x1100 && c <= 0x11FF) || (c >= 0x3130 && c <= 0x318F) || (c >= 0xA960 && c <= 0xA97F) ||
           (c >= 0xAC00 && c <= 0xD7FF);
}

// Small kana and the prolonged sound mark, which Japanese never puts at the start of a line.
bool IsSmallKana(char32_t c) {
    switch (c) {
        case 0x3041:
        case 0x3043:
        case 0x3045:
        case 0x3047:
        case 0x3049:
        case 0x3063:
        case 0x3083:
        case 0x3085:
        case 0x3087:
        case 0x308E:
        case 0x3095:
        case 0x3096:
        case 0x30A1:
        case 0x30A3:
        case 0x30A5:
        case 0x30A7:
        case 0x30A9:
        case 0x30C3:
        case 0x30E3:
        case 0x30E5:
        case 0x30E7:
        case 0x30EE:
        case 0x30F5:
        case 0x30F6:
        case 0x30FC: return true;
        default: return (c >= 0x31F0 && c <= 0x31FF) || (c >= 0xFF67 && c <= 0xFF70);
    }
}

} // namespace

LineBreaker::LineBreaker() {
    static std::once_flag once;
    std::call_once(once, [] { init_linebreak(); });
}

LineBreaker::~LineBreaker() {
    if (thai_ != nullptr) {
        th_brk_delete(thai_);
    }
}

bool LineBreaker::HasThaiDictionary() {
    if (!triedThai_) {
        triedThai_ = true;
        thai_ = th_brk_new(nullptr);
        if (thai_ == nullptr) {
            Log::Warn("Text: libthai's dictionary is missing (install libthai-data); Thai breaks only at spaces");
        }
    }
    return thai_ != nullptr;
}

void LineBreaker::Find(const char32_t* cps, std::size_t n, std::string_view language, std::vector<std::uint8_t>& allowAfter) {
    allowAfter.assign(n, 0);
    if (n == 0) {
        return;
    }
    char lang[8] = {};
    for (std::size_t i = 0; i < language.size() && i + 1 < sizeof lang && language[i] != '-' && language[i] != '_'; ++i) {
        lang[i] = language[i];
    }
    brks_.resize(n);
    static_assert(sizeof(utf32_t) == sizeof(char32_t));
    // libunibreak takes U+FFFF (a valid but unassigned code point) for its end of text and
    // asserts when it meets one early: it is handed U+FFFD in its place, which breaks alike.
    const char32_t* text = cps;
    if (std::find(cps, cps + n, char32_t{0xFFFF}) != cps + n) {
        safeText_.assign(cps, cps + n);
        std::replace(safeText_.begin(), safeText_.end(), char32_t{0xFFFF}, char32_t{0xFFFD});
        text = safeText_.data();
    }
    set_linebreaks_utf32(reinterpret_cast<const utf32_t*>(text), n, lang[0] ? lang : nullptr, brks_.data());
    for (std::size_t i = 0; i + 1 < n; ++i) {
        allowAfter[i] = brks_[i] == LINEBREAK_ALLOWBREAK || brks_[i] == LINEBREAK_MUSTBREAK ? 1 : 0;
        // Korean breaks at its spaces, keeping words whole; small kana stay after the kana they
        // belong to (the strict Japanese rule, which reads better in short labels).
        if ((IsHangul(cps[i]) && IsHangul(cps[i + 1])) || IsSmallKana(cps[i + 1])) {
            allowAfter[i] = 0;
        }
    }
    for (std::size_t i = 0; i < n;) {
        if (!IsThai(cps[i])) {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < n && IsThai(cps[end])) {
            ++end;
        }
        BreakThai(cps, i, end, allowAfter);
        i = end;
    }
}

void LineBreaker::BreakThai(const char32_t* cps, std::size_t begin, std::size_t end, std::vector<std::uint8_t>& allowAfter) {
    if (end - begin < 2 || !HasThaiDictionary()) {
        return;
    }
    wide_.assign(cps + begin, cps + end);
    wide_.push_back(0);
    pos_.resize(end - begin);
    const int found = th_brk_wc_find_breaks(thai_, wide_.data(), pos_.data(), pos_.size());
    for (int k = 0; k < found; ++k) {
        const int p = pos_[static_cast<std::size_t>(k)];
        if (p > 0 && static_cast<std::size_t>(p) < end - begin) {
            allowAfter[begin + static_cast<std::size_t>(p) - 1] = 1;
        }
    }
}

} // namespace pj::desktop
