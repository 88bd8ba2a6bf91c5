// Whole files: MP3s encoded with lame in the test (click tracks at a known tempo and first
// beat), the worker-thread job, and a table of bad files that must each get a clear verdict.
#include "beat/beat_analysis.h"
#include "beat/beat_tracker.h"
#include "beat/mp3_pcm_source.h"
#include "beat_test_audio.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

namespace pj::beat {
namespace {

using namespace testing;

class BeatFiles : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = new std::string(TempDir("files"));
        PulseShape s;
        s.bpm = 131;
        s.firstBeat = 0.37;
        s.seconds = 16;
        s.rate = 44100;
        s.offbeatGain = 0.3;
        const std::string wav = *dir_ + "/clicks.wav";
        WriteWav16(wav, Render(s), s.rate);
        haveLame_ = Lame({"-V4", wav, *dir_ + "/clicks.mp3"});
    }
    static void TearDownTestSuite() {
        std::filesystem::remove_all(*dir_);
        delete dir_;
    }
    void SetUp() override {
        if (!haveLame_) GTEST_SKIP() << "lame is not installed";
    }
    static std::string Path(const std::string& name) { return *dir_ + "/" + name; }
    static std::string* dir_;
    static bool haveLame_;
};
std::string* BeatFiles::dir_ = nullptr;
bool BeatFiles::haveLame_ = false;

TEST_F(BeatFiles, EncodedClicksGiveTheirTempoAndFirstBeatAtEveryDecodingRate) {
    for (int reduction : {0, 1, 2}) {
        const BeatResult r = AnalyseBeatFile(Path("clicks.mp3"), {}, nullptr, reduction);
        ASSERT_EQ(r.status, BeatStatus::Ok) << reduction << ": " << r.reason;
        EXPECT_NEAR(r.bpm, 131, 0.2) << reduction;
        // Gapless decoding: the encoder delay is gone, so the phase is the WAV's.
        EXPECT_NEAR(PhaseError(r.firstBeat, 0.37, 60.0 / 131), 0.0, 0.008) << reduction << " found " << r.firstBeat;
    }
    Mp3PcmSource src;
    ASSERT_TRUE(src.Open(Path("clicks.mp3")));
    EXPECT_EQ(src.FileSampleRate(), 44100);
    EXPECT_EQ(src.SampleRate(), 11025);
}

