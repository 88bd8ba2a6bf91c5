// Decrypts a note file (AES-256-CBC, PKCS #7 padding, key and IV from the build's passphrase
// and salt) back into its MIDI bytes. Decryption only: encryption lives in tools/notebin.
// Every failure is thrown as ContentDecryptError; nothing partial is returned.
#pragma once

#include <cstdint>
#include <span>
#include <stdexcept>
#include <vector>

namespace com::Brindle::Content {

class ContentDecryptError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class CryptoHelper {
public:
    // Password bytes = SHA-256 of GlobalKey::GetMidiKey(); returns AES_Decrypt of the input.
    // An absent input (a null span) fails like an empty one.
    static std::vector<std::uint8_t> DeCryptContentFile(std::span<const std::uint8_t> bytesToBeDecrypted);

    // Derives key and IV from passwordBytes and the salt (PBKDF2-HMAC-SHA1, 1000 rounds), then
    // decrypts and strips the padding. Throws when the length is not a positive multiple of 16
    // or the padding does not check out.
    static std::vector<std::uint8_t> AES_Decrypt(std::span<const std::uint8_t> bytesToBeDecrypted,
                                                 std::span<const std::uint8_t> passwordBytes);
};

} // namespace com::Brindle::Content
