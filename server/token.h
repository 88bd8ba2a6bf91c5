// TokenSigner: compact signed tokens (header.payload.signature, base64url, HMAC-SHA256) for the
// social access token and the cloud ID token. Verification checks the fixed header, the
// signature in constant time, issuer, audience and expiry. Deliberately one algorithm only, so a
// token cannot choose how it is checked.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pj::server {

inline constexpr std::string_view kAudienceSocial = "pondjump-graph"; // social access tokens
inline constexpr std::string_view kAudienceCloud = "pondjump-cloud"; // cloud ID tokens

struct TokenClaims {
    std::string audience;
    std::string subject; // social id (social token) or auId (cloud token)
    std::string socialId; // the cloud token also names the social id its user signed in with
    int64_t issuedAt = 0; // Unix seconds
    int64_t expiresAt = 0; // Unix seconds
};

enum class TokenError { None, Malformed, BadSignature, WrongIssuer, WrongAudience, Expired };
const char* TokenErrorText(TokenError error);

class TokenSigner {
public:
    TokenSigner(std::string key, std::string issuer);
    std::string Sign(const TokenClaims& claims) const;
    // Fills `claims` only when the token is good for `audience` at `now` (Unix seconds).
    TokenError Verify(std::string_view token, std::string_view audience, int64_t now, TokenClaims& claims) const;

private:
    std::string key_;
    std::string issuer_;
};

int64_t UnixNow();

} // namespace pj::server
