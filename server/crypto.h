// Crypto helpers of the backend over OpenSSL: random bytes, base64url, SHA-256, HMAC-SHA256,
// constant-time comparison and salted PBKDF2-HMAC-SHA256 password hashes. Deliberately no
// cipher or key storage: secrets live in files (secrets.h), tokens in token.h.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pj::server {

std::string RandomBytes(size_t count); // throws std::runtime_error when the OS RNG fails
std::string RandomAlnum(size_t count); // [A-Za-z0-9], unbiased
std::string RandomDigits(size_t count); // first digit 1-9
std::string Base64UrlEncode(std::string_view bytes); // no padding
std::optional<std::string> Base64UrlDecode(std::string_view text);
std::string Sha256(std::string_view bytes);
std::string Hex(std::string_view bytes);
std::string HmacSha256(std::string_view key, std::string_view message);
// Compares without an early exit; unequal lengths compare unequal in time independent of content.
bool ConstantTimeEqual(std::string_view a, std::string_view b);

// "pbkdf2-sha256$<iterations>$<salt b64url>$<hash b64url>"; the iteration count travels with
// the hash so raising the setting later keeps old passwords valid.
std::string HashPassword(std::string_view password, int iterations);
bool VerifyPassword(std::string_view password, std::string_view stored);

} // namespace pj::server
