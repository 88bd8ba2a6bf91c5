// TokenSigner: signing and checking; see the header.
#include "server/token.h"

#include <nlohmann/json.hpp>

#include <chrono>

#include "server/crypto.h"

namespace pj::server {
namespace {
// The header is fixed: anything else is malformed, whatever algorithm it names.
const std::string kHeader = Base64UrlEncode(R"({"alg":"HS256","typ":"JWT"})");
} // namespace

// Returns string literals, so callers may keep the pointer. The return after the switch covers a
// value outside the enumerators.
const char* TokenErrorText(TokenError error) {
    switch (error) {
        case TokenError::None: return "ok";
        case TokenError::Malformed: return "malformed token";
        case TokenError::BadSignature: return "bad token signature";
        case TokenError::WrongIssuer: return "token from another issuer";
        case TokenError::WrongAudience: return "token for another service";
        case TokenError::Expired: return "token expired";
    }
    return "bad token";
}

TokenSigner::TokenSigner(std::string key, std::string issuer) : key_(std::move(key)), issuer_(std::move(issuer)) {}

// The MAC is taken over the encoded text "header.payload", exactly the characters sent, so Verify
// can recompute it without rebuilding the JSON. The issuer comes from the signer, not from the
// claims. Nothing is checked here: an empty subject is signed, yet Verify answers Malformed for
// it.
std::string TokenSigner::Sign(const TokenClaims& claims) const {
    nlohmann::json payload = {
        {"iss", issuer_}, {"aud", claims.audience}, {"sub", claims.subject}, {"iat", claims.issuedAt}, {"exp", claims.expiresAt}};
    // Left out when empty; Verify turns a missing "sid" back into an empty string.
    if (!claims.socialId.empty()) payload["sid"] = claims.socialId;
    std::string signingInput = kHeader + "." + Base64UrlEncode(payload.dump());
    const std::string signature = Base64UrlEncode(HmacSha256(key_, signingInput));
    return signingInput + "." + signature;
}

TokenError TokenSigner::Verify(std::string_view token, std::string_view audience, int64_t now, TokenClaims& claims) const {
    // Bounds the hashing and decoding work before any of it starts.
    if (token.size() > 4096) return TokenError::Malformed;
    const size_t dot1 = token.find('.');
    if (dot1 == std::string_view::npos) return TokenError::Malformed;
    const size_t dot2 = token.find('.', dot1 + 1);
    // Exactly two dots are accepted, so "a.b" and "a.b.c.d" are both malformed.
    if (dot2 == std::string_view::npos || token.find('.', dot2 + 1) != std::string_view::npos) return TokenError::Malformed;
    if (token.substr(0, dot1) != kHeader) return TokenError::Malformed;
    // Hashes the received text up to the second dot, the first dot included, just as Sign did.
    const std::string expected = Base64UrlEncode(HmacSha256(key_, token.substr(0, dot2)));
    if (!ConstantTimeEqual(expected, token.substr(dot2 + 1))) return TokenError::BadSignature;
    // Past the signature the payload is ours, but it is still read defensively.
    const auto payloadText = Base64UrlDecode(token.substr(dot1 + 1, dot2 - dot1 - 1));
    if (!payloadText) return TokenError::Malformed;
    const auto payload = nlohmann::json::parse(*payloadText, nullptr, false);
    if (!payload.is_object()) return TokenError::Malformed;
    // The pointer refers into `payload` and is valid only while that lives. A missing key and a
    // value of another type both give null.
    auto text = [&](const char* key) -> const std::string* {
        auto it = payload.find(key);
        return it != payload.end() && it->is_string() ? it->get_ptr<const std::string*>() : nullptr;
    };
    // A fraction such as 1.5 or a quoted number counts as missing.
    auto number = [&](const char* key) -> std::optional<int64_t> {
        auto it = payload.find(key);
        if (it == payload.end() || !it->is_number_integer()) return std::nullopt;
        return it->get<int64_t>();
    };
    const std::string* iss = text("iss");
    const std::string* aud = text("aud");
    const std::string* sub = text("sub");
    const auto exp = number("exp");
    const auto iat = number("iat");
    // "sid" is the one optional claim, so it is not tested here.
    if (!iss || !aud || !sub || !exp || !iat || sub->empty()) return TokenError::Malformed;
    if (*iss != issuer_) return TokenError::WrongIssuer;
    if (*aud != audience) return TokenError::WrongAudience;
    // The expiry second itself is already too late: with exp 1000 the token passes at 999 and
    // fails at 1000.
    if (now >= *exp) return TokenError::Expired;
    claims.audience = *aud;
    claims.subject = *sub;
    const std::string* sid = text("sid");
    claims.socialId = sid ? *sid : std::string();
    claims.issuedAt = *iat;
    claims.expiresAt = *exp;
    return TokenError::None;
}

// Wall-clock time cut to whole seconds, the unit of the token's times.
int64_t UnixNow() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

} // namespace pj::server
