// Base64 (standard alphabet, "=" padding) of UTF-8 text, for the imported-song list and the
// Util toolbox. Decoding is strict: no white space, no missing padding, no stray characters.
// Deliberately text in, text out: the bytes are not checked for valid UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace pj {

std::string Base64Encode(std::string_view bytes);
// False on malformed input, with a sentence for the message popup in `error` (when given);
// `out` is then left empty.
bool Base64Decode(std::string_view text, std::string& out, std::string* error = nullptr);

} // namespace pj
