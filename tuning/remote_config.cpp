// RemoteConfig: typed reads over text values; see the header.
#include "tuning/remote_config.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace pj {

RemoteConfig& RemoteConfig::instance() {
    static RemoteConfig config;
    return config;
}

bool RemoteConfig::HasKey(std::string_view key) const { return values_.find(key) != values_.end(); }

int RemoteConfig::GetInt(std::string_view key, int fallback) const {
    auto it = values_.find(key);
    if (it == values_.end()) return fallback;
    // The end check uses the real length: a value with an embedded NUL ("5\0junk") is malformed.
    const std::string& text = it->second;
    const char* s = text.c_str();
    char* end = nullptr;
    errno = 0;
    long v = std::strtol(s, &end, 10);
    if (end == s || end != s + text.size() || errno != 0 || v < INT32_MIN || v > INT32_MAX) return fallback;
    return static_cast<int>(v);
}

float RemoteConfig::GetFloat(std::string_view key, float fallback) const {
    auto it = values_.find(key);
    if (it == values_.end()) return fallback;
    const std::string& text = it->second;
    const char* s = text.c_str();
    char* end = nullptr;
    float v = std::strtof(s, &end);
    // "nan", "inf" and values past float range (read as infinity) are malformed, not numbers.
    if (end == s || end != s + text.size() || !std::isfinite(v)) return fallback;
    return v;
}

std::string RemoteConfig::GetString(std::string_view key, std::string_view fallback) const {
    auto it = values_.find(key);
    return it == values_.end() ? std::string(fallback) : it->second;
}

void RemoteConfig::SetValues(std::map<std::string, std::string, std::less<>> values) {
    values_ = std::move(values);
    RaiseUpdate();
}

void RemoteConfig::RaiseUpdate() {
    // A handler may subscribe another; index so the loop survives the vector growing.
    for (size_t i = 0; i < handlers_.size(); ++i) handlers_[i]();
}

void RemoteConfig::ResetForTests() {
    values_.clear();
    handlers_.clear();
}

} // namespace pj
