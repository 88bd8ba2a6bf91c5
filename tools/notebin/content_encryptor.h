// Encryption of MIDI bytes into note files, the inverse of CryptoHelper's decryption and built
// on the same key derivation. Tools only: the game never encrypts.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "content/content_key.h"

namespace com::Brindle::Content {

class ContentEncryptor {
public:
    // Encrypts with the build's passphrase and salt.
    static std::vector<std::uint8_t> EnCryptContentFile(std::span<const std::uint8_t> bytesToBeEncrypted);
    // AES-256-CBC with PKCS #7 padding, key and IV derived from passwordBytes as for decryption.
    static std::vector<std::uint8_t> AES_Encrypt(std::span<const std::uint8_t> bytesToBeEncrypted,
                                                 std::span<const std::uint8_t> passwordBytes);
    // The same with key and IV already derived, for tools that encrypt many files in one run.
    static std::vector<std::uint8_t> AES_Encrypt(std::span<const std::uint8_t> bytesToBeEncrypted, const ContentKeyIv& keyIv);
};

} // namespace com::Brindle::Content
