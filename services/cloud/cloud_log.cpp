// CloudLog: masking of remembered secrets and of signed-token shapes; see the header.
#include "services/cloud/cloud_log.h"

#include "engine/log.h"

#include <algorithm>
#include <mutex>
#include <set>

namespace pj::cloud {

namespace {

// Clients live on the main thread, but a log line may come from anywhere: keep it locked.
std::mutex& SecretsMutex() {
    static std::mutex m;
    return m;
}
std::set<std::string, std::less<>>& Secrets() {
    static std::set<std::string, std::less<>> s;
    return s;
}

constexpr std::string_view kMask = "[token]";

bool TokenChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.';
}

// A run of base64url characters with two dots that starts like a JSON header ("eyJ" is
// base64 of `{"`): the shape of every token the backend signs, whoever's it is.
std::string MaskTokenShapes(std::string text) {
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        if (!TokenChar(text[i])) {
            out += text[i++];
            continue;
        }
        std::size_t j = i;
        while (j < text.size() && TokenChar(text[j])) ++j;
        const std::string_view word(text.data() + i, j - i);
        const bool token = word.size() >= 20 && word.starts_with("eyJ") && std::count(word.begin(), word.end(), '.') >= 2;
        if (token) out += kMask;
        else out.append(word);
        i = j;
    }
    return out;
}

} // namespace

void RememberSecret(std::string_view secret) {
    if (secret.size() < 8) return;
    std::lock_guard lock(SecretsMutex());
    Secrets().emplace(secret);
}

void ForgetSecret(std::string_view secret) {
    std::lock_guard lock(SecretsMutex());
    auto& s = Secrets();
    if (auto it = s.find(secret); it != s.end()) s.erase(it);
}

std::string MaskSecrets(std::string_view text) {
    std::string out(text);
    {
        std::lock_guard lock(SecretsMutex());
        for (const std::string& secret : Secrets()) {
            for (std::size_t at = out.find(secret); at != std::string::npos; at = out.find(secret, at + kMask.size()))
                out.replace(at, secret.size(), kMask);
        }
    }
    return MaskTokenShapes(std::move(out));
}

void LogInfo(std::string_view text) { Log::Info(MaskSecrets(text)); }
void LogWarn(std::string_view text) { Log::Warn(MaskSecrets(text)); }
void LogError(std::string_view text) { Log::Error(MaskSecrets(text)); }

} // namespace pj::cloud
