// Encryption of MIDI bytes into note files, the inverse of CryptoHelper's decryption and built
// on the same key derivation. Tools only: the game never encrypts.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace com::Brindle::Content {

class ContentEncryptor {
 public:
  // Encrypts with the build's passphrase and salt.
  static std::vector<std::uint8_t> EnCryptContentFile(std::span<const std::uint8_t> bytesToBeEncrypted);
  // AES-256-CBC with PKCS #7 padding, key and IV derived from passwordBytes as for decryption.
  static std::vector<std::uint8_t> AES_Encrypt(std::span<const std::uint8_t> bytesToBeEncrypted,
                                               std::span<const std::uint8_t> passwordBytes);
};

}  // namespace com::Brindle::Content
