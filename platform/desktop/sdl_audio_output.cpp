// SdlAudioOutput: device, dummy-driver fallback, silent clock-only fallback.
#include "platform/desktop/sdl_audio_output.h"

#include "engine/log.h"

#include <SDL.h>

#include <chrono>
#include <cstring>

namespace pj::desktop {

// Keeps one AudioMixer pulled at playback pace by one of two drivers: SDL's audio thread through
// Callback, or the thread running RunSilent. The constructor tries them in that order, and either
// path ends in Render on the same mixer_. The mixer is built before its puller starts, and the
// destructor stops the puller before the members are destroyed. Now is the time base handed to the
// mixer, so both paths run on the same clock.
double SdlAudioOutput::Now() {
    using namespace std::chrono;
    static const auto start = steady_clock::now();
    return duration<double>(steady_clock::now() - start).count();
}

SdlAudioOutput::SdlAudioOutput() : SdlAudioOutput(Options{}) {}

SdlAudioOutput::SdlAudioOutput(const Options& options) {
    rate_ = options.rate;
    block_ = options.blockFrames;
    if (!options.forceSilent) {
        if (OpenDevice(options)) {
            return;
        }
        const std::string first = SDL_GetError();
        const char* asked = SDL_GetHint(SDL_HINT_AUDIODRIVER);
        if (asked == nullptr || std::strcmp(asked, "dummy") != 0) {
            Log::Warn("Audio: no sound device (" + first + "); falling back to the dummy driver");
            // Override priority wins even over an SDL_AUDIODRIVER environment variable, which a
            // plain hint would lose to.
            SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
            overrodeDriver_ = true;
            if (OpenDevice(options)) {
                mode_ = Mode::Dummy;
                return;
            }
        }
    }
    const std::string why = options.forceSilent ? std::string("silent mode asked for") : SDL_GetError();
    Log::Warn("Audio: no audio output (" + why + "); the music clock runs silent");
    rate_ = options.rate;
    block_ = options.blockFrames;
    mixer_ = std::make_unique<AudioMixer>(rate_, &SdlAudioOutput::Now);
    mode_ = Mode::Silent;
    driver_ = "silent";
    scratch_.resize(static_cast<std::size_t>(block_) * 2);
    // Started last, because the thread reads mixer_, scratch_, block_ and rate_ from its first
    // pass.
    silent_ = std::thread([this] { RunSilent(); });
}

bool SdlAudioOutput::OpenDevice(const Options& options) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        return false;
    }
    SDL_AudioSpec want{};
    want.freq = options.rate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = static_cast<Uint16>(options.blockFrames);
    want.callback = &SdlAudioOutput::Callback;
    want.userdata = this;
    SDL_AudioSpec have{};
    // The mixer resamples to whatever rate the device runs at; it needs float stereo.
    const SDL_AudioDeviceID dev =
        SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_SAMPLES_CHANGE);
    if (dev == 0) {
        // Undoes the init above, so a failed attempt leaves nothing for the destructor and the
        // next attempt starts fresh.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    // What the device granted, not what was asked: if it runs at 44100 Hz, the mixer renders at
    // 44100.
    rate_ = have.freq;
    block_ = have.samples;
    mixer_ = std::make_unique<AudioMixer>(rate_, &SdlAudioOutput::Now);
    device_ = dev;
    audioInited_ = true;
    const char* name = SDL_GetCurrentAudioDriver();
    driver_ = name ? name : "?";
    mode_ = driver_ == "dummy" ? Mode::Dummy : Mode::Device;
    Log::Info("Audio: " + driver_ + " driver, " + std::to_string(rate_) + " Hz, " + std::to_string(block_) + "-frame blocks");
    // SDL opens devices paused; starting only now means Callback finds mixer_ already set.
    SDL_PauseAudioDevice(dev, 0);
    return true;
}

SdlAudioOutput::~SdlAudioOutput() {
    // Closing waits for a running callback, so mixer_ is no longer in use when it is destroyed.
    if (device_ != 0) {
        SDL_CloseAudioDevice(device_);
    }
    if (audioInited_) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    stop_ = true;
    if (silent_.joinable()) {
        silent_.join();
    }
    if (overrodeDriver_) {
        SDL_ResetHint(SDL_HINT_AUDIODRIVER);
    }
}

void SdlAudioOutput::SetPaused(bool paused) {
    if (paused == paused_) return;
    paused_ = paused;
    if (device_ != 0) SDL_PauseAudioDevice(device_, paused ? 1 : 0);
}

void SdlAudioOutput::Callback(void* self, unsigned char* stream, int len) {
    auto* out = static_cast<SdlAudioOutput*>(self);
    // len is in bytes, 8 per stereo float frame: 4096 bytes are 512 frames.
    const int frames = len / static_cast<int>(2 * sizeof(float));
    out->mixer_->Render(reinterpret_cast<float*>(stream), frames);
}

void SdlAudioOutput::RunSilent() {
    // Paced by absolute deadlines so the silent clock does not drift from the wall clock.
    const double period = static_cast<double>(block_) / rate_;
    double next = Now();
    while (!stop_) {
        // The deadlines keep advancing while paused, so resuming does not replay the missed blocks
        // in a burst.
        if (!paused_) mixer_->Render(scratch_.data(), block_);
        next += period;
        // With 512 frames at 48000 Hz the period is about 10.7 ms. A lag of up to 0.25 s, some 23
        // blocks, is caught up by rendering without sleeping.
        const double wait = next - Now();
        if (wait > 0) {
            std::this_thread::sleep_for(std::chrono::duration<double>(wait));
        } else if (wait < -0.25) {
            next = Now(); // starved for long: start over rather than burst
        }
    }
}

} // namespace pj::desktop
