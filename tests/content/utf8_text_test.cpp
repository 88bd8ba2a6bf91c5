// Meta texts are decoded as UTF-8 with one replacement character per byte that does not start a
// well-formed sequence: each limit of the well-formed ranges is checked one step either side.
#include <gtest/gtest.h>

#include "content/utf8_text.h"
#include "tests/content/midi_fixture.h"

namespace {

using namespace pj_content_test;
using com::Brindle::Synth::BinaryContent::DecodeUtf8;

constexpr const char* R = "\xEF\xBF\xBD"; // U+FFFD

TEST(Utf8TextTest, WellFormedRangesOneStepEitherSide) {
    struct Case {
        Bytes in;
        std::string out; // "" = the input itself
    } cases[] = {
        {B({0x7F}), ""}, // last single byte
        {B({0x80}), R}, // a lone continuation byte
        {B({0xC1, 0xBF}), std::string(R) + R}, // overlong two-byte form
        {B({0xC2, 0x80}), ""}, // first two-byte value
        {B({0xDF, 0xBF}), ""}, // last two-byte value
        {B({0xC2, 0x7F}), std::string(R) + "\x7F"}, // second byte below the range
        {B({0xC2, 0xC0}), std::string(R) + R}, // second byte above the range
        {B({0xE0, 0x9F, 0xBF}), std::string(R) + R + R}, // overlong three-byte form
        {B({0xE0, 0xA0, 0x80}), ""}, // first three-byte value
        {B({0xED, 0x9F, 0xBF}), ""}, // last value before the surrogates
        {B({0xED, 0xA0, 0x80}), std::string(R) + R + R}, // a surrogate
        {B({0xEF, 0xBF, 0xBF}), ""}, // last three-byte value
        {B({0xF0, 0x8F, 0xBF, 0xBF}), std::string(R) + R + R + R}, // overlong four-byte form
        {B({0xF0, 0x90, 0x80, 0x80}), ""}, // first four-byte value
        {B({0xF4, 0x8F, 0xBF, 0xBF}), ""}, // U+10FFFF
        {B({0xF4, 0x90, 0x80, 0x80}), std::string(R) + R + R + R}, // past U+10FFFF
        {B({0xF5, 0x80}), std::string(R) + R}, // no sequence starts with F5
        {B({0xE2, 0x82}), std::string(R) + R}, // cut short by the end
        {B({0xE2, 0x28, 0xA1}), std::string(R) + "(" + R}, // a bad byte inside resumes there
        {B({'a', 0xF0, 0x9F, 0x8E, 0xB5, 'b'}), ""}, // text around a four-byte character
    };
    for (const Case& c : cases) {
        const std::string expected = c.out.empty() ? std::string(c.in.begin(), c.in.end()) : c.out;
        EXPECT_EQ(DecodeUtf8(c.in), expected) << ::testing::PrintToString(c.in);
    }
    EXPECT_EQ(DecodeUtf8({}), "");
}

} // namespace
