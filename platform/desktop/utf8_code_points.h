// Code points out of UTF-8 text, for font look-up and text layout alike.
#pragma once

#include <cstddef>
#include <string_view>

namespace pj::desktop {

// Decodes the code point at `i` and moves `i` past it. Malformed bytes come out as U+FFFD,
// one byte each; overlong forms, surrogates and values past U+10FFFF come out as U+FFFD too,
// past their whole sequence. `i` must lie inside `s`.
char32_t NextCodePoint(std::string_view s, std::size_t& i);

} // namespace pj::desktop
