// Note-file cipher: round trips, the key derivation and AES checked against python3's hashlib
// and the openssl command line, and the failures of damaged files.
#include <gtest/gtest.h>

#include <openssl/sha.h>

#include <cstdlib>

#include "content/content_key.h"
#include "content/crypto_helper.h"
#include "content/global_key.h"
#include "tests/content/midi_fixture.h"
#include "tools/notebin/content_encryptor.h"

namespace {

using namespace pj_content_test;
using com::Brindle::Content::ContentDecryptError;
using com::Brindle::Content::ContentEncryptor;
using com::Brindle::Content::CryptoHelper;
using com::Brindle::Content::GlobalKey;
namespace ck = com::Brindle::Content;

std::string Python() { return std::filesystem::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3"; }

// Runs a python snippet with the passphrase and salt handed over in the environment (not argv).
std::string PythonOracle(const std::string& expression) {
    ::setenv("PJ_ORACLE_PASS", Hex(GlobalKey::GetMidiKey()).c_str(), 1);
    ::setenv("PJ_ORACLE_SALT", Hex(ck::ContentSalt()).c_str(), 1);
    const std::string cmd = Python() +
                            " -c \"import hashlib,os;p=bytes.fromhex(os.environ['PJ_ORACLE_PASS']);"
                            "s=bytes.fromhex(os.environ['PJ_ORACLE_SALT']);print(" +
                            expression + ")\"";
    auto result = RunCommand(cmd);
    ::unsetenv("PJ_ORACLE_PASS");
    ::unsetenv("PJ_ORACLE_SALT");
    EXPECT_EQ(result.exitCode, 0) << cmd;
    while (!result.output.empty() && (result.output.back() == '\n' || result.output.back() == '\r')) result.output.pop_back();
    return result.output;
}

struct OpenSslKey {
    std::string key, iv;
};
OpenSslKey BuildKey() {
    const auto keyIv = ck::DeriveContentKeyIv(ck::ContentPasswordBytes(GlobalKey::GetMidiKey()));
    return {Hex(keyIv.key), Hex(keyIv.iv)};
}

int OpenSslEnc(const std::string& flags, const OpenSslKey& k, const std::filesystem::path& in, const std::filesystem::path& out) {
    return RunCommand("openssl enc -aes-256-cbc " + flags + " -K " + k.key + " -iv " + k.iv + " -in '" + in.string() +
                      "' -out '" + out.string() + "' 2>/dev/null")
        .exitCode;
}

TEST(ContentKeyTest, BuildSettingsReachTheLibrary) {
    EXPECT_EQ(GlobalKey::GetMidiKey().size(), 22u);
    unsigned char check[SHA256_DIGEST_LENGTH];
    const std::string keyed = "pondjump-check:" + GlobalKey::GetMidiKey();
    SHA256(reinterpret_cast<const unsigned char*>(keyed.data()), keyed.size(), check);
    EXPECT_EQ(Hex(check, sizeof check), PJ_TEST_PASSPHRASE_CHECK);
    EXPECT_EQ(Hex(ck::ContentSalt()), PJ_TEST_SALT_HEX);
}

TEST(ContentKeyTest, PasswordBytesAndDerivationMatchPythonHashlib) {
    const auto password = ck::ContentPasswordBytes(GlobalKey::GetMidiKey());
    EXPECT_EQ(Hex(password), PythonOracle("hashlib.sha256(p).hexdigest()"));
    const auto keyIv = ck::DeriveContentKeyIv(password);
    EXPECT_EQ(Hex(keyIv.key) + Hex(keyIv.iv),
              PythonOracle("hashlib.pbkdf2_hmac('sha1',hashlib.sha256(p).digest(),s,1000,48).hex()"));
}

TEST(CryptoHelperTest, AgreesWithOpenSslCommandLineBothWays) {
    TempDir dir;
    const auto midi = ReadAll(Fixture("two_tracks.mid"));
    ASSERT_FALSE(midi.empty());
    const auto key = BuildKey();

    ASSERT_EQ(OpenSslEnc("", key, Fixture("two_tracks.mid"), dir / "openssl.bin"), 0);
    const auto theirs = ReadAll(dir / "openssl.bin");
    EXPECT_EQ(CryptoHelper::DeCryptContentFile(theirs), midi);

    const auto ours = ContentEncryptor::EnCryptContentFile(midi);
    EXPECT_EQ(ours, theirs);
    WriteAll(dir / "ours.bin", ours);
    ASSERT_EQ(OpenSslEnc("-d", key, dir / "ours.bin", dir / "back.mid"), 0);
    EXPECT_EQ(ReadAll(dir / "back.mid"), midi);
}

TEST(CryptoHelperTest, RoundTripGivesExactlyTheBytes) {
    const Bytes fixture = ReadAll(Fixture("two_tracks.mid"));
    // Lengths around the block size exercise the padding, 16 included (a whole padding block).
    for (const Bytes& plain : {Bytes{}, B({1}), Bytes(15, 7), Bytes(16, 0), Bytes(17, 0xFF), fixture}) {
        const auto cipher = ContentEncryptor::EnCryptContentFile(plain);
        EXPECT_EQ(cipher.size(), (plain.size() / 16 + 1) * 16);
        EXPECT_EQ(CryptoHelper::DeCryptContentFile(cipher), plain) << "length " << plain.size();
    }
}

TEST(CryptoHelperTest, ChangedLastBlockFailsThePaddingCheck) {
    TempDir dir;
    const auto midi = ReadAll(Fixture("two_tracks.mid"));
    const auto cipher = ContentEncryptor::EnCryptContentFile(midi);
    const auto key = BuildKey();
    // A changed byte garbles the whole last plain block. Whether that still ends in valid padding
    // depends on the key, so the expected outcome of each change comes from openssl itself.
    int failures = 0;
    for (std::size_t i = cipher.size() - 16; i < cipher.size(); ++i) {
        Bytes damaged = cipher;
        damaged[i] ^= 0x5A;
        WriteAll(dir / "damaged.bin", damaged);
        const bool opensslAccepts = OpenSslEnc("-d", key, dir / "damaged.bin", dir / "out.mid") == 0;
        if (opensslAccepts) {
            EXPECT_NE(CryptoHelper::DeCryptContentFile(damaged), midi);
        } else {
            EXPECT_THROW(CryptoHelper::DeCryptContentFile(damaged), ContentDecryptError) << "byte " << i;
            ++failures;
        }
    }
    EXPECT_GT(failures, 0);
}

TEST(CryptoHelperTest, BadLengthsAndOtherKeysFail) {
    const auto cipher = ContentEncryptor::EnCryptContentFile(ReadAll(Fixture("two_tracks.mid")));
    struct Case {
        const char* name;
        Bytes input;
    };
    const Case cases[] = {
        {"truncated by one byte", Bytes(cipher.begin(), cipher.end() - 1)},
        {"one byte more", Cat({cipher, B({0})})},
        {"half a block", Bytes(cipher.begin(), cipher.begin() + 8)},
        {"empty", Bytes{}},
    };
    for (const auto& c : cases) EXPECT_THROW(CryptoHelper::DeCryptContentFile(c.input), ContentDecryptError) << c.name;
    EXPECT_THROW(CryptoHelper::DeCryptContentFile(std::span<const std::uint8_t>{}), ContentDecryptError) << "absent";

    // Encrypted with another passphrase: the padding no longer checks out (checked for this file).
    const auto otherPassword = ck::ContentPasswordBytes("another passphrase 22c");
    const auto foreign = ContentEncryptor::AES_Encrypt(ReadAll(Fixture("two_tracks.mid")), otherPassword);
    EXPECT_EQ(CryptoHelper::AES_Decrypt(foreign, otherPassword), ReadAll(Fixture("two_tracks.mid")));
    EXPECT_NE(foreign, cipher);
    // With the build's key it fails, or in the rare key where the garbled padding happens to
    // check out, gives garbage: never the MIDI bytes.
    try {
        EXPECT_NE(CryptoHelper::DeCryptContentFile(foreign), ReadAll(Fixture("two_tracks.mid")));
    } catch (const ContentDecryptError&) {}
}

} // namespace
