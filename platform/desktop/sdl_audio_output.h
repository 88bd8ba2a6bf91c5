// SdlAudioOutput: opens the SDL audio device and feeds it from an AudioMixer. When no device
// opens, it falls back to SDL's dummy driver, and when that fails too, to a silent thread that
// pulls the mixer at real-time pace, so the music clock still runs. Each fallback logs a line.
// Deliberately owns no voices or clips: that is the mixer's job.
#pragma once

#include "platform/desktop/audio_mixer.h"

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace pj::desktop {

class SdlAudioOutput {
public:
    enum class Mode { Device, Dummy, Silent };
    struct Options {
        int rate = 48000;
        int blockFrames = 512;
        // Skip the real device and the dummy driver (tests of the last fallback).
        bool forceSilent = false;
    };

    SdlAudioOutput();
    explicit SdlAudioOutput(const Options& options);
    ~SdlAudioOutput();
    SdlAudioOutput(const SdlAudioOutput&) = delete;
    SdlAudioOutput& operator=(const SdlAudioOutput&) = delete;

    AudioMixer& Mixer() { return *mixer_; }
    // The mixer from const code: reading a clock position updates its never-backwards mark.
    AudioMixer& MixerShared() const { return *mixer_; }
    Mode GetMode() const { return mode_; }
    const std::string& DriverName() const { return driver_; }
    int Rate() const { return rate_; }
    int BlockFrames() const { return block_; }

    // Monotonic seconds since an arbitrary start, the clock every voice interpolates with.
    static double Now();

    // Stops pulling the mixer (the app is in the background) and starts again: every voice
    // holds its place meanwhile, because only mixed blocks move a voice's clock.
    void SetPaused(bool paused);
    bool IsPaused() const { return paused_; }

private:
    static void Callback(void* self, unsigned char* stream, int len);
    bool OpenDevice(const Options& options);
    void RunSilent();

    std::unique_ptr<AudioMixer> mixer_;
    Mode mode_ = Mode::Silent;
    std::string driver_;
    unsigned device_ = 0;
    bool audioInited_ = false;
    bool overrodeDriver_ = false;
    int rate_ = 48000;
    int block_ = 512;
    std::atomic<bool> stop_{false};
    std::atomic<bool> paused_{false};
    std::thread silent_;
    std::vector<float> scratch_;
};

} // namespace pj::desktop
