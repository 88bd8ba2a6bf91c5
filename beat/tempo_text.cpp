// Tempo text: writing with enough digits that float parsing loses under a microsecond.
#include "beat/tempo_text.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace pj::beat {

float OffsetFromTempoText(float tempo, float ms) {
    const float beat = 60.0f / tempo;
    float offset = beat * 0.835f + ms / 1000.0f;
    if (offset > beat) offset = std::fmod(offset, beat);
    return offset;
}

std::string TempoTextFor(double bpm, double firstBeat) {
    char tempoText[32];
    std::snprintf(tempoText, sizeof tempoText, "%.4f", bpm);
    // Work from the tempo as the reader will see it, so the beat length matches its own.
    const float tempo = std::strtof(tempoText, nullptr);
    const double beat = 60.0 / static_cast<double>(tempo);
    double phase = std::fmod(firstBeat, beat);
    if (phase < 0) phase += beat;
    // ms such that beat x 0.835 + ms / 1000 = phase + beat: past one beat, so the reader
    // reduces it to phase (a phase of 0 may come back as one whole beat: the same grid).
    const double beatTerm = static_cast<double>(static_cast<float>(beat) * 0.835f);
    double ms = (phase + beat - beatTerm) * 1000.0;
    char msText[32];
    std::snprintf(msText, sizeof msText, "%.3f", ms);
    return std::string(tempoText) + "|" + msText;
}

std::optional<std::pair<float, float>> ReadTempoText(std::string_view text) {
    const size_t bar = text.find('|');
    if (bar == std::string_view::npos) return std::nullopt;
    auto num = [](std::string_view s) -> std::optional<float> {
        float v = 0;
        auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
        if (ec != std::errc() || p != s.data() + s.size() || !std::isfinite(v)) return std::nullopt;
        return v;
    };
    const auto tempo = num(text.substr(0, bar));
    const auto ms = num(text.substr(bar + 1));
    if (!tempo || !ms || !(*tempo > 0)) return std::nullopt;
    return std::make_pair(*tempo, OffsetFromTempoText(*tempo, *ms));
}

} // namespace pj::beat
