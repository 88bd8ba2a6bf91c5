// The notebin command line: encrypt/decrypt round trip, the dump format, and exit codes.
#include <gtest/gtest.h>

#include <sstream>

#include "content/crypto_helper.h"
#include "tests/content/midi_fixture.h"

namespace {

using namespace pj_content_test;

// PJ_NOTEBIN_PATH must be a string literal set by the build. The single quotes keep a path with
// spaces as one shell word, so neither it nor a path given to Q may contain a single quote.
std::string Notebin(const std::string& args) { return std::string("'") + PJ_NOTEBIN_PATH + "' " + args; }
std::string Q(const std::filesystem::path& p) { return "'" + p.string() + "'"; }

// Checks the tool against the library as well as against itself: the encrypted file must also
// decrypt in-process, so encrypt and decrypt cannot share a private format.
TEST(NotebinTest, EncryptDecryptRoundTripAndDump) {
    TempDir dir;
    const auto mid = Fixture("two_tracks.mid");
    ASSERT_EQ(RunCommand(Notebin("encrypt " + Q(mid) + " " + Q(dir / "song.bin"))).exitCode, 0);
    const auto noteFile = ReadAll(dir / "song.bin");
    EXPECT_EQ(com::Brindle::Content::CryptoHelper::DeCryptContentFile(noteFile), ReadAll(mid));
    ASSERT_EQ(RunCommand(Notebin("decrypt " + Q(dir / "song.bin") + " " + Q(dir / "back.mid"))).exitCode, 0);
    EXPECT_EQ(ReadAll(dir / "back.mid"), ReadAll(mid));

    const auto dump = RunCommand(Notebin("dump " + Q(dir / "song.bin")));
    ASSERT_EQ(dump.exitCode, 0);
    // The dump is compared as exact text, so a change to spacing, decimals or order breaks it.
    // Each difficulty line ends with its note count, and SuperHard is listed even with 0. Note
    // numbers restart at 0 for each difficulty.
    EXPECT_EQ(dump.output, "notebin-dump 1\n"
                           "difficulty 0 SuperEasy 1\n"
                           "note 0 0.500000 60 0.500000 Multi\n"
                           "difficulty 1 Easy 2\n"
                           "note 0 0.000000 72 0.250000 Multi\n"
                           "note 1 1.000000 74 0.000000 Single\n"
                           "difficulty 2 Normal 1\n"
                           "note 0 0.500000 84 0.500000 Multi\n"
                           "difficulty 3 Advanced 1\n"
                           "note 0 0.500000 100 0.500000 Multi\n"
                           "difficulty 4 SuperHard 0\n");
    // With --midi the input is read as plain MIDI, and the result must not differ from the
    // encrypted route.
    EXPECT_EQ(RunCommand(Notebin("dump " + Q(mid) + " --midi")).output, dump.output);
}

TEST(NotebinTest, FailuresExitNonZeroWithAMessage) {
    TempDir dir;
    // 31 bytes is one short of two 16-byte blocks, so the length check refuses it.
    WriteAll(dir / "bad.bin", Bytes(31, 1));
    WriteAll(dir / "notmidi.txt", B({'h', 'e', 'l', 'l', 'o'}));
    struct Case {
        std::string args;
        int exitCode;
        const char* message;
    };
    // Exit code 1 stands for a command that was understood but failed, 2 for a wrong or absent
    // command.
    const Case cases[] = {
        {"decrypt " + Q(dir / "bad.bin") + " " + Q(dir / "x.mid"), 1, "multiple of the cipher block size"},
        {"dump " + Q(dir / "bad.bin"), 1, "notebin:"},
        {"dump " + Q(dir / "missing.bin"), 1, "cannot open"},
        {"encrypt " + Q(dir / "notmidi.txt") + " " + Q(dir / "x.bin"), 1, "Midi Failed to Load!: Not a valid midi file!"},
        {"dump " + Q(dir / "notmidi.txt") + " --midi", 1, "Midi Failed to Load!"},
        {"frobnicate", 2, "usage:"},
        {"", 2, "usage:"},
    };
    for (const auto& c : cases) {
        // RunCommand captures stdout only, so stderr is merged in to let the search see the
        // messages.
        const auto result = RunCommand(Notebin(c.args + " 2>&1"));
        EXPECT_EQ(result.exitCode, c.exitCode) << c.args;
        EXPECT_NE(result.output.find(c.message), std::string::npos) << c.args << ": " << result.output;
    }
    // --force encrypts anything; the result still decrypts to the same bytes.
    ASSERT_EQ(RunCommand(Notebin("encrypt " + Q(dir / "notmidi.txt") + " " + Q(dir / "x.bin") + " --force")).exitCode, 0);
    EXPECT_EQ(com::Brindle::Content::CryptoHelper::DeCryptContentFile(ReadAll(dir / "x.bin")), ReadAll(dir / "notmidi.txt"));
    // Help that was asked for exits with 0, unlike the usage text shown for a wrong command.
    const auto help = RunCommand(Notebin("--help"));
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.output.find("note <order> <timeAppear> <nodeID> <duration> <type>"), std::string::npos);
}

} // namespace
