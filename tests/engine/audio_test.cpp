// MP3 decoding and the audio source. Fixtures in data/ were made once with
//   lame --quiet -b 64 -m m tone.wav tone_mono_0.5s.mp3   (0.5 s, 440 Hz, 44.1 kHz mono)
//   lame --quiet -V 6 tone_st.wav tone_stereo_1s.mp3      (1 s, 660 Hz, 44.1 kHz stereo)
// from sine WAVs written by a short script; lame's Info tag makes their length exact.
// Damaged variants (truncated, garbage inside, a WAV under an .mp3 name) are made here.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/mp3_decoder.h"
#include "engine/time.h"
#include "platform/headless/headless_backend.h"

using namespace pj;

namespace {

std::vector<uint8_t> ReadFixture(const char* name) {
    std::ifstream in(std::string(PONDJUMP_SOURCE_DIR) + "/tests/engine/data/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A valid 16-bit PCM WAV of a sine: what a player might rename to .mp3.
std::vector<uint8_t> MakeWav(int frames) {
    std::vector<uint8_t> w(44 + static_cast<size_t>(frames) * 2);
    auto put32 = [&](size_t at, uint32_t v) { std::memcpy(&w[at], &v, 4); };
    auto put16 = [&](size_t at, uint16_t v) { std::memcpy(&w[at], &v, 2); };
    std::memcpy(&w[0], "RIFF", 4);
    put32(4, static_cast<uint32_t>(w.size() - 8));
    std::memcpy(&w[8], "WAVEfmt ", 8);
    put32(16, 16);
    put16(20, 1);
    put16(22, 1);
    put32(24, 44100);
    put32(28, 88200);
    put16(32, 2);
    put16(34, 16);
    std::memcpy(&w[36], "data", 4);
    put32(40, static_cast<uint32_t>(frames * 2));
    for (int i = 0; i < frames; ++i)
        put16(44 + static_cast<size_t>(i) * 2, static_cast<uint16_t>(static_cast<int16_t>(8000 * std::sin(i * 0.06))));
    return w;
}

} // namespace

TEST(Mp3Decoder, DecodesExactLengthAndSeeksSampleExactly) {
    auto bytes = std::make_shared<const std::vector<uint8_t>>(ReadFixture("tone_mono_0.5s.mp3"));
    ASSERT_FALSE(bytes->empty()) << "fixture missing";
    Mp3Decoder dec;
    std::string err;
    ASSERT_TRUE(dec.Open(bytes, &err)) << err;
    EXPECT_EQ(dec.sampleRate(), 44100);
    EXPECT_EQ(dec.channels(), 1);
    EXPECT_EQ(dec.LengthFrames(), 22050) << "gapless: encoder delay and padding removed";
    EXPECT_EQ(dec.CountDecodableFrames(), 22050);

    std::vector<float> all(22050);
    ASSERT_EQ(dec.Read(all.data(), all.size()), 22050u);
    EXPECT_EQ(dec.Read(all.data(), 16), 0u);
    EXPECT_TRUE(dec.IsAtEnd());
    // The tone is there: RMS near 12000/32768/sqrt(2).
    double sum = 0;
    for (size_t i = 2000; i < 20000; ++i) sum += all[i] * all[i];
    EXPECT_NEAR(std::sqrt(sum / 18000), 12000.0 / 32768 / std::sqrt(2.0), 0.03);

    // Seek to an odd sample and compare with the straight decode.
    ASSERT_TRUE(dec.Seek(12345));
    std::vector<float> part(100);
    ASSERT_EQ(dec.Read(part.data(), 100), 100u);
    for (size_t i = 0; i < 100; ++i) EXPECT_NEAR(part[i], all[12345 + i], 1e-6) << i;
    EXPECT_EQ(dec.Tell(), 12445);

    std::vector<int16_t> s16(50);
    ASSERT_TRUE(dec.Seek(1000));
    ASSERT_EQ(dec.ReadS16(s16.data(), 50), 50u);
    EXPECT_NEAR(s16[10] / 32768.0, all[1010], 1.0 / 16384);
    ASSERT_TRUE(dec.Seek(1 << 30)) << "past the end clamps";
    EXPECT_TRUE(dec.IsAtEnd());
}

TEST(AudioClip, LoadsWholeMp3sAndRejectsDamagedOnes) {
    std::vector<uint8_t> good = ReadFixture("tone_stereo_1s.mp3");
    ASSERT_FALSE(good.empty());
    std::string err;
    auto clip = AudioClip::FromMp3("tone", good, &err);
    ASSERT_NE(clip, nullptr) << err;
    EXPECT_EQ(clip->channels(), 2);
    EXPECT_EQ(clip->samples(), 44100);
    EXPECT_DOUBLE_EQ(clip->lengthAsDouble(), 1.0);
    EXPECT_TRUE(clip->IsCompressed());

    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* errorPart;
    };
    std::vector<uint8_t> truncated(good.begin(), good.begin() + static_cast<long>(good.size() * 2 / 3));
    std::vector<uint8_t> garbage = good;
    for (size_t i = garbage.size() / 3; i < garbage.size() / 3 + 1500; ++i) garbage[i] = static_cast<uint8_t>(i * 131 + 7);
    std::vector<uint8_t> noise(4000);
    for (size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<uint8_t>(i * 2654435761u >> 13);
    noise[0] = 0xFF;
    noise[1] = 0xFB; // a lone sync word is not enough
    std::vector<uint8_t> id3Only = {'I', 'D', '3', 3, 0, 0, 0, 0, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    const Case cases[] = {
        {"truncated", truncated, "truncated"},         {"garbage inside", garbage, "truncated or damaged"},
        {"wav renamed", MakeWav(22050), "not an MP3"}, {"empty", {}, "empty"},
        {"sync-looking noise", noise, "not an MP3"},   {"tag without audio", id3Only, "not an MP3"},
    };
    for (const Case& c : cases) {
        std::string e;
        EXPECT_EQ(AudioClip::FromMp3(c.name, c.bytes, &e), nullptr) << c.name;
        EXPECT_NE(e.find(c.errorPart), std::string::npos) << c.name << ": " << e;
    }
    std::string e;
    EXPECT_EQ(AudioClip::FromMp3File("/nonexistent/x.mp3", &e), nullptr);
    EXPECT_FALSE(e.empty());
}

// What plays is exactly LengthFrames(), seeks stay exact and the clip agrees, also where the
// frames disagree: output keeps the first frame's format, so a stream that switches to another
// sample rate or channel count ends at the switch; frames a damaged tag hides from the scan
// are not played.
TEST(Mp3Decoder, PlaysExactlyItsLengthWhenFramesDisagree) {
    auto seed = [](const char* name) {
        std::ifstream in(std::string(PONDJUMP_SOURCE_DIR) + "/fuzz/seeds/fuzz_mp3_decoder/" + name, std::ios::binary);
        return std::vector<uint8_t>{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    };
    auto join = [](std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    struct Case {
        const char* name;
        std::vector<uint8_t> first; // the part before the switch, alone
        std::vector<uint8_t> whole;
    };
    const std::vector<uint8_t> mono = ReadFixture("tone_mono_0.5s.mp3");
    const std::vector<uint8_t> tone22k = seed("tone_22k_id3.mp3");
    const Case cases[] = {
        {"44.1 kHz mono, then stereo", mono, join(mono, ReadFixture("tone_stereo_1s.mp3"))},
        {"22.05 kHz, then 8 kHz", tone22k, join(tone22k, seed("tone_8k_cbr.mp3"))},
        {"fuzzed MPEG-2 then MPEG-2.5", {}, seed("mp3_rate_change_decodes_past_length.mp3")},
        {"fuzzed damaged length tag", {}, seed("regress_damaged_tag_decodes_past_scan.mp3")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.whole.empty()) << "fixture missing";
        Mp3Decoder dec;
        std::string err;
        ASSERT_TRUE(dec.Open(std::make_shared<const std::vector<uint8_t>>(c.whole), &err)) << err;
        const int64_t len = dec.LengthFrames();
        if (!c.first.empty()) {
            Mp3Decoder alone;
            ASSERT_TRUE(alone.Open(std::make_shared<const std::vector<uint8_t>>(c.first)));
            EXPECT_EQ(dec.sampleRate(), alone.sampleRate());
            EXPECT_EQ(dec.channels(), alone.channels());
            EXPECT_EQ(len, alone.LengthFrames()) << "the part after the switch is not counted";
        }
        std::vector<float> all(static_cast<size_t>(len + 5000) * static_cast<size_t>(dec.channels()));
        size_t total = 0;
        while (size_t got = dec.Read(all.data() + total * static_cast<size_t>(dec.channels()), 1152)) total += got;
        EXPECT_EQ(static_cast<int64_t>(total), len) << "plays exactly its length";
        EXPECT_EQ(dec.CountDecodableFrames(), len);
        const int64_t at = len / 2 + 7;
        ASSERT_TRUE(dec.Seek(at));
        std::vector<float> part(64 * static_cast<size_t>(dec.channels()));
        ASSERT_EQ(dec.Read(part.data(), 64), 64u);
        for (size_t i = 0; i < part.size(); ++i)
            ASSERT_NEAR(part[i], all[static_cast<size_t>(at) * static_cast<size_t>(dec.channels()) + i], 1e-6) << i;
        // The clip agrees with the decoder: refused as damaged, or accepted with the length that plays.
        auto clip = AudioClip::FromMp3(c.name, c.whole, &err);
        if (clip) {
            EXPECT_EQ(clip->samples(), len);
            EXPECT_EQ(clip->frequency(), dec.sampleRate());
        } else {
            EXPECT_NE(err.find("damaged"), std::string::npos) << err;
        }
    }
}

TEST(AudioSource, PlayPauseSeekAndPitchOnTheVirtualDevice) {
    HeadlessBackend hb;
    auto clip = AudioClip::FromMp3("tone", ReadFixture("tone_stereo_1s.mp3"));
    ASSERT_NE(clip, nullptr);
    auto* src = GameObject::Create("Music")->AddComponent<AudioSource>();
    src->clip = clip;
    EXPECT_FALSE(src->IsPlaying()) << "playOnAwake is off";
    src->SetTime(0.25);
    src->Play();
    Time::timeScale = 0; // music runs on real time
    hb.StepFrames(15);
    EXPECT_NEAR(src->time(), 0.5f, 1e-5);
    src->Pause();
    EXPECT_FALSE(src->IsPlaying());
    hb.StepFrames(30);
    EXPECT_NEAR(src->time(), 0.5f, 1e-5);
    src->SetPitch(2);
    src->UnPause();
    hb.StepFrames(6);
    EXPECT_NEAR(src->timeAsDouble(), 0.7, 1e-9);
    hb.StepFrames(30);
    EXPECT_FALSE(src->IsPlaying()) << "a non-looping clip ends";
    EXPECT_NEAR(src->time(), 1.0f, 1e-6);
    src->SetLoop(true);
    src->Play();
    hb.StepFrames(45); // 0.75 s at pitch 2 = 1.5 s into a 1 s loop
    EXPECT_TRUE(src->IsPlaying());
    EXPECT_NEAR(src->timeAsDouble(), 0.5, 1e-6);
    src->Stop();
    EXPECT_EQ(src->time(), 0);
    EXPECT_EQ(hb.audio().VoiceCount(), 0);
    src->Play();
    src->gameObject()->SetActive(false);
    EXPECT_EQ(hb.audio().VoiceCount(), 0) << "deactivating the source stops its voice";
}

TEST(AudioClip, RandomDamageNeverCrashesAndCutFilesAreRefused) {
    // Downloads arrive damaged in every way; loading must answer yes or no, never crash.
    const std::vector<uint8_t> good = ReadFixture("tone_stereo_1s.mp3");
    ASSERT_FALSE(good.empty());
    uint32_t seed = 12345;
    auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
    int refusedCuts = 0;
    for (int i = 0; i < 150; ++i) {
        std::vector<uint8_t> b = good;
        int kind = i % 3;
        if (kind == 0) {
            for (int k = 0; k < 8; ++k) b[next() % b.size()] = static_cast<uint8_t>(next());
        } else if (kind == 1) {
            b.resize(next() % b.size());
        } else {
            size_t at = next() % b.size();
            b.insert(b.begin() + static_cast<long>(at), 64, static_cast<uint8_t>(next()));
        }
        std::string err;
        auto clip = AudioClip::FromMp3("x", b, &err);
        if (clip) {
            EXPECT_GT(clip->samples(), 0);
            Mp3Decoder dec;
            ASSERT_TRUE(dec.Open(clip->CompressedBytes()));
            std::vector<float> buf(1024 * 2);
            while (dec.Read(buf.data(), 1024) > 0) {}
        } else {
            EXPECT_FALSE(err.empty());
            refusedCuts += kind == 1;
        }
    }
    EXPECT_EQ(refusedCuts, 50) << "every cut-short copy is refused";
}
