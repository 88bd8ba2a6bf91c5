// Crypto helpers over OpenSSL libcrypto; see the header.
#include "server/crypto.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include <array>
#include <charconv>
#include <stdexcept>

namespace pj::server {
namespace {
// Supplies random ids, URL-friendly base64, digests and password hashes to the rest of the server.
// A password hash is one text that holds method, iteration count, salt and result, so
// VerifyPassword can repeat the computation from the stored text alone. Failures of the random
// source, the key derivation or HMAC throw, while malformed input text gives an empty optional or
// false. The functions keep no state between calls.
constexpr char kB64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

// Inverse of the table above, so both must change together: 'a' gives 26 and '0' gives 52. The
// '+', '/' and '=' of ordinary base64 give -1 and are refused.
int B64Value(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '-') return 62;
    if (c == '_') return 63;
    return -1;
}

// The same three inputs give the same 32 bytes, which is what lets a stored hash be checked.
std::string Pbkdf2(std::string_view password, std::string_view salt, int iterations) {
    std::string out(32, '\0');
    if (PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()), reinterpret_cast<const unsigned char*>(salt.data()),
                          static_cast<int>(salt.size()), iterations, EVP_sha256(), 32,
                          reinterpret_cast<unsigned char*>(out.data())) != 1)
        throw std::runtime_error("PBKDF2 failed");
    return out;
}
} // namespace

std::string RandomBytes(size_t count) {
    std::string out(count, '\0');
    // A count of zero skips the draw and gives an empty string. A failed draw throws, because the
    // buffer would still be all zeros.
    if (count > 0 && RAND_bytes(reinterpret_cast<unsigned char*>(out.data()), static_cast<int>(count)) != 1)
        throw std::runtime_error("the system random source failed");
    return out;
}

std::string RandomAlnum(size_t count) {
    static constexpr char kSet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::string out;
    // Rejected bytes leave the text short, so whole batches are drawn until it is full.
    while (out.size() < count) {
        for (unsigned char b : RandomBytes(count)) {
            if (b >= 248) continue; // 248 = 4 * 62: rejecting the rest keeps the draw unbiased
            out += kSet[b % 62];
            if (out.size() == count) break;
        }
    }
    return out;
}

std::string RandomDigits(size_t count) {
    std::string out;
    while (out.size() < count) {
        for (unsigned char b : RandomBytes(count)) {
            // 250 is 25 * 10. Keeping 250 to 255 would make the digits 0 to 5 a little more
            // frequent than the others.
            if (b >= 250) continue;
            const int d = b % 10;
            // A leading zero is skipped, so the number keeps its full length even where it is read
            // as an integer.
            if (out.empty() && d == 0) continue;
            out += static_cast<char>('0' + d);
            if (out.size() == count) break;
        }
    }
    return out;
}

std::string Base64UrlEncode(std::string_view bytes) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    // Written as i + 2 < size because size - 2 would wrap around for inputs shorter than two
    // bytes.
    for (; i + 2 < bytes.size(); i += 3) {
        const unsigned v = (static_cast<unsigned char>(bytes[i]) << 16) | (static_cast<unsigned char>(bytes[i + 1]) << 8) |
                           static_cast<unsigned char>(bytes[i + 2]);
        out += kB64[(v >> 18) & 63];
        out += kB64[(v >> 12) & 63];
        out += kB64[(v >> 6) & 63];
        out += kB64[v & 63];
    }
    if (i + 1 == bytes.size()) {
        // One byte left gives two characters and no padding: 0xFF becomes "_w", with the four
        // spare bits zero. Two bytes left give three characters and two spare bits.
        const unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
        out += kB64[(v >> 18) & 63];
        out += kB64[(v >> 12) & 63];
    } else if (i + 2 == bytes.size()) {
        const unsigned v = (static_cast<unsigned char>(bytes[i]) << 16) | (static_cast<unsigned char>(bytes[i + 1]) << 8);
        out += kB64[(v >> 18) & 63];
        out += kB64[(v >> 12) & 63];
        out += kB64[(v >> 6) & 63];
    }
    return out;
}

