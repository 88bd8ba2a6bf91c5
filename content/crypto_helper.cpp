// AES-256-CBC decryption of note files through OpenSSL's EVP interface.
#include "content/crypto_helper.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <memory>

#include "content/content_key.h"
#include "content/global_key.h"

namespace com::Brindle::Content {
namespace {

// Turns an encrypted note file into plain bytes. The passphrase becomes password bytes, these give
// the key and IV, and one cipher context decrypts the whole input in a single update followed by a
// final step that checks and strips the padding. The context is owned by a unique_ptr, so each
// later throw frees it.
struct CipherCtxFree {
    void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};

constexpr std::size_t kBlock = 16;

} // namespace

std::vector<std::uint8_t> CryptoHelper::DeCryptContentFile(std::span<const std::uint8_t> bytesToBeDecrypted) {
    auto password = ContentPasswordBytes(GlobalKey::GetMidiKey());
    auto plain = AES_Decrypt(bytesToBeDecrypted, password);
    OPENSSL_cleanse(password.data(), password.size());
    return plain;
}

std::vector<std::uint8_t> CryptoHelper::AES_Decrypt(std::span<const std::uint8_t> bytesToBeDecrypted,
                                                    std::span<const std::uint8_t> passwordBytes) {
    if (bytesToBeDecrypted.data() == nullptr) throw ContentDecryptError("Note file is absent");
    // Checked up front so OpenSSL never sees a length it would reject only at the final step.
    if (bytesToBeDecrypted.empty() || bytesToBeDecrypted.size() % kBlock != 0) {
        throw ContentDecryptError("Note file length is not a multiple of the cipher block size");
    }
    // EVP takes lengths as int; the block of headroom also keeps the output total within int
    // range.
    if (bytesToBeDecrypted.size() > static_cast<std::size_t>(INT32_MAX) - kBlock) {
        throw ContentDecryptError("Note file is too large");
    }
    ContentKeyIv keyIv = DeriveContentKeyIv(passwordBytes);
    std::unique_ptr<EVP_CIPHER_CTX, CipherCtxFree> ctx(EVP_CIPHER_CTX_new());
    if (!ctx) throw ContentDecryptError("Cipher context could not be created");
    const int init = EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_cbc(), nullptr, keyIv.key.data(), keyIv.iv.data());
    // The context holds its own key state after the init call, so key and IV can be wiped before
    // the result is even looked at.
    OPENSSL_cleanse(&keyIv, sizeof keyIv);
    if (init != 1) throw ContentDecryptError("Cipher could not be initialised");

    // The update call may write up to one block beyond its input length, hence the spare block.
    // With padding on it holds back the last block: 32 input bytes give written = 16.
    std::vector<std::uint8_t> out(bytesToBeDecrypted.size() + kBlock);
    int written = 0;
    if (EVP_DecryptUpdate(ctx.get(), out.data(), &written, bytesToBeDecrypted.data(),
                          static_cast<int>(bytesToBeDecrypted.size())) != 1) {
        throw ContentDecryptError("Note file could not be decrypted");
    }
    int last = 0;
    if (EVP_DecryptFinal_ex(ctx.get(), out.data() + written, &last) != 1) {
        // Wrong passphrase or salt, or a damaged last block: the padding does not check out.
        OPENSSL_cleanse(out.data(), out.size());
        throw ContentDecryptError("Note file padding is invalid (damaged file or other key)");
    }
    // For 32 input bytes ending in 5 padding bytes, 16 + 11 leaves 27.
    out.resize(static_cast<std::size_t>(written) + static_cast<std::size_t>(last));
    return out;
}

} // namespace com::Brindle::Content
