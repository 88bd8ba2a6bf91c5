// Address resolution for WebRequest: which transport an address needs, and the local path
// behind file:// and package ("jar:file://<package>!/assets/<file>") addresses. Package files
// come from the shipped assets folder and can never name anything outside it.
// Deliberately no general URL parser: http(s) addresses go to libcurl untouched.
#pragma once

#include <string>
#include <string_view>

namespace pj::net {

enum class Scheme { Http, File, Package, Invalid };

struct Target {
    Scheme scheme = Scheme::Invalid;
    std::string transportUrl; // what libcurl is given: the http(s) address or a file:// URL
    std::string filePath; // File and Package: the local path
    std::string error; // Invalid: why, as a sentence
};

// `assetsRoot` is the folder package addresses map to.
Target Resolve(std::string_view url, const std::string& assetsRoot);

std::string PercentDecode(std::string_view s);
// Encodes every byte but unreserved characters and "/", for a file:// URL libcurl decodes.
std::string PercentEncodePath(std::string_view path);

} // namespace pj::net
