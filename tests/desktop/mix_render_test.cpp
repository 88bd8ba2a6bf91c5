// The game's mix rendered through SDL's disk driver at full speed: the first shipped song at
// the run's music volume with the run's effects on a landing grid (the perfect-streak thump
// on every beat, pick-ups, a bell, a shatter, the fall). Three renders (music alone, effects
// alone, both) give the figures printed below and pin the balance: no sample reaches full
// scale, and the effects sit under the music by a margin.
#include "engine/audio/audio_clip.h"
#include "engine/resources.h"
#include "platform/desktop/desktop_audio_device.h"
#include "platform/desktop/peak_limiter.h"
#include "platform/desktop/sound_bank.h"
#include "platform/desktop/sound_synth.h"
#include "test_audio.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace pj::desktop {
namespace {

using namespace pj::desktop::testing;

constexpr double kSeconds = 42;
constexpr double kBeat = 60.0 / 128; // the song's tempo

struct Cue {
    double at;
    const char* effect;
};

// What a good run of the first song fires: a streak thump on every landing from the fifth,
// diamonds now and then, two captions, a decoy shattered, and the fall at the end.
std::vector<Cue> RunCues() {
    std::vector<Cue> cues;
    for (double t = 1.0 + 5 * kBeat; t < kSeconds - 2; t += kBeat) {
        cues.push_back({t, "impactExtend"});
    }
    for (double t : {7.0, 15.0, 23.0, 31.0}) {
        cues.push_back({t + 0.05, "coins"});
    }
    cues.push_back({12.0, "checkPoint"});
    cues.push_back({28.0, "checkPoint"});
    cues.push_back({20.1, "diamond"});
    cues.push_back({kSeconds - 1.5, "die"});
    std::sort(cues.begin(), cues.end(), [](const Cue& a, const Cue& b) { return a.at < b.at; });
    return cues;
}

struct Figures {
    double peak = 0; // dBFS of the largest sample
    double rms = 0; // dBFS over the render
    double medianWindow = 0; // dBFS: median RMS of the 100 ms windows that hold sound
    double loudestWindow = 0;
    double largest = 0; // the largest sample itself
    int fullScale = 0; // frames with a sample at full scale
};

double Db(double v) { return v > 1e-9 ? 20 * std::log10(v) : -200; }

Figures Measure(const std::vector<float>& pcm, int rate) {
    Figures f;
    const std::size_t frames = pcm.size() / 2;
    double sum = 0;
    for (std::size_t i = 0; i < frames; ++i) {
        const double l = std::abs(pcm[2 * i]), r = std::abs(pcm[2 * i + 1]);
        f.largest = std::max({f.largest, l, r});
        f.fullScale += (l >= 0.99997 || r >= 0.99997) ? 1 : 0;
        sum += l * l + r * r;
    }
    f.peak = Db(f.largest);
    f.rms = Db(std::sqrt(sum / std::max<std::size_t>(1, pcm.size())));
    const std::size_t w = static_cast<std::size_t>(rate) / 10;
    std::vector<double> windows;
    for (std::size_t s = 0; s + w <= frames; s += w) {
        double e = 0;
        for (std::size_t i = s; i < s + w; ++i) {
            e += pcm[2 * i] * pcm[2 * i] + pcm[2 * i + 1] * pcm[2 * i + 1];
        }
        const double v = std::sqrt(e / static_cast<double>(2 * w));
        if (v > 1e-4) { // -80 dBFS: silence between sounds does not count
            windows.push_back(v);
        }
    }
    std::sort(windows.begin(), windows.end());
    if (!windows.empty()) {
        f.medianWindow = Db(windows[windows.size() / 2]);
        f.loudestWindow = Db(windows.back());
    }
    return f;
}

void Print(const char* what, const Figures& f) {
    std::printf("%-9s peak %6.2f dBFS  rms %6.2f dBFS  100ms-rms median %6.2f loudest %6.2f dBFS  full-scale frames %d\n", what,
                f.peak, f.rms, f.medianWindow, f.loudestWindow, f.fullScale);
}

// Every cue's effect summed at its time, sample-exact: what PlayEffect would fire, as one clip.
std::shared_ptr<AudioClip> EffectsTrack(int rate) {
    std::vector<float> mono(static_cast<std::size_t>(kSeconds * rate), 0.0f);
    for (const Cue& c : RunCues()) {
        const auto clip = Resources::Load<AudioClip>(std::string("Sfx/") + c.effect);
        EXPECT_NE(clip, nullptr) << c.effect;
        if (!clip) {
            continue;
        }
        const auto first = static_cast<std::size_t>(c.at * rate);
        for (std::size_t i = 0; i < clip->Pcm().size() && first + i < mono.size(); ++i) {
            mono[first + i] += clip->Pcm()[i];
        }
    }
    return AudioClip::FromPcm("effects", std::move(mono), 1, rate);
}

// Loudest 50 ms RMS of a mono effect, in dBFS, windows stepped by 5 ms.
double Loudness(const std::vector<float>& pcm, int rate) {
    const std::size_t w = static_cast<std::size_t>(rate) / 20, hop = static_cast<std::size_t>(rate) / 200;
    double best = 0;
    for (std::size_t s = 0; s < pcm.size(); s += hop) {
        double e = 0;
        for (std::size_t i = s; i < std::min(pcm.size(), s + w); ++i) {
            e += static_cast<double>(pcm[i]) * pcm[i];
        }
        best = std::max(best, std::sqrt(e / static_cast<double>(w)));
    }
    return Db(best);
}

// Effects are balanced by loudness, not by peak: each reaches its level unless its peak would
// pass 0.8 first. The landing thump, heard on every beat of a streak, sits lowest.
TEST(SoundEffects, BalancedByLoudness) {
    struct Case {
        const char* name;
        double loudness;
    } cases[] = {{"impactExtend", -14}, {"click", -12}, {"win", -13}, {"star", -13},       {"die", -13},
                 {"select", -13},       {"coins", -13}, {"buy", -13}, {"checkPoint", -13}, {"diamond", -13}};
    for (const Case& c : cases) {
        for (int rate : {44100, 48000}) {
            const auto pcm = SynthesizeEffect(c.name, rate);
            float peak = 0;
            for (float v : pcm) {
                peak = std::max(peak, std::abs(v));
            }
            const double loud = Loudness(pcm, rate);
            EXPECT_LE(loud, c.loudness + 0.1) << c.name << " at " << rate;
            EXPECT_TRUE(loud >= c.loudness - 0.1 || peak > 0.799f) << c.name << " at " << rate << ": " << loud;
            EXPECT_LE(peak, 0.8001f) << c.name;
        }
    }
}

class MixRender : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string song = std::string(PONDJUMP_SOURCE_DIR) + "/assets/package/minuet_in_g.mp3";
        std::string error;
        music_ = AudioClip::FromMp3File(song, &error);
        ASSERT_NE(music_, nullptr) << error;
        RegisterSynthEffects(48000);
        dir_ = TempDir("mix");
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    // Renders `seconds` through the disk driver: `start` puts the voices in (paused) and
    // returns them; they are resumed together. Returns the device's stereo PCM from the block
    // before playback began.
    template <typename Start>
    std::vector<float> Render(double seconds, const std::string& name, Start start) {
        const std::string out = dir_ + "/" + name + ".raw";
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", out.c_str(), 1);
        setenv("SDL_DISKAUDIODELAY", "0", 1);
        std::int64_t begin = 0;
        {
            DesktopAudioDevice device;
            EXPECT_EQ(device.Output().DriverName(), "disk");
            EXPECT_EQ(device.Output().Rate(), 48000);
            const std::vector<VoiceId> voices = start(device);
            AudioMixer& mixer = device.Mixer();
            begin = mixer.FramesRendered();
            for (VoiceId v : voices) {
                device.Resume(v);
            }
            const auto end = static_cast<std::int64_t>(seconds * 48000);
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
            while (mixer.FramesRendered() - begin < end && std::chrono::steady_clock::now() < deadline) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }
        const auto bytes = ReadFile(out);
        std::vector<float> pcm(bytes.size() / sizeof(float));
        std::memcpy(pcm.data(), bytes.data(), pcm.size() * sizeof(float));
        const auto first = static_cast<std::size_t>(std::max<std::int64_t>(0, begin - 512)) * 2;
        const auto count = static_cast<std::size_t>(seconds * 48000) * 2;
        if (first >= pcm.size()) {
            return {};
        }
        return {pcm.begin() + static_cast<std::ptrdiff_t>(first),
                pcm.begin() + static_cast<std::ptrdiff_t>(std::min(pcm.size(), first + count))};
    }
    VoiceId Paused(DesktopAudioDevice& device, std::shared_ptr<AudioClip> clip, float volume) {
        VoiceParams p;
        p.volume = volume;
        p.paused = true;
        return device.Play(std::move(clip), p);
    }

