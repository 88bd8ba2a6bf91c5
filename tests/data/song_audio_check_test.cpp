// Whether downloaded bytes are a whole song: every way a transfer can leave a file that still
// starts like an MP3 (cut short anywhere, damaged in the middle), and things that are no MP3.
// tagless.mp3 was made with `lame -t -b 64` from 1.5 s of a sine tone: a stream without an
// Info tag, so its length is only what its frames hold.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "data/song_audio_check.h"
#include "tests/data/catalogue_sandbox.h"

namespace pj {
namespace {

std::vector<std::uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

std::string Fixture(const std::string& path) { return test::ReadText(std::string(PONDJUMP_SOURCE_DIR) + "/" + path); }

TEST(SongAudioProblem, OnlyAWholeMp3Passes) {
    const std::string song = Fixture("tests/gameplay/fixtures/short.mp3");
    const std::string tagless = Fixture("tests/data/fixtures/tagless.mp3");
    auto damaged = [&](char fill) {
        std::string s = song;
        for (size_t i = s.size() / 2; i < s.size() / 2 + 3000; ++i) s[i] = fill ? fill : static_cast<char>(i * 31);
        return s;
    };
    const struct {
        const char* what;
        std::string bytes;
        const char* problem; // part of the answer; "" = whole
    } cases[] = {
        {"whole", song, ""},
        {"whole, another song", Fixture("tests/gameplay/fixtures/long.mp3"), ""},
        {"whole, no length tag", tagless, ""},
        {"trailing bytes after the last frame", song + std::string(5000, 'x'), ""},
        {"half", song.substr(0, song.size() / 2), "cut or damaged"},
        {"one byte short", song.substr(0, song.size() - 1), "cut or damaged"},
        {"the last frame missing", song.substr(0, song.size() - 500), "cut or damaged"},
        {"only the tag frame and a little", song.substr(0, 1000), "cut or damaged"},
        {"noise in the middle", damaged(0), "cut or damaged"},
        {"zeros in the middle", damaged('\0'), "cut or damaged"},
        {"an error page", "<html><body>502 Bad Gateway</body></html>", "not a playable MP3"},
        {"nothing", "", "not a playable MP3"},
        {"a WAV", "RIFF\x24\x08\0\0WAVEfmt " + std::string(2000, '\x01'), "not a playable MP3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string problem = SongAudioProblem(Bytes(c.bytes));
        if (*c.problem == '\0') EXPECT_EQ(problem, "");
        else EXPECT_NE(problem.find(c.problem), std::string::npos) << problem;
    }
}

} // namespace
} // namespace pj
