// Key material of the note-file cipher, shared by decryption here and encryption in
// tools/notebin: the salt, the password bytes (SHA-256 of the passphrase) and the PBKDF2
// derivation of key and IV. Deliberately no caching: each call derives again.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace com::Brindle::Content {

inline constexpr int kContentKdfIterations = 1000;

struct ContentKeyIv {
    std::array<std::uint8_t, 32> key{};
    std::array<std::uint8_t, 16> iv{};
};

// The 8-byte salt from PONDJUMP_CONTENT_SALT.
std::array<std::uint8_t, 8> ContentSalt();

// SHA-256 of the passphrase's bytes (the passphrase is ASCII, so these are its UTF-8 bytes).
std::array<std::uint8_t, 32> ContentPasswordBytes(std::string_view passphrase);

// PBKDF2-HMAC-SHA1(passwordBytes, salt, 1000 iterations) -> 48 bytes: key first, then IV.
ContentKeyIv DeriveContentKeyIv(std::span<const std::uint8_t> passwordBytes);

} // namespace com::Brindle::Content
