// Sound effects from simple oscillators. Pitches are equal-tempered notes; envelopes are
// exponential decays with a 2 ms attack so nothing clicks.
#include "platform/desktop/sound_synth.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

namespace pj::desktop {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr std::array<std::string_view, 10> kNames = {"click", "win",          "star", "die",        "select",
                                                     "coins", "impactExtend", "buy",  "checkPoint", "diamond"};

double Note(int midi) { return 440.0 * std::pow(2.0, (midi - 69) / 12.0); }

struct Synth {
    int rate;
    std::vector<float> pcm;

    void Fit(double seconds) {
        const auto n = static_cast<std::size_t>(seconds * rate);
        if (pcm.size() < n) {
            pcm.resize(n, 0.0f);
        }
    }
    // Adds a tone at `start` for `length` seconds. shape: 0 sine, 1 triangle, 2 soft square.
    // freq glides exponentially from f0 to f1; the level decays with time constant `decay`.
    void Tone(double start, double length, double f0, double f1, double level, double decay, int shape = 0) {
        Fit(start + length);
        const auto first = static_cast<std::size_t>(start * rate);
        const auto count = static_cast<std::size_t>(length * rate);
        double phase = 0;
        for (std::size_t i = 0; i < count; ++i) {
            const double t = static_cast<double>(i) / rate;
            const double f = f0 * std::pow(f1 / f0, t / length);
            phase += f / rate;
            const double p = phase - std::floor(phase);
            double s = 0;
            switch (shape) {
                case 1: s = 4.0 * std::abs(p - 0.5) - 1.0; break;
                case 2: s = std::tanh(4.0 * std::sin(2 * kPi * p)) * 0.7; break;
                default: s = std::sin(2 * kPi * p); break;
            }
            const double attack = std::min(1.0, t / 0.002);
            const double release = std::min(1.0, (length - t) / 0.004);
            pcm[first + i] += static_cast<float>(s * level * attack * release * std::exp(-t / decay));
        }
    }
    void Noise(double start, double length, double level, double decay, std::uint32_t seed) {
        Fit(start + length);
        const auto first = static_cast<std::size_t>(start * rate);
        const auto count = static_cast<std::size_t>(length * rate);
        double low = 0;
        for (std::size_t i = 0; i < count; ++i) {
            seed = seed * 1664525u + 1013904223u; // fixed LCG: the same effect every start
            const double white = (seed >> 8) / 8388608.0 - 1.0;
            low += (white - low) * 0.25; // soften the hiss
            const double t = static_cast<double>(i) / rate;
            pcm[first + i] += static_cast<float>(low * level * std::exp(-t / decay) * std::min(1.0, t / 0.001));
        }
    }
    // Scales the effect so its loudest 50 ms reach `loudnessDb` (RMS, dBFS), with the peak
    // kept at or under 0.8: effects are balanced by how loud they sound, not by their peaks.
    std::vector<float> Done(double loudnessDb) {
        const std::size_t window = static_cast<std::size_t>(rate) / 20, hop = static_cast<std::size_t>(rate) / 200;
        double loudest = 0;
        for (std::size_t start = 0; start < pcm.size(); start += hop) {
            const std::size_t end = std::min(pcm.size(), start + window);
            double energy = 0;
            for (std::size_t i = start; i < end; ++i) {
                energy += static_cast<double>(pcm[i]) * pcm[i];
            }
            loudest = std::max(loudest, std::sqrt(energy / static_cast<double>(window)));
            if (end == pcm.size()) {
                break;
            }
        }
        float peak = 0;
        for (float s : pcm) {
            peak = std::max(peak, std::abs(s));
        }
        if (loudest <= 0 || peak <= 0) {
            return std::move(pcm);
        }
        const double gain = std::min(std::pow(10.0, loudnessDb / 20) / loudest, 0.8 / peak);
        for (float& s : pcm) {
            s = static_cast<float>(s * gain);
        }
        return std::move(pcm);
    }
};

} // namespace

std::span<const std::string_view> EffectNames() { return kNames; }

std::vector<float> SynthesizeEffect(std::string_view name, int sampleRate) {
    if (sampleRate < 8000) {
        return {};
    }
    Synth s{sampleRate, {}};
    // Loudness of each effect's loudest 50 ms, before the effects' level in the mix (SoundBank).
    // The landing thump plays on every beat of a streak, so it sits lowest; a click is over in
    // 50 ms and is heard as quieter than its RMS says.
    double loudness = -13;
    if (name == "click") {
        loudness = -12;
        s.Tone(0, 0.05, 1500, 1100, 0.6, 0.012);
    } else if (name == "select") {
        s.Tone(0, 0.07, Note(79), Note(79), 0.45, 0.05, 1);
        s.Tone(0.06, 0.09, Note(84), Note(84), 0.45, 0.05, 1);
    } else if (name == "win") {
        const int notes[] = {72, 76, 79, 84};
        for (int i = 0; i < 4; ++i) {
            s.Tone(0.12 * i, i == 3 ? 0.7 : 0.2, Note(notes[i]), Note(notes[i]), 0.4, i == 3 ? 0.3 : 0.12, 1);
        }
        s.Tone(0.36, 0.7, Note(88), Note(88), 0.15, 0.3);
    } else if (name == "star") {
        s.Tone(0, 0.15, Note(88), Note(88), 0.35, 0.06);
        s.Tone(0.07, 0.35, Note(95), Note(95), 0.35, 0.12);
        s.Tone(0.07, 0.35, Note(95) * 2.01, Note(95) * 2.01, 0.08, 0.08);
    } else if (name == "die") {
        s.Tone(0, 0.6, 420, 70, 0.5, 0.3, 2);
        s.Noise(0, 0.3, 0.25, 0.08, 7);
    } else if (name == "coins") {
        s.Tone(0, 0.08, Note(83), Note(83), 0.35, 0.2, 2);
        s.Tone(0.07, 0.3, Note(88), Note(88), 0.35, 0.12, 2);
    } else if (name == "impactExtend") {
        loudness = -14;
        s.Tone(0, 0.3, 140, 45, 0.8, 0.1);
        s.Noise(0, 0.08, 0.35, 0.02, 11);
    } else if (name == "buy") {
        const int notes[] = {76, 81, 85};
        for (int i = 0; i < 3; ++i) {
            s.Tone(0.07 * i, 0.3, Note(notes[i]), Note(notes[i]), 0.35, 0.1, 1);
        }
        s.Noise(0, 0.05, 0.15, 0.015, 3);
    } else if (name == "checkPoint") {
        // A bell: a fundamental with the inharmonic partials of a struck bar.
        s.Tone(0, 0.8, Note(81), Note(81), 0.45, 0.25);
        s.Tone(0, 0.5, Note(81) * 2.76, Note(81) * 2.76, 0.2, 0.12);
        s.Tone(0, 0.3, Note(81) * 5.4, Note(81) * 5.4, 0.08, 0.05);
    } else if (name == "diamond") {
        s.Tone(0, 0.35, Note(93), Note(93), 0.35, 0.1);
        s.Tone(0.03, 0.35, Note(100), Note(100), 0.25, 0.1);
        s.Tone(0, 0.2, Note(93) * 3.0, Note(93) * 3.0, 0.06, 0.04);
    } else {
        return {};
    }
    return s.Done(loudness);
}

} // namespace pj::desktop
