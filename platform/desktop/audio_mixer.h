// AudioMixer: mixes a fixed set of streaming voices (music, preview) and one-shot effects
// into interleaved float stereo at the device rate. Each voice resamples its stream linearly
// (native rate x playback rate -> device rate) and keeps a MusicClock for the main thread.
// The master bus leaves headroom and ends in a peak limiter, so the mix never clips.
// Deliberately knows nothing of SDL: the device wrapper calls Render from its callback, tests
// call it directly. Render allocates nothing; control calls may (a new stream, a buffer).
#pragma once

#include "platform/desktop/music_clock.h"
#include "platform/desktop/pcm_stream.h"
#include "platform/desktop/peak_limiter.h"

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace pj::desktop {

class AudioMixer {
public:
    static constexpr int kVoices = 32;
    static constexpr int kOneShots = 16;
    // The master bus scales the sum by this before the limiter (-3 dB): our songs peak near
    // -1.5 dBFS, so music alone stays under the limiter's knee and effects on top have room.
    static constexpr float kHeadroom = 0.7079f;
    using TimeSource = std::function<double()>; // monotonic seconds

    AudioMixer(int deviceRate, TimeSource now);

    int DeviceRate() const { return deviceRate_; }
    // Streaming voices. Acquire returns -1 when all are taken.
    int AcquireVoice();
    void ReleaseVoice(int voice);
    // Puts a stream in (nullptr empties the voice); position back to 0, paused.
    void SetStream(int voice, std::unique_ptr<PcmStream> stream);
    void Play(int voice);
    void Pause(int voice);
    void Stop(int voice); // pause and rewind
    void SetLoop(int voice, bool loop);
    void SetVolume(int voice, float volume);
    void SetRate(int voice, double rate); // song seconds per second; > 0
    void SetPosition(int voice, double seconds);
    bool IsPlaying(int voice) const;
    bool HasEnded(int voice) const; // reached the end of a non-looping stream
    double LengthSeconds(int voice) const;
    // The smooth clock for game code (monotonic while playing).
    double Position(int voice);
    // The same at a given instant of the time source (a contact inside the frame).
    double PositionAt(int voice, double now);
    // The exact sample position after the last mixed block, in song seconds.
    double TruePosition(int voice) const;
    double DevicePace(int voice) const;

    // Fire and forget: plays PCM (at its own rate) once. The oldest effect gives way when full.
    void PlayOneShot(std::shared_ptr<const std::vector<float>> samples, int sampleRate, int channels, float volume);

    // Audio thread: fills `frames` stereo frames.
    void Render(float* out, int frames);

    // Test hook, called on the audio thread after each block with the wall time the block was
    // stamped at and the exact position of `voice` at the block's start and end (song seconds).
    using BlockObserver = std::function<void(double now, double startPos, double endPos, bool playing)>;
    void SetBlockObserver(int voice, BlockObserver observer);
    // Device frames mixed so far (inside an observer: before the current block).
    std::int64_t FramesRendered() const { return framesRendered_.load(); }

    // Master volume for everything (0..1).
    void SetMasterVolume(float v);
    // The master bus's limiter (ceiling, knee), for tests and meters.
    const PeakLimiter& Limiter() const { return limiter_; }

private:
    struct Voice {
        bool used = false;
        bool playing = false;
        bool loop = false;
        bool ended = false;
        float volume = 1;
        double rate = 1;
        std::unique_ptr<PcmStream> stream;
        int srcRate = 44100;
        int channels = 2;
        std::int64_t length = 0;
        // Read position: frame index plus fraction, in source frames.
        std::int64_t frame = 0;
        double frac = 0;
        // Decoded frames [bufStart, bufStart + bufFrames) of the stream.
        std::vector<float> buf;
        std::int64_t bufStart = 0;
        std::size_t bufFrames = 0;
        bool sourceDry = false; // the stream has no more frames after the buffer
        MusicClock clock;
    };
    struct OneShot {
        std::shared_ptr<const std::vector<float>> samples;
        int channels = 1;
        double step = 1;
        double pos = 0;
        float volume = 1;
        std::uint64_t serial = 0;
    };

    bool IsValid(int voice) const { return voice >= 0 && voice < kVoices && voices_[voice].used; }
    double PositionOf(const Voice& v) const;
    void SeekVoice(Voice& v, std::int64_t frame);
    bool Fetch(Voice& v, std::int64_t idx); // ensures frames idx, idx+1 are buffered if possible
    void RenderVoice(Voice& v, float* out, int frames, double now);

    int deviceRate_;
    TimeSource now_;
    mutable std::mutex mutex_;
    std::array<Voice, kVoices> voices_;
    std::array<OneShot, kOneShots> oneShots_;
    std::uint64_t serial_ = 0;
    float master_ = 1;
    int observedVoice_ = -1;
    std::atomic<std::int64_t> framesRendered_{0};
    BlockObserver observer_;
    PeakLimiter limiter_;
};

} // namespace pj::desktop
