// Fuzzes token verification on arbitrary text: never a crash, never a pass for a text that is
// not what Sign makes. A signed token is cut and flipped at a fuzzed place and must then fail.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "server/token.h"
#include "tests/support/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace pj::server;
    static const TokenSigner signer("fuzzing-key-0123456789", "iss");
    static const std::string good = signer.Sign({std::string(kAudienceCloud), "user", "1", 0, 1000});
    const std::string text(reinterpret_cast<const char*>(data), size);
    TokenClaims claims;
    if (signer.Verify(text, kAudienceCloud, 10, claims) == TokenError::None) Check(text == good);
    if (size >= 2) {
        std::string changed = good;
        const size_t at = (static_cast<size_t>(data[0]) << 8 | data[1]) % changed.size();
        changed[at] = static_cast<char>(changed[at] ^ (size > 2 && data[2] ? data[2] : 1));
        Check(signer.Verify(changed, kAudienceCloud, 10, claims) != TokenError::None);
    }
    return 0;
}
