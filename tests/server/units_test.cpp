// Pure pieces of the backend: token checks, tree paths and update bodies, password hashes,
// base64url, and what a request path looks like in the log.
#include <gtest/gtest.h>

#include "server/crypto.h"
#include "server/server_log.h"
#include "server/token.h"
#include "server/tree.h"

namespace pj::server {
namespace {

using nlohmann::json;

// Calls the server's helper functions directly on values built in memory, mostly as tables of
// input and expected result, with the failing input streamed into the message. The tests share no
// variables. The output of one function is often fed to its counterpart: a signed token to the
// verifier, the leaves of a write plan to the tree builder, a stored hash to the password check,
// encoded bytes to the decoder.
TEST(TokenTest, VerifyChecksEveryPart) {
    TokenSigner signer("0123456789abcdef-key", "iss");
    // The last number is the expiry that the table below probes from both sides, at 199 and at
    // 200.
    const TokenClaims claims{std::string(kAudienceCloud), "user", "123", 100, 200};
    const std::string good = signer.Sign(claims);
    TokenClaims out;
    ASSERT_EQ(signer.Verify(good, kAudienceCloud, 150, out), TokenError::None);
    EXPECT_EQ(out.subject, "user");
    EXPECT_EQ(out.socialId, "123");
    struct Case {
        std::string token;
        std::string_view audience;
        int64_t now;
        TokenError error;
    };
    const std::string sig = good.substr(good.rfind('.') + 1);
    // The expected error also pins which check answers. Appending x keeps three parts and spoils
    // just the signature, while .x adds a fourth part and a leading x damages the header, so both
    // of those are Malformed, not BadSignature. A token signed with the right key for another
    // issuer gets as far as WrongIssuer.
    const std::vector<Case> cases = {
        {good, kAudienceCloud, 199, TokenError::None},
        {good, kAudienceCloud, 200, TokenError::Expired}, // expiry is exclusive
        {good, kAudienceSocial, 150, TokenError::WrongAudience},
        {TokenSigner("0123456789abcdef-key", "other").Sign(claims), kAudienceCloud, 150, TokenError::WrongIssuer},
        {TokenSigner("another-key-entirely", "iss").Sign(claims), kAudienceCloud, 150, TokenError::BadSignature},
        {good + "x", kAudienceCloud, 150, TokenError::BadSignature},
        {good + ".x", kAudienceCloud, 150, TokenError::Malformed},
        {"", kAudienceCloud, 150, TokenError::Malformed},
        {"a.b", kAudienceCloud, 150, TokenError::Malformed},
        {"x" + good, kAudienceCloud, 150, TokenError::Malformed},
        {std::string(5000, 'a'), kAudienceCloud, 150, TokenError::Malformed},
    };
    // The message is cut to 60 characters so that the 5000-character token does not flood the
    // output.
    for (const auto& c : cases) EXPECT_EQ(signer.Verify(c.token, c.audience, c.now, out), c.error) << c.token.substr(0, 60);
    // A payload that is not the claims object, correctly signed, is still malformed.
    const std::string header = good.substr(0, good.find('.'));
    // Signed by hand with the signer's own key, because Sign accepts nothing but claims. The
    // signature matches, so the array must be refused when the claims are read.
    const std::string body = header + "." + Base64UrlEncode("[1,2]");
    EXPECT_EQ(signer.Verify(body + "." + Base64UrlEncode(HmacSha256("0123456789abcdef-key", body)), kAudienceCloud, 150, out),
              TokenError::Malformed);
}

TEST(TreePathTest, ParsePathTable) {
    TreeLimits limits;
    struct Case {
        std::string text;
        std::optional<TreePath> path;
    };
    // One slash at either end is dropped, but an empty key in the middle is refused. The empty
    // text and a lone slash both mean the root, an empty path, which differs from nullopt, a
    // refusal. A dot inside a key is fine; a key that is just one or two dots is not.
    const std::vector<Case> cases = {
        {"Users/a/b", TreePath{"Users", "a", "b"}},
        {"/Users/a/b/", TreePath{"Users", "a", "b"}},
        {"", TreePath{}},
        {"/", TreePath{}},
        {"song.v2", TreePath{"song.v2"}},
        {"caf\xc3\xa9", TreePath{"caf\xc3\xa9"}},
        {"a//b", std::nullopt},
        {"a/../b", std::nullopt},
        {"a/./b", std::nullopt},
        {"a/b#c", std::nullopt},
        {"a/$b", std::nullopt},
        {"a/[0]", std::nullopt},
        {std::string("a/\x01"), std::nullopt},
        {"a/\xc3", std::nullopt}, // cut UTF-8
        {"a/\xc0\xaf", std::nullopt}, // overlong '/'
        {"a/\xed\xa0\x80", std::nullopt}, // a surrogate
        {std::string(257, 'k'), std::nullopt},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_EQ(ParsePath(c.text, limits, error), c.path) << c.text;
    }
    // Builds /k/k/... with 33 keys. Each key is valid alone, so the refusal does not come from a
    // bad key.
    std::string deep;
    for (int i = 0; i < 33; ++i) deep += "/k";
    std::string error;
    EXPECT_FALSE(ParsePath(deep, limits, error));
}

TEST(TreeUpdateTest, PlanAndRebuild) {
    TreeLimits limits;
    // Three kinds of entry: an object that is split into leaves, a scalar that is a leaf itself,
    // and a null that clears its path and adds no leaf.
    const auto parsed = ParseUpdateBody(R"({"/U/a": {"n": "x", "s": {"T": 5}}, "L/T/a": 5, "Links/1": null})", limits);
    ASSERT_TRUE(parsed.error.empty()) << parsed.error;
    std::string error;
    const auto plan = PlanWrite(parsed.entries, limits, error);
    ASSERT_TRUE(plan) << error;
    // Sorted by path, with the leading slash of /U/a gone; the null entry is cleared like the
    // others.
    EXPECT_EQ(plan->cleared, (std::vector<std::string>{"L/T/a", "Links/1", "U/a"}));
    // The proper prefixes of the written paths, without duplicates: L/T/a gives L and L/T.
    EXPECT_EQ(plan->ancestors, (std::vector<std::string>{"L", "L/T", "Links", "U"}));
    // A lock covers the first two keys of a path, so L/T/a locks L/T.
    EXPECT_EQ(plan->lockKeys, (std::vector<std::string>{"L/T", "Links/1", "U/a"}));
    std::vector<TreeRow> rows;
    for (const auto& leaf : plan->leaves) rows.push_back({leaf.path, leaf.value});
    // Keys are relative to the path asked for: the leaf U/a/s/T comes back as s.T.
    EXPECT_EQ(BuildValue("U/a", rows), (json{{"n", "x"}, {"s", {{"T", 5}}}}));
    // From the root the whole tree returns, without Links, whose only entry was null.
    EXPECT_EQ(BuildValue("", rows), (json{{"U", {{"a", {{"n", "x"}, {"s", {{"T", 5}}}}}}}, {"L", {{"T", {{"a", 5}}}}}}));
    // No row lies under U/ab, and that gives null, not an empty object.
    EXPECT_TRUE(BuildValue("U/ab", rows).is_null());
    // Boards keep their lock per player: "Total" is written by everyone.
    const auto board = ParseUpdateBody(R"({"LeaderBoards/Total/p1": 1})", limits);
    EXPECT_EQ(PlanWrite(board.entries, limits, error)->lockKeys, (std::vector<std::string>{"LeaderBoards/Total/p1"}));
    // Arrays and bad keys inside values are refused, as is the root.
    for (const char* body : {R"({"a": [1]})", R"({"a": {"b/c": 1}})", R"({"a": {"": 1}})", R"({"/": 1})"}) {
        // Either step may refuse the body; PlanWrite runs only when parsing reported no error.
        const auto p = ParseUpdateBody(body, limits);
        EXPECT_FALSE(p.error.empty() && PlanWrite(p.entries, limits, error)) << body;
    }
}

TEST(CryptoTest, PasswordsAndBase64) {
    // VerifyPassword receives just the password and this string, so the string must carry the salt
    // with it.
    const std::string stored = HashPassword("correct horse", 1000);
    EXPECT_TRUE(VerifyPassword("correct horse", stored));
    EXPECT_FALSE(VerifyPassword("correct horsf", stored));
    EXPECT_NE(HashPassword("correct horse", 1000), stored); // salted
    // A broken or foreign hash makes the check return false: empty, cut short, a zero or
    // non-numeric count, another scheme.
    for (const char* bad : {"", "pbkdf2-sha256$", "pbkdf2-sha256$0$AA$AA", "pbkdf2-sha256$x$AA$AA", "md5$1$a$b"})
        EXPECT_FALSE(VerifyPassword("correct horse", bad)) << bad;
    // Lengths 0 to 3 cover every remainder of the three-byte groups. The last string passes its
    // length because it contains a zero byte.
    for (const std::string& s :
         {std::string(), std::string("f"), std::string("fo"), std::string("foo"), std::string("\xff\x00\x01", 3)})
        EXPECT_EQ(Base64UrlDecode(Base64UrlEncode(s)), s);
    // The byte f is 01100110, which splits into 011001 and 10 plus four zero bits: Zg. In Zh the
    // last of those four bits is 1.
    EXPECT_FALSE(Base64UrlDecode("Zh")); // leftover bits set: a second spelling of "f"
    EXPECT_FALSE(Base64UrlDecode("Zm9v="));
    // One character holds six bits, too few for a byte.
    EXPECT_FALSE(Base64UrlDecode("Z"));
    EXPECT_TRUE(ConstantTimeEqual("abc", "abc"));
    EXPECT_FALSE(ConstantTimeEqual("abc", "abcd"));
}

TEST(LogTest, PathsAreTrimmedForTheLog) {
    EXPECT_EQ(SafePathForLog("/db/Users/abc?auth=secret"), "/db/Users/abc");
    // The 40 characters kept do not include the /db/ in front.
    EXPECT_EQ(SafePathForLog("/db/" + std::string(60, 'x')), "/db/" + std::string(40, 'x') + "...");
    // A raw newline would let a request path start a line of its own in the log.
    EXPECT_EQ(SafePathForLog("/a\nb"), "/a?b");
}

} // namespace
} // namespace pj::server
