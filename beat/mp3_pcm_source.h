// Mp3PcmSource: streams an MP3 file from disk as mono float PCM through libmpg123, optionally
// at a 2:1 or 4:1 reduced rate, gapless (the encoder delay of an Info tag is honoured, so time
// 0 is the first sample the game plays). Holds one decode buffer, never the file or the song.
// Checks the magic first, because mpg123 decodes any bytes (a renamed WAV) as noise. A change
// of sample rate or channel count ends the stream there, as the game's player does.
#pragma once

#include "beat/pcm_source.h"

#include <memory>
#include <string>

namespace pj::beat {

class Mp3PcmSource final : public PcmSource {
public:
    Mp3PcmSource();
    ~Mp3PcmSource() override;
    Mp3PcmSource(const Mp3PcmSource&) = delete;
    Mp3PcmSource& operator=(const Mp3PcmSource&) = delete;

    // True when the file's first bytes (after any ID3v2 tag) are two MPEG audio frame headers.
    static bool LooksLikeMp3(const std::string& path, std::string* why = nullptr);

    // reduction: 0 native rate, 1 half, 2 quarter; -1 picks the largest that keeps at least
    // 11025 Hz. False with a short reason in Error() when the file cannot be decoded at all.
    bool Open(const std::string& path, int reduction = -1);

    int SampleRate() const override { return rate_; }
    size_t Read(float* out, size_t frames) override;
    int64_t ExpectedFrames() const override { return expected_; }
    const std::string& Error() const override { return error_; }
    // The rate of the file itself, before any reduction.
    int FileSampleRate() const { return fileRate_; }
    // Set when the stream ended at a change of format (rate or channels) rather than its end.
    bool EndedAtFormatChange() const { return formatChanged_; }

private:
    struct Handle;
    std::unique_ptr<Handle> h_;
    int rate_ = 0;
    int fileRate_ = 0;
    int64_t expected_ = -1;
    bool ended_ = false;
    bool formatChanged_ = false;
    std::string error_;
};

} // namespace pj::beat
