// The tempo text through the game's own reader (SuperpoweredSDK::ParseBPM): what the analysis
// writes must come back as the detected first beat, and beat/'s reader must agree with the
// game's on every text.
#include "audio/superpowered_sdk.h"
#include "beat/tempo_text.h"
#include "beat_test_audio.h"

#include <gtest/gtest.h>

namespace pj::beat {
namespace {

TEST(TempoText, GamesParseBpmGivesBackTheFirstBeat) {
    for (double bpm : {60.0, 71.5, 99.99, 100.0, 128.0, 141.5, 199.7, 200.0}) {
        const double beat = 60.0 / bpm;
        // Around 0, the 0.835-beat point the reader adds, and just under a whole beat.
        for (double phase : {0.0, 1e-4, 0.3 * beat, 0.835 * beat - 1e-4, 0.835 * beat, 0.835 * beat + 1e-4, beat - 1e-4}) {
            const std::string text = TempoTextFor(bpm, phase);
            const auto [tempo, offset] = SuperpoweredSDK::ParseBPM(text);
            EXPECT_NEAR(tempo, bpm, 1e-3) << text;
            EXPECT_NEAR(testing::PhaseError(offset, phase, beat), 0.0, 5e-5) << text << " bpm " << bpm << " phase " << phase;
            EXPECT_GE(offset, 0.0f) << text;
            EXPECT_LE(offset, static_cast<float>(beat) * 1.0001f) << text;
        }
    }
}

TEST(TempoText, ReaderAgreesWithTheGamesOnAnyText) {
    for (const char* text : {"120|100", "100|0", "128.0000|351.562", "60|-400", "200|1e3", "75.5|12.25"}) {
        const auto ours = ReadTempoText(text);
        ASSERT_TRUE(ours.has_value()) << text;
        const auto game = SuperpoweredSDK::ParseBPM(text);
        EXPECT_FLOAT_EQ(ours->first, game.first) << text;
        EXPECT_FLOAT_EQ(ours->second, game.second) << text;
    }
    EXPECT_NEAR(ReadTempoText("120|100")->second, 0.0175f, 1e-5f);
    for (const char* bad : {"abc", "120", "0|5", "120|x", "|", "-5|3"}) EXPECT_FALSE(ReadTempoText(bad).has_value()) << bad;
}

} // namespace
} // namespace pj::beat
