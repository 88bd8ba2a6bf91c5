// Address resolution for WebRequest. The package folder check is done on the decoded,
// split path ("%2e%2e" is ".." too), so no spelling of a parent step gets past it.
#include "engine/net_url.h"

#include <sys/stat.h>

#include <cctype>

namespace pj::net {
namespace {

// Only `s` is folded to lower case, so `prefix` must be given in lower case or its capitals never
// match.
bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
    if (s.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
    return true;
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// True for a folder too, since stat only has to succeed; the path is read up to its first NUL
// byte.
bool PathExists(const std::string& path) {
    struct stat sb {};
    return ::stat(path.c_str(), &sb) == 0;
}

Target Invalid(std::string why) {
    Target t;
    t.error = std::move(why);
    return t;
}

Target LocalFile(Scheme scheme, std::string path) {
    Target t;
    t.scheme = scheme;
    // Encoded before `path` is moved from on the next line. A file really named "a%20b" goes out
    // as "a%2520b", which libcurl decodes back to the same name.
    t.transportUrl = "file://" + PercentEncodePath(path);
    t.filePath = std::move(path);
    return t;
}

// The part after "!/assets/" must be a relative path that stays inside the assets folder.
Target PackageFile(std::string_view url, std::string_view rest, const std::string& assetsRoot) {
    constexpr std::string_view marker = "!/assets/";
    // What stands before the marker, the package's own path, is dropped; `assetsRoot` takes its
    // place.
    const std::size_t at = rest.find(marker);
    if (at == std::string_view::npos) return Invalid("Package address without \"!/assets/\": " + std::string(url));
    const std::string rel = PercentDecode(rest.substr(at + marker.size()));
    if (rel.empty()) return Invalid("Package address names no file: " + std::string(url));
    // Checked after decoding, so "%2Fx" counts as absolute just as "/x" does.
    if (rel.front() == '/' || rel.find('\\') != std::string::npos || rel.find('\0') != std::string::npos)
        return Invalid("Package address leaves the assets folder: " + std::string(url));
    std::size_t start = 0;
    // Compares whole segments: "a/../b" is refused at start 2, end 4, while "a..b" passes as an
    // ordinary name. With `<=`, a trailing slash yields one last empty segment, where compare
    // still accepts start == size.
    while (start <= rel.size()) {
        std::size_t end = rel.find('/', start);
        if (end == std::string::npos) end = rel.size();
        if (rel.compare(start, end - start, "..") == 0)
            return Invalid("Package address leaves the assets folder: " + std::string(url));
        start = end + 1;
    }
    std::string root = assetsRoot;
    while (root.size() > 1 && root.back() == '/') root.pop_back();
    return LocalFile(Scheme::Package, root + "/" + rel);
}

} // namespace

std::string PercentDecode(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        // A '%' without two hex digits after it is kept as it stands, so "100%" comes back
        // unchanged.
        if (s[i] == '%' && i + 2 < s.size() && HexValue(s[i + 1]) >= 0 && HexValue(s[i + 2]) >= 0) {
            out += static_cast<char>(HexValue(s[i + 1]) * 16 + HexValue(s[i + 2]));
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}

std::string PercentEncodePath(std::string_view path) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    out.reserve(path.size());
    for (const char ch : path) {
        // Unsigned, because isalnum is undefined for negative values other than EOF and `c >> 4`
        // must stay within 0 to 15 to index `hex`.
        const auto c = static_cast<unsigned char>(ch);
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~' || c == '/') {
            out += ch;
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

Target Resolve(std::string_view url, const std::string& assetsRoot) {
    if (StartsWithNoCase(url, "http://") || StartsWithNoCase(url, "https://")) {
        Target t;
        t.scheme = Scheme::Http;
        t.transportUrl = std::string(url);
        return t;
    }
    if (StartsWithNoCase(url, "jar:file://")) return PackageFile(url, url.substr(11), assetsRoot);
    if (StartsWithNoCase(url, "file://")) {
        std::string_view rest = url.substr(7);
        // Removes nine of the ten matched characters, leaving the slash that starts the path.
        if (StartsWithNoCase(rest, "localhost/")) rest.remove_prefix(9);
        if (rest.empty() || rest.front() != '/') return Invalid("File address must hold an absolute path: " + std::string(url));
        // Game code builds "file://" + path without escaping; a properly escaped address is
        // decoded only when the literal path does not exist.
        std::string path(rest);
        // For "/d/a%20b" the literal name wins if it exists, then "/d/a b" if that exists; when
        // neither does, the literal path is kept.
        if (!PathExists(path)) {
            std::string decoded = PercentDecode(rest);
            if (decoded != path && PathExists(decoded)) path = std::move(decoded);
        }
        // Placed after the decoding choice, since "%00" can bring in a NUL that stat did not see
        // past.
        if (path.find('\0') != std::string::npos) return Invalid("File address holds a NUL byte: " + std::string(url));
        return LocalFile(Scheme::File, std::move(path));
    }
    return Invalid("Unsupported address (only http, https, file and package addresses): " + std::string(url));
}

} // namespace pj::net
