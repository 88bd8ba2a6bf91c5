// Additive synthesis of a note list: each note is four harmonics under a linear attack, an
// exponential decay and a short release; the melody follows a seeded walk.
#include "beat_test_music.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace pj::beat::testing {

namespace {

struct Note {
    double start, length, hz, gain, attack;
};

double Hz(int midi) { return 440.0 * std::pow(2.0, (midi - 69) / 12.0); }

std::vector<Note> Score(const PieceShape& s) {
    std::vector<Note> notes;
    const double beat = 60.0 / s.bpm;
    const int beats = static_cast<int>((s.seconds - s.firstBeat) / beat);
    const int progression[] = {0, 5, 7, 3}; // I, IV, V, ii as semitones over the key
    uint32_t rng = s.seed;
    auto next = [&rng] {
        rng = rng * 1664525u + 1013904223u;
        return static_cast<double>(rng >> 8) / 16777216.0;
    };
    int melody = 72;
    for (int b = 0; b < beats; ++b) {
        const double t = s.firstBeat + b * beat;
        const int inBar = b % s.beatsPerBar;
        const int root = 48 + progression[(b / s.beatsPerBar) % 4];
        const double accent = inBar == 0 ? 1.0 : 0.84;
        if (!s.waltz || inBar == 0) notes.push_back({t, 0.8 * beat, Hz(root - 12), 0.6 * accent, s.bassAttack});
        if (inBar == 0 && s.padGain > 0)
            for (int k : {0, 4, 7})
                notes.push_back({t, s.beatsPerBar * beat - 0.03, Hz(root + 12 + k), s.padGain / 3, s.padAttack});
        const double chord = s.waltz ? 0.5 : s.beatChordGain;
        if (inBar != 0 && chord > 0)
            for (int k : {0, 4, 7}) notes.push_back({t, 0.6 * beat, Hz(root + 12 + k), chord / 3, 0.005});
        const double shape = next();
        if (shape < 0.15) continue;
        const bool eighths = shape < 0.15 + s.eighthShare;
        for (int half = 0; half < (eighths ? 2 : 1); ++half) {
            melody = std::clamp(melody + static_cast<int>(std::floor(next() * 7)) - 3, 67, 84);
            notes.push_back({t + half * beat / 2, (eighths ? beat / 2 : beat) - 0.03, Hz(melody),
                             s.melodyGain * accent * (half ? 0.8 : 1.0), 0.005});
        }
    }
    return notes;
}

} // namespace

std::vector<float> RenderPiece(const PieceShape& s) {
    std::vector<float> out(static_cast<size_t>(s.seconds * s.rate), 0.0f);
    constexpr double kDecay = 0.5, kRelease = 0.05;
    for (const Note& n : Score(s)) {
        const size_t a = static_cast<size_t>(n.start * s.rate);
        const size_t b = std::min(out.size(), static_cast<size_t>((n.start + n.length + kRelease) * s.rate));
        const double w = 2 * std::numbers::pi * n.hz / s.rate;
        for (size_t i = a; i < b; ++i) {
            const double t = static_cast<double>(i - a) / s.rate;
            double env = std::min(1.0, t / std::max(n.attack, 1e-4)) * std::exp(-t / kDecay);
            if (t > n.length) env *= std::max(0.0, 1 - (t - n.length) / kRelease);
            double v = 0;
            for (int h = 1; h <= 4; ++h) v += std::sin(w * h * static_cast<double>(i - a)) / h;
            out[i] += static_cast<float>(0.25 * n.gain * env * v);
        }
    }
    return out;
}

} // namespace pj::beat::testing
