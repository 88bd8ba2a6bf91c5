// Base64 through OpenSSL's block coder, with the checks its decoder leaves out (it accepts
// white space and turns padding into zero bytes).
#include "data/base64.h"

#include <openssl/evp.h>

namespace pj {

// Encoding sizes its output up front and lets OpenSSL fill it. Decoding checks length, padding and
// alphabet in that order, decodes into a scratch buffer and hands that over only on success.
std::string Base64Encode(std::string_view bytes) {
    // Four characters per started group of three bytes, so 4 bytes give 8. The NUL that
    // EVP_EncodeBlock adds lands on the string's own terminator.
    std::string out(4 * ((bytes.size() + 2) / 3), '\0');
    if (bytes.empty()) return out;
    int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), reinterpret_cast<const unsigned char*>(bytes.data()),
                            static_cast<int>(bytes.size()));
    out.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return out;
}

bool Base64Decode(std::string_view text, std::string& out, std::string* error) {
    out.clear();
    auto fail = [&](const std::string& why) {
        if (error) *error = "Base64: " + why;
        return false;
    };
    if (text.size() % 4 != 0) return fail("the length " + std::to_string(text.size()) + " is not a multiple of 4");
    size_t pad = 0;
    while (pad < text.size() && text[text.size() - 1 - pad] == '=') ++pad;
    if (pad > 2) return fail("too much padding");
    // Covers all but the trailing padding, so an early "=" as in "A=BC" fails here.
    for (size_t i = 0; i + pad < text.size(); ++i) {
        const char c = text[i];
        const bool alpha = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
        if (!alpha) return fail("unexpected character at position " + std::to_string(i));
    }
    if (text.empty()) return true;
    std::string buf(3 * (text.size() / 4), '\0');
    int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(buf.data()), reinterpret_cast<const unsigned char*>(text.data()),
                            static_cast<int>(text.size()));
    if (n < 0 || static_cast<size_t>(n) < pad) return fail("the text does not decode");
    // "TWE=" decodes to n = 3 with pad = 1, leaving the two bytes "Ma".
    buf.resize(static_cast<size_t>(n) - pad);
    out = std::move(buf);
    return true;
}

} // namespace pj
