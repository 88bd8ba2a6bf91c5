// Test audio: click tracks written as WAV and encoded to MP3 with the lame command (the test
// set-up's own material), plus onset finding in float PCM.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pj::desktop::testing {

// Interleaved stereo float PCM: silence with a short full-scale-ish click at each time.
std::vector<float> ClickTrack(double seconds, int rate, const std::vector<double>& clickTimes);
bool WriteWav16(const std::string& path, const std::vector<float>& stereo, int rate);
// Encodes with lame (CBR 192k, Info tag kept). False when lame is missing or fails.
bool EncodeMp3(const std::string& wav, const std::string& mp3);
std::vector<std::uint8_t> ReadFile(const std::string& path);
// Indices (in frames) where the left channel first rises above `threshold` after at least
// `quiet` frames below it.
std::vector<std::int64_t> FindOnsets(const float* stereo, std::size_t frames, float threshold, std::size_t quiet);
// A fresh temporary folder for one test.
std::string TempDir(const std::string& tag);

} // namespace pj::desktop::testing