// Strict inverse of the encoder: "_w" gives the byte 0xFF, while "_x" is refused because its spare
// bits are 0001.
std::optional<std::string> Base64UrlDecode(std::string_view text) {
    // A single leftover character holds 6 bits, too few for a byte, so the encoder cannot produce
    // such a length.
    if (text.size() % 4 == 1) return std::nullopt;
    std::string out;
    out.reserve(text.size() * 3 / 4);
    unsigned acc = 0;
    int bits = 0;
    for (char c : text) {
        const int v = B64Value(c);
        if (v < 0) return std::nullopt;
        // Old bits run out at the top of acc, which is harmless: at most the lowest 12 are still
        // needed.
        acc = (acc << 6) | static_cast<unsigned>(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out += static_cast<char>((acc >> bits) & 0xff);
        }
    }
    // Leftover bits must be zero, so each text has exactly one decoding (no malleable tokens).
    if (bits > 0 && (acc & ((1u << bits) - 1)) != 0) return std::nullopt;
    return out;
}

std::string Sha256(std::string_view bytes) {
    std::string out(SHA256_DIGEST_LENGTH, '\0');
    SHA256(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), reinterpret_cast<unsigned char*>(out.data()));
    return out;
}

std::string Hex(std::string_view bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (unsigned char b : bytes) {
        out += kDigits[b >> 4];
        out += kDigits[b & 15];
    }
    return out;
}

std::string HmacSha256(std::string_view key, std::string_view message) {
    std::array<unsigned char, EVP_MAX_MD_SIZE> mac{};
    unsigned len = 0;
    if (!HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()), reinterpret_cast<const unsigned char*>(message.data()),
              message.size(), mac.data(), &len))
        throw std::runtime_error("HMAC failed");
    // The buffer has room for the largest digest, so the result is cut to the length HMAC
    // reported.
    return std::string(reinterpret_cast<const char*>(mac.data()), len);
}

bool ConstantTimeEqual(std::string_view a, std::string_view b) {
    // Hashing first makes the comparison length-independent.
    const std::string ha = Sha256(a), hb = Sha256(b);
    // CRYPTO_memcmp looks at all the bytes wherever the first difference lies, and the sizes are
    // compared only after it.
    return CRYPTO_memcmp(ha.data(), hb.data(), ha.size()) == 0 && a.size() == b.size();
}

// A fresh salt makes two hashes of the same password differ. The '$' separators cannot occur in
// the base64 parts, so the text splits without doubt.
std::string HashPassword(std::string_view password, int iterations) {
    const std::string salt = RandomBytes(16);
    return "pbkdf2-sha256$" + std::to_string(iterations) + "$" + Base64UrlEncode(salt) + "$" +
           Base64UrlEncode(Pbkdf2(password, salt, iterations));
}

bool VerifyPassword(std::string_view password, std::string_view stored) {
    constexpr std::string_view kPrefix = "pbkdf2-sha256$";
    if (!stored.starts_with(kPrefix)) return false;
    stored.remove_prefix(kPrefix.size());
    const size_t a = stored.find('$');
    if (a == std::string_view::npos) return false;
    const size_t b = stored.find('$', a + 1);
    if (b == std::string_view::npos) return false;
    int iterations = 0;
    const auto [p, ec] = std::from_chars(stored.data(), stored.data() + a, iterations);
    // The count must fill the whole field and lie in 1 to 10,000,000, which bounds the work one
    // check can cause. HashPassword does not test this, so a larger configured count would make
    // hashes that are refused here.
    if (ec != std::errc() || p != stored.data() + a || iterations < 1 || iterations > 10'000'000) return false;
    const auto salt = Base64UrlDecode(stored.substr(a + 1, b - a - 1));
    const auto hash = Base64UrlDecode(stored.substr(b + 1));
    if (!salt || !hash) return false;
    // Uses the stored salt and count, not the current setting, so older hashes still verify after
    // the setting changes.
    return ConstantTimeEqual(Pbkdf2(password, *salt, iterations), *hash);
}

} // namespace pj::server
