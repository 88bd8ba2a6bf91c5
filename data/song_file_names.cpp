// Song file name rules. Checks are on bytes of UTF-8 text; a look-alike is matched by its
// encoding, which is unique in valid UTF-8 (and a decoded name must be valid UTF-8).
#include "data/song_file_names.h"

#include <array>

namespace pj {
namespace {

bool Refuse(std::string* why, const char* reason) {
    if (why != nullptr) *why = reason;
    return false;
}

// Characters that a server or a file browser may fold into "/", "\" or "." (compatibility
// forms), or that a reader takes for them.
constexpr std::array<std::string_view, 14> kLookAlikes = {
    "\u2024", // one dot leader
    "\u2025", // two dot leader
    "\u2026", // horizontal ellipsis
    "\uFE52", // small full stop
    "\uFF0E", // fullwidth full stop
    "\u2215", // division slash
    "\u2044", // fraction slash
    "\uFF0F", // fullwidth solidus
    "\u29F8", // big solidus
    "\uFE68", // small reverse solidus
    "\uFF3C", // fullwidth reverse solidus
    "\u2216", // set minus
    "\u29F5", // reverse solidus operator
    "\u29F9", // big reverse solidus
};

bool ValidUtf8(std::string_view s) {
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        if (n == 0 || i + n > s.size()) return false;
        unsigned cp = n == 1 ? c : n == 2 ? (c & 0x1F) : n == 3 ? (c & 0x0F) : (c & 0x07);
        for (size_t k = 1; k < n; ++k) {
            const unsigned char d = static_cast<unsigned char>(s[i + k]);
            if ((d >> 6) != 0x2) return false;
            cp = (cp << 6) | (d & 0x3F);
        }
        // Overlong forms ("\xC0\xAE" for ".") and surrogates are how filters get fooled.
        if ((n == 2 && cp < 0x80) || (n == 3 && cp < 0x800) || (n == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
            (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += n;
    }
    return true;
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// One round of percent-decoding; a "%" without two hex digits stays as it is.
std::string PercentDecode(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        int hi = -1, lo = -1;
        if (s[i] == '%' && i + 2 < s.size() && (hi = HexValue(s[i + 1])) >= 0 && (lo = HexValue(s[i + 2])) >= 0) {
            out += static_cast<char>(hi * 16 + lo);
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}

bool StartsWithScheme(std::string_view s) {
    // RFC 3986: ALPHA *( ALPHA / DIGIT / "+" / "-" / "." ) ":"; a drive ("C:") has this form too.
    if (s.empty() || !((s[0] >= 'a' && s[0] <= 'z') || (s[0] >= 'A' && s[0] <= 'Z'))) return false;
    for (size_t i = 1; i < s.size(); ++i) {
        const char c = s[i];
        if (c == ':') return true;
        const bool ok =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
        if (!ok) return false;
    }
    return false;
}

// The checks a remote name must pass in each of its decoded forms.
bool RemoteFormOk(std::string_view s, std::string* why) {
    if (!ValidUtf8(s)) return Refuse(why, "it is not valid UTF-8 text");
    for (unsigned char c : s) {
        if (c < 0x20 || c == 0x7f) return Refuse(why, "it holds a control character");
        if (c == '\\') return Refuse(why, "it holds a backslash");
    }
    if (s.find("..") != std::string_view::npos) return Refuse(why, "it holds \"..\"");
    if (!s.empty() && s.front() == '/') return Refuse(why, "it starts with a slash");
    if (StartsWithScheme(s)) return Refuse(why, "it starts with a scheme or a drive");
    for (std::string_view look : kLookAlikes)
        if (s.find(look) != std::string_view::npos) return Refuse(why, "it holds a look-alike of a slash or a dot");
    return true;
}

} // namespace

bool IsRemoteFileName(std::string_view name, std::string* why) {
    if (name.empty()) return Refuse(why, "it is empty");
    if (!RemoteFormOk(name, why)) return false;
    if (name.find('%') == std::string_view::npos) return true; // nothing to decode
    std::string form(name);
    // Decoded again until stable: a server (or a proxy in front of it) may decode twice.
    for (int round = 0; round < 8; ++round) {
        std::string next = PercentDecode(form);
        if (next == form) return true;
        form = std::move(next);
        if (!RemoteFormOk(form, why)) return false;
    }
    return Refuse(why, "it is percent-encoded too many times");
}

bool IsSongFileName(std::string_view path, std::string* why) {
    static constexpr std::string_view kExt = ".mp3";
    if (path.empty()) return Refuse(why, "it is empty");
    if (path.size() > kMaxSongFileNameBytes) return Refuse(why, "it is too long for a file name");
    if (path.find('/') != std::string_view::npos || path.find('\\') != std::string_view::npos)
        return Refuse(why, "it holds a path separator");
    if (path.front() == '.') return Refuse(why, "it starts with a dot");
    if (path.size() <= kExt.size() || path.substr(path.size() - kExt.size()) != kExt)
        return Refuse(why, "it does not end in \".mp3\"");
    return IsRemoteFileName(path, why);
}

std::string NoteFileName(std::string name) {
    if (auto p = name.rfind(".mp3"); p != std::string::npos) name.replace(p, 4, ".bin");
    return name;
}

} // namespace pj
