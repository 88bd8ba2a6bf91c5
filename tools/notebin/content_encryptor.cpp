// AES-256-CBC encryption of note files through OpenSSL's EVP interface.
#include "tools/notebin/content_encryptor.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <memory>
#include <stdexcept>

#include "content/content_key.h"
#include "content/global_key.h"

namespace com::Brindle::Content {
namespace {

// Turns plain bytes into AES ciphertext, with OpenSSL doing the cipher work. The overloads form a
// chain: the build's password bytes are fetched, a key and IV are derived from them, and the last
// overload encrypts. The two outer steps wipe the secrets they created once the inner call is
// done. Failures surface as exceptions, and the context is freed by its owner on every path.
struct CipherCtxFree {
    void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};

} // namespace

std::vector<std::uint8_t> ContentEncryptor::EnCryptContentFile(std::span<const std::uint8_t> bytesToBeEncrypted) {
    auto password = ContentPasswordBytes(GlobalKey::GetMidiKey());
    auto cipher = AES_Encrypt(bytesToBeEncrypted, password);
    OPENSSL_cleanse(password.data(), password.size());
    return cipher;
}

std::vector<std::uint8_t> ContentEncryptor::AES_Encrypt(std::span<const std::uint8_t> bytesToBeEncrypted,
                                                        std::span<const std::uint8_t> passwordBytes) {
    ContentKeyIv keyIv = DeriveContentKeyIv(passwordBytes);
    try {
        auto out = AES_Encrypt(bytesToBeEncrypted, keyIv);
        OPENSSL_cleanse(&keyIv, sizeof keyIv);
        return out;
    } catch (...) {
        // The derived key is wiped on the failure path as well, before the exception goes on to
        // the caller.
        OPENSSL_cleanse(&keyIv, sizeof keyIv);
        throw;
    }
}

std::vector<std::uint8_t> ContentEncryptor::AES_Encrypt(std::span<const std::uint8_t> bytesToBeEncrypted,
                                                        const ContentKeyIv& keyIv) {
    // Leaves room so that the input length, and the length after padding, fit the int that EVP
    // uses.
    if (bytesToBeEncrypted.size() > static_cast<std::size_t>(INT32_MAX) - 32) {
        throw std::runtime_error("Input is too large to encrypt");
    }
    std::unique_ptr<EVP_CIPHER_CTX, CipherCtxFree> ctx(EVP_CIPHER_CTX_new());
    if (!ctx) throw std::runtime_error("Cipher context could not be created");
    const int init = EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_cbc(), nullptr, keyIv.key.data(), keyIv.iv.data());
    if (init != 1) throw std::runtime_error("Cipher could not be initialised");

    // Padding adds 1 to 16 bytes, so this is the upper bound: 20 bytes of input reserve 36 and are
    // trimmed to 32 below.
    std::vector<std::uint8_t> out(bytesToBeEncrypted.size() + 16);
    static const std::uint8_t kEmpty = 0;
    // An empty span may hold a null pointer, so a valid address is passed with length 0. The
    // result is then one 16-byte block of padding.
    const std::uint8_t* in = bytesToBeEncrypted.empty() ? &kEmpty : bytesToBeEncrypted.data();
    int written = 0;
    if (EVP_EncryptUpdate(ctx.get(), out.data(), &written, in, static_cast<int>(bytesToBeEncrypted.size())) != 1) {
        throw std::runtime_error("Encryption failed");
    }
    int last = 0;
    if (EVP_EncryptFinal_ex(ctx.get(), out.data() + written, &last) != 1) throw std::runtime_error("Encryption failed");
    out.resize(static_cast<std::size_t>(written) + static_cast<std::size_t>(last));
    return out;
}

} // namespace com::Brindle::Content
