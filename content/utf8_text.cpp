// Replacement-character UTF-8 decoding (overlongs, surrogates and values past U+10FFFF rejected).
#include "content/utf8_text.h"

namespace com::Brindle::Synth::BinaryContent {

// Walks the bytes once, copying each well-formed sequence whole. A byte that starts no valid
// sequence is replaced, and the walk moves on by that one byte only, so the bytes after it are
// judged afresh.
std::string DecodeUtf8(std::span<const std::uint8_t> bytes) {
    static constexpr char kReplacement[] = "\xEF\xBF\xBD";
    std::string out;
    out.reserve(bytes.size());
    std::size_t i = 0;
    while (i < bytes.size()) {
        const std::uint8_t b = bytes[i];
        if (b < 0x80) {
            out.push_back(static_cast<char>(b));
            ++i;
            continue;
        }
        // Stays 0 for bytes that cannot lead a sequence: 80 to C1 and F5 to FF.
        std::size_t len = 0;
        std::uint8_t lo = 0x80, hi = 0xBF; // allowed range of the second byte
        if (b >= 0xC2 && b <= 0xDF) {
            len = 2;
        } else if (b >= 0xE0 && b <= 0xEF) {
            len = 3;
            if (b == 0xE0) lo = 0xA0;
            if (b == 0xED) hi = 0x9F;
        } else if (b >= 0xF0 && b <= 0xF4) {
            len = 4;
            if (b == 0xF0) lo = 0x90;
            if (b == 0xF4) hi = 0x8F;
        }
        bool ok = len != 0 && i + len <= bytes.size();
        for (std::size_t k = 1; ok && k < len; ++k) {
            const std::uint8_t c = bytes[i + k];
            ok = k == 1 ? (c >= lo && c <= hi) : (c >= 0x80 && c <= 0xBF);
        }
        if (ok) {
            out.append(reinterpret_cast<const char*>(bytes.data() + i), len);
            i += len;
        } else {
            out.append(kReplacement, 3);
            // A cut-off E2 82 at the end gives two replacements: E2 lacks its third byte, then 82
            // cannot lead.
            ++i;
        }
    }
    return out;
}

} // namespace com::Brindle::Synth::BinaryContent