TEST_F(BeatFiles, WorkerJobReportsProgressAndCanBeCancelled) {
    BeatAnalysis job(Path("clicks.mp3"));
    EXPECT_FALSE(job.Result().reason.empty());
    for (int i = 0; i < 2000 && !job.IsDone(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(job.IsDone());
    EXPECT_EQ(job.Result().status, BeatStatus::Ok) << job.Result().reason;
    EXPECT_FLOAT_EQ(job.Progress(), 1.0f);

    // A cancel before the worker reads anything ends it without a tempo.
    BeatAnalysis cancelled(Path("clicks.mp3"));
    cancelled.Cancel();
    for (int i = 0; i < 2000 && !cancelled.IsDone(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(cancelled.IsDone());
    const BeatStatus s = cancelled.Result().status;
    EXPECT_TRUE(s == BeatStatus::Cancelled || s == BeatStatus::Ok) << BeatStatusName(s); // it may have won the race
    // Dropping a running job joins its worker.
    { BeatAnalysis dropped(Path("clicks.mp3")); }
}

// A two-hour MP3 without writing two hours of audio: lame without a bit reservoir gives
// frames that decode alone, so one period of frames repeats into a steady stream.
std::string MakeTwoHourMp3(const std::string& dir) {
    PulseShape s;
    s.rate = 22050;
    s.bpm = 60.0 * 22050 / (1152.0 * 8); // a beat of exactly eight MPEG frames
    s.firstBeat = 0;
    s.seconds = 30;
    const std::string wav = dir + "/unit.wav", mp3 = dir + "/unit.mp3";
    WriteWav16(wav, Render(s), s.rate);
    if (!Lame({"--nores", "-t", "-b", "32", "-m", "m", "--resample", "22.05", wav, mp3})) return "";
    const std::vector<uint8_t> unit = ReadBytes(mp3);
    // Frames of 32 kbit/s at 22.05 kHz are 104 or 105 bytes (padding); find them by header.
    std::vector<size_t> starts;
    for (size_t i = 0; i + 4 < unit.size(); ++i)
        if (unit[i] == 0xFF && (unit[i + 1] & 0xE0) == 0xE0 && (unit[i + 1] & 0x18) == 0x10) {
            starts.push_back(i);
            i += 100;
        }
    if (starts.size() < 64) return "";
    // Sixteen beats from the middle, repeated.
    const size_t a = starts[16], b = starts[16 + 8 * 16];
    std::vector<uint8_t> period(unit.begin() + static_cast<long>(a), unit.begin() + static_cast<long>(b));
    const double periodSeconds = 8 * 16 * 1152.0 / 22050;
    const std::string out = dir + "/two_hours.mp3";
    std::ofstream f(out, std::ios::binary);
    for (double t = 0; t < 2 * 3600; t += periodSeconds)
        f.write(reinterpret_cast<const char*>(period.data()), static_cast<std::streamsize>(period.size()));
    return out;
}

TEST_F(BeatFiles, BadFilesGetAClearVerdict) {
    const std::string dir = Path("");
    // Not MP3 at all.
    WriteBytes(Path("empty.mp3"), {});
    PulseShape tone;
    tone.seconds = 2;
    WriteWav16(Path("wave.mp3"), Render(tone), 11025);
    std::vector<uint8_t> junk(5000);
    for (size_t i = 0; i < junk.size(); ++i) junk[i] = static_cast<uint8_t>((i * 2654435761u) >> 13);
    WriteBytes(Path("junk.mp3"), junk);
    // Silence, encoded.
    PulseShape silent;
    silent.seconds = 12;
    silent.beatGain = silent.downbeatGain = 0;
    WriteWav16(Path("silent.wav"), Render(silent), 11025);
    ASSERT_TRUE(Lame({"-b", "32", Path("silent.wav"), Path("silent.mp3")}));
    // Cut off after 40 %: the Info tag still claims the whole length.
    std::vector<uint8_t> whole = ReadBytes(Path("clicks.mp3"));
    WriteBytes(Path("cut.mp3"), std::vector<uint8_t>(whole.begin(), whole.begin() + static_cast<long>(whole.size() * 2 / 5)));
    // The rate changes: the clicks at 44.1 kHz, then the same at 22.05 kHz.
    ASSERT_TRUE(Lame({"-b", "64", "--resample", "22.05", Path("clicks.mp3").replace(Path("clicks.mp3").size() - 3, 3, "wav"),
                      Path("clicks22.mp3")}));
    std::vector<uint8_t> both = whole;
    const std::vector<uint8_t> second = ReadBytes(Path("clicks22.mp3"));
    both.insert(both.end(), second.begin(), second.end());
    WriteBytes(Path("rate_change.mp3"), both);
    const std::string twoHours = MakeTwoHourMp3(dir);
    ASSERT_FALSE(twoHours.empty());

    struct Case {
        std::string file;
        BeatStatus status;
        const char* reason; // part of the verdict's text
        double bpm; // expected when ok
    } cases[] = {
        {"missing.mp3", BeatStatus::Failed, "cannot open", 0},
        {"empty.mp3", BeatStatus::Failed, "not an MP3", 0},
        {"wave.mp3", BeatStatus::Failed, "not an MP3", 0},
        {"junk.mp3", BeatStatus::Failed, "not an MP3", 0},
        {"silent.mp3", BeatStatus::Failed, "silent", 0},
        {"cut.mp3", BeatStatus::Ok, "ends before its stated length", 131},
        {"rate_change.mp3", BeatStatus::Ok, "sample rate changes", 131},
        {"two_hours.mp3", BeatStatus::Ok, "first 360 s", 60.0 * 22050 / (1152.0 * 8)},
    };
    for (const Case& c : cases) {
        const BeatResult r = AnalyseBeatFile(Path(c.file));
        EXPECT_EQ(r.status, c.status) << c.file << ": " << BeatStatusName(r.status) << " " << r.reason;
        EXPECT_NE(r.reason.find(c.reason), std::string::npos) << c.file << ": " << r.reason;
        if (c.status == BeatStatus::Ok) {
            EXPECT_NEAR(r.bpm, c.bpm, c.bpm * 0.003) << c.file;
        }
    }
    const BeatResult cut = AnalyseBeatFile(Path("cut.mp3"));
    EXPECT_LT(cut.analysedSeconds, 16 * 0.5);
    const BeatResult rate = AnalyseBeatFile(Path("rate_change.mp3"));
    EXPECT_NEAR(rate.analysedSeconds, 16, 0.1); // the part before the change, not both
}

} // namespace
} // namespace pj::beat
