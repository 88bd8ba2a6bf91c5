// Test audio helpers.
#include "test_audio.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>

// Builds stereo test sound and takes it through files and back to numbers. Click times become
// interleaved float samples, which can be written as 16-bit WAV, turned into MP3 by an outside
// command and read back as raw bytes. The onset finder works on float PCM and reports frame
// numbers, so its results compare directly with click times multiplied by the rate. The functions
// share no state beyond the paths and buffers the caller passes along.
extern char** environ;

namespace pj::desktop::testing {

std::vector<float> ClickTrack(double seconds, int rate, const std::vector<double>& clickTimes) {
    std::vector<float> pcm(static_cast<std::size_t>(seconds * rate) * 2, 0.0f);
    const int len = rate / 200; // 5 ms
    for (double t : clickTimes) {
        const auto first = static_cast<std::size_t>(std::llround(t * rate));
        // The bound tests the right-hand sample, so a click near the end is cut off at a whole
        // frame. At 44100 Hz a click at 0.5 s starts at frame 22050, samples 44100 and 44101.
        for (int i = 0; i < len && (first + static_cast<std::size_t>(i)) * 2 + 1 < pcm.size(); ++i) {
            // A square burst: full level from its first sample, so the onset is sharp.
            const float s = ((i / 10) % 2 == 0 ? 0.6f : -0.6f) * (1.0f - static_cast<float>(i) / len);
            pcm[(first + static_cast<std::size_t>(i)) * 2] = s;
            pcm[(first + static_cast<std::size_t>(i)) * 2 + 1] = s;
        }
    }
    return pcm;
}

bool WriteWav16(const std::string& path, const std::vector<float>& stereo, int rate) {
    std::ofstream out(path, std::ios::binary);
    auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    const auto bytes = static_cast<std::uint32_t>(stereo.size() * 2);
    out.write("RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: 4 for WAVE, 24 for the format chunk and 8
    // for the data header make 36.
    u32(36 + bytes);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(2);
    u32(static_cast<std::uint32_t>(rate));
    // Bytes per second: two channels of two bytes each, so 44100 Hz gives 176400.
    u32(static_cast<std::uint32_t>(rate) * 4);
    u16(4);
    u16(16);
    out.write("data", 4);
    u32(bytes);
    for (float s : stereo) {
        const auto v = static_cast<std::int16_t>(std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f));
        u16(static_cast<std::uint16_t>(v));
    }
    return static_cast<bool>(out);
}

bool EncodeMp3(const std::string& wav, const std::string& mp3) {
    // The argument array needs writable char pointers, so each argument lives in a local string
    // that outlasts the spawn.
    std::string a0 = "lame", a1 = "--quiet", a2 = "-b", a3 = "192", in = wav, outp = mp3;
    char* argv[] = {a0.data(), a1.data(), a2.data(), a3.data(), in.data(), outp.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, "lame", nullptr, nullptr, argv, environ) != 0) {
        return false;
    }
    int status = 0;
    // Waiting reaps the child and ensures that lame has finished before the output is looked for.
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 && std::filesystem::exists(mp3);
}

std::vector<std::uint8_t> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::int64_t> FindOnsets(const float* stereo, std::size_t frames, float threshold, std::size_t quiet) {
    std::vector<std::int64_t> onsets;
    // Starting as if silence had already passed lets a sound at frame 0 count as an onset.
    std::size_t below = quiet;
    for (std::size_t i = 0; i < frames; ++i) {
        if (std::abs(stereo[2 * i]) > threshold) {
            if (below >= quiet) {
                onsets.push_back(static_cast<std::int64_t>(i));
            }
            // Each loud frame restarts the count, so dips shorter than `quiet` stay within one
            // onset.
            below = 0;
        } else {
            ++below;
        }
    }
    return onsets;
}

std::string TempDir(const std::string& tag) {
    // The process id keeps parallel test runs apart; the same tag within one process gives the
    // same folder, contents included.
    auto dir = std::filesystem::temp_directory_path() / ("pj-desktop-" + tag + "-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    return dir.string();
}

} // namespace pj::desktop::testing
