// Test audio helpers: clicks computed per sample, lame through posix_spawnp.
#include "beat_test_audio.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numbers>

extern char** environ;

namespace pj::beat::testing {

PulseSource::PulseSource(PulseShape shape) : shape_(shape), total_(static_cast<int64_t>(shape.seconds * shape.rate)) {}

float PulseSource::Sample(int64_t i) const {
    const double t = static_cast<double>(i) / shape_.rate;
    const double beat = 60.0 / shape_.bpm;
    if (t < shape_.firstBeat) return 0;
    const double since = t - shape_.firstBeat;
    const long k = static_cast<long>(std::floor(since / beat));
    double v = 0;
    auto click = [&](double dt, double gain) {
        if (dt < 0 || dt > 0.06 || gain <= 0) return;
        const double env = std::exp(-dt / 0.012);
        v += gain * env * (0.6 * std::sin(2 * std::numbers::pi * 90 * dt) + 0.4 * std::sin(2 * std::numbers::pi * 1800 * dt));
    };
    const double dt = since - k * beat;
    click(dt, k % shape_.beatsPerBar == 0 ? shape_.downbeatGain : shape_.beatGain);
    click(dt - beat / 2, shape_.offbeatGain);
    return static_cast<float>(0.7 * v);
}

size_t PulseSource::Read(float* out, size_t frames) {
    size_t n = 0;
    while (n < frames && pos_ < total_) {
        float s = Sample(pos_);
        if (shape_.noise > 0) {
            noiseState_ = noiseState_ * 1664525u + 1013904223u;
            s += static_cast<float>(shape_.noise * ((noiseState_ >> 8) / 16777216.0 - 0.5));
        }
        out[n++] = s;
        ++pos_;
    }
    if (onRead) onRead(pos_);
    return n;
}

size_t BufferSource::Read(float* out, size_t frames) {
    const size_t n = std::min(frames, samples_.size() - pos_);
    std::copy_n(samples_.begin() + static_cast<long>(pos_), n, out);
    pos_ += n;
    return n;
}

std::vector<float> Render(const PulseShape& shape) {
    PulseSource src(shape);
    std::vector<float> out(static_cast<size_t>(src.ExpectedFrames()));
    src.Read(out.data(), out.size());
    return out;
}

bool WriteWav16(const std::string& path, const std::vector<float>& mono, int rate) {
    std::ofstream f(path, std::ios::binary);
    auto u32 = [&](uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); };
    const uint32_t bytes = static_cast<uint32_t>(mono.size() * 2);
    f.write("RIFF", 4);
    u32(36 + bytes);
    f.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(1);
    u32(static_cast<uint32_t>(rate));
    u32(static_cast<uint32_t>(rate * 2));
    u16(2);
    u16(16);
    f.write("data", 4);
    u32(bytes);
    for (float s : mono)
        u16(static_cast<uint16_t>(static_cast<int16_t>(std::lround(std::fmax(-1.0f, std::fmin(1.0f, s)) * 32000))));
    return static_cast<bool>(f);
}

bool Lame(const std::vector<std::string>& args) {
    std::vector<std::string> all{"lame", "--quiet"};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, "lame", nullptr, nullptr, argv.data(), environ) != 0) return false;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string TempDir(const std::string& tag) {
    std::string tmpl = (std::filesystem::temp_directory_path() / ("pj_beat_" + tag + "_XXXXXX")).string();
    if (!mkdtemp(tmpl.data())) std::abort();
    return tmpl;
}

std::vector<uint8_t> ReadBytes(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

double PhaseError(double a, double b, double beat) {
    double d = std::fmod(a - b, beat);
    if (d <= -beat / 2) d += beat;
    if (d > beat / 2) d -= beat;
    return d;
}

} // namespace pj::beat::testing