    std::shared_ptr<AudioClip> music_;
    std::string dir_;
};

TEST_F(MixRender, NothingClipsAndTheEffectsSitUnderTheMusic) {
    // The run plays the song at volume 1 when music is on; effects play at the bank's level.
    const auto effects = EffectsTrack(48000);
    const auto m = Render(kSeconds, "music", [&](DesktopAudioDevice& d) { return std::vector<VoiceId>{Paused(d, music_, 1)}; });
    const auto e = Render(kSeconds, "effects",
                          [&](DesktopAudioDevice& d) { return std::vector<VoiceId>{Paused(d, effects, kEffectsLevel)}; });
    const auto x = Render(kSeconds, "mix", [&](DesktopAudioDevice& d) {
        return std::vector<VoiceId>{Paused(d, music_, 1), Paused(d, effects, kEffectsLevel)};
    });
    // A song mastered hot (an imported one): the same song twice over, 6 dB louder, peaks past
    // full scale before the master bus.
    const auto l = Render(kSeconds, "loud", [&](DesktopAudioDevice& d) {
        return std::vector<VoiceId>{Paused(d, music_, 1), Paused(d, music_, 1), Paused(d, effects, kEffectsLevel)};
    });
    ASSERT_GT(m.size(), static_cast<std::size_t>(40 * 48000 * 2));
    const Figures fm = Measure(m, 48000), fe = Measure(e, 48000), fx = Measure(x, 48000), fl = Measure(l, 48000);
    Print("music", fm);
    Print("effects", fe);
    Print("mix", fx);
    Print("loud mix", fl);
    std::printf("effects vs music: peak %+.2f dB, loudest 100ms window vs music median %+.2f dB\n", fe.peak - fm.peak,
                fe.loudestWindow - fm.medianWindow);

    for (const Figures* f : {&fx, &fl}) {
        EXPECT_EQ(f->fullScale, 0);
        EXPECT_LE(f->largest, 0.8913f) << "the limiter's ceiling is -1 dBFS";
    }
    EXPECT_GT(fl.largest, 0.8f) << "the hot song must reach the limiter for this to show anything";
    // Effects under the music: the loudest 100 ms of effects (overlaps included) at least 4 dB
    // under the song's median 100 ms, and their peak 6 dB under the song's peak, so a landing
    // is marked without covering the tune.
    EXPECT_LE(fe.loudestWindow, fm.medianWindow - 4.0);
    EXPECT_LE(fe.peak, fm.peak - 6.0);
    // Headroom: the song alone passes the master bus below the limiter's knee, untouched.
    EXPECT_LT(fm.largest, PeakLimiter(48000).GetSettings().knee);
    // The music itself still plays at a real level: headroom, not a quiet game.
    EXPECT_GT(fm.medianWindow, -24.0);
    EXPECT_GT(fm.peak, -7.0);
}

// PlayEffect itself fires at the effects' level: a lone thump peaks where its PCM, the level
// and the master bus put it.
TEST_F(MixRender, AFiredEffectPlaysAtTheEffectsLevel) {
    const auto clip = Resources::Load<AudioClip>("Sfx/impactExtend");
    ASSERT_NE(clip, nullptr);
    float pcmPeak = 0;
    for (float s : clip->Pcm()) {
        pcmPeak = std::max(pcmPeak, std::abs(s));
    }
    const auto out = Render(0.5, "one", [&](DesktopAudioDevice& d) {
        // Fired paused-free, as the game does; nothing else plays, so its first block is ours.
        EXPECT_TRUE(PlayEffect(d, "impactExtend"));
        return std::vector<VoiceId>{};
    });
    const Figures f = Measure(out, 48000);
    EXPECT_NEAR(f.largest, pcmPeak * kEffectsLevel * AudioMixer::kHeadroom, 1e-3);
}

} // namespace
} // namespace pj::desktop
