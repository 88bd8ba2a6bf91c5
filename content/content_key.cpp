// SHA-256 and PBKDF2-HMAC-SHA1 through OpenSSL for the note-file cipher.
#include "content/content_key.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/sha.h>

#include <algorithm>
#include <stdexcept>

#include "content_build_settings.h"

namespace com::Brindle::Content {

// Hashes a passphrase to 32 password bytes, then stretches those with a salt fixed at build time
// into a key and an IV. Nothing here is random, so equal inputs give the same pair, which
// encryption and decryption both depend on.
std::array<std::uint8_t, 8> ContentSalt() { return {PJ_CONTENT_SALT_BYTES}; }

std::array<std::uint8_t, 32> ContentPasswordBytes(std::string_view passphrase) {
    std::array<std::uint8_t, 32> digest{};
    SHA256(reinterpret_cast<const unsigned char*>(passphrase.data()), passphrase.size(), digest.data());
    return digest;
}

ContentKeyIv DeriveContentKeyIv(std::span<const std::uint8_t> passwordBytes) {
    const auto salt = ContentSalt();
    std::array<std::uint8_t, 48> derived{};
    // An empty span may carry a null pointer; OpenSSL wants a valid one even for length 0.
    static const char kEmpty = 0;
    const char* pass = passwordBytes.empty() ? &kEmpty : reinterpret_cast<const char*>(passwordBytes.data());
    if (PKCS5_PBKDF2_HMAC(pass, static_cast<int>(passwordBytes.size()), salt.data(), static_cast<int>(salt.size()),
                          kContentKdfIterations, EVP_sha1(), static_cast<int>(derived.size()), derived.data()) != 1) {
        throw std::runtime_error("Content key derivation failed");
    }
    ContentKeyIv out;
    // Bytes 0 to 31 are the key and 32 to 47 the IV; data encrypted under another split would not
    // decrypt.
    std::copy(derived.begin(), derived.begin() + 32, out.key.begin());
    std::copy(derived.begin() + 32, derived.end(), out.iv.begin());
    // A plain memset of a dying buffer could be optimised away.
    OPENSSL_cleanse(derived.data(), derived.size());
    return out;
}

} // namespace com::Brindle::Content
