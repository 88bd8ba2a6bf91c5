// song_onsets: prints the onset times (seconds, one per line) of a 16-bit PCM WAV file, for the
// song builder's latency measurement. Reads only plain RIFF/WAVE PCM; anything else is refused.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tools/songbuilder/onset_detector.h"

namespace {

// Loads the whole WAV file into memory, walks its chunks for the format and the samples, averages
// the channels into one and prints what DetectOnsets returns for them. Multi-byte fields go
// through two little-endian readers, so the host's byte order does not matter. Samples are
// converted only after the walk, since the format and the data must both be known first.
std::uint32_t U32(const unsigned char* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (std::uint32_t(p[3]) << 24); }
std::uint16_t U16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

} // namespace

int main(int argc, char** argv) {
    if (argc != 2 && argc != 6) {
        std::fprintf(stderr, "usage: song_onsets <file.wav> [minStrength floorRel pastHops deadZone]  (16-bit PCM)\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    // A file that cannot be opened yields an empty vector, which the size check below refuses.
    std::vector<unsigned char> d((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (d.size() < 12 || std::memcmp(d.data(), "RIFF", 4) != 0 || std::memcmp(d.data() + 8, "WAVE", 4) != 0) {
        std::fprintf(stderr, "song_onsets: %s is not a WAV file\n", argv[1]);
        return 1;
    }
    int channels = 0, rate = 0, bits = 0;
    const unsigned char* pcm = nullptr;
    size_t pcmBytes = 0;
    for (size_t pos = 12; pos + 8 <= d.size();) {
        std::uint32_t len = U32(&d[pos + 4]);
        // A length running past the end of the file is cut to the bytes present, which keeps the
        // later sample reads inside the buffer.
        if (len > d.size() - pos - 8) len = static_cast<std::uint32_t>(d.size() - pos - 8);
        if (std::memcmp(&d[pos], "fmt ", 4) == 0 && len >= 16) {
            if (U16(&d[pos + 8]) != 1) break;
            channels = U16(&d[pos + 10]);
            rate = static_cast<int>(U32(&d[pos + 12]));
            bits = U16(&d[pos + 22]);
        } else if (std::memcmp(&d[pos], "data", 4) == 0) {
            pcm = &d[pos + 8];
            pcmBytes = len;
        }
        // Chunks start on even offsets: a 5-byte chunk advances pos by 8 + 5 + 1 = 14.
        pos += 8 + len + (len & 1);
    }
    if (!pcm || bits != 16 || (channels != 1 && channels != 2) || rate <= 0) {
        std::fprintf(stderr, "song_onsets: %s: need 16-bit PCM, mono or stereo\n", argv[1]);
        return 1;
    }
    // A trailing partial frame is dropped: 10 bytes of stereo give 10 / 4 = 2 frames.
    const size_t frames = pcmBytes / (2 * channels);
    std::vector<float> mono(frames);
    for (size_t i = 0; i < frames; ++i) {
        float sum = 0;
        for (int c = 0; c < channels; ++c) sum += static_cast<std::int16_t>(U16(pcm + 2 * (i * channels + c))) / 32768.0f;
        mono[i] = sum / channels;
    }
    songbuilder::OnsetOptions options;
    if (argc == 6) {
        options.minStrength = std::stod(argv[2]);
        options.floorRel = std::stod(argv[3]);
        options.pastHops = std::stoi(argv[4]);
        options.bandDeadZone = std::stod(argv[5]);
    }
    for (double t : songbuilder::DetectOnsets(mono, rate, options)) std::printf("%.6f\n", t);
    return 0;
}
