// The do-nothing platform parts the engine puts in place of any EnginePlatform member not
// given: silent audio (no voice is ever made), no drawing, no pointer (the screen keeps its
// size), a clock that reads the engine's own unscaled time, and empty device strings. Each is
// stateless; one instance of each serves every engine. Not meant to be used by game code.
#pragma once

#include "engine/platform/audio_device.h"
#include "engine/platform/clock.h"
#include "engine/platform/input.h"
#include "engine/platform/platform_services.h"
#include "engine/platform/renderer.h"

namespace pj {

// No output: Play makes no voice (returns 0), so every source stays silent and stopped.
class NullAudioDevice final : public AudioDevice {
public:
    VoiceId Play(std::shared_ptr<const AudioClip>, const VoiceParams&) override { return 0; }
    void Stop(VoiceId) override {}
    void Pause(VoiceId) override {}
    void Resume(VoiceId) override {}
    void Seek(VoiceId, double) override {}
    double Position(VoiceId) const override { return 0; }
    void SetRate(VoiceId, float) override {}
    void SetVolume(VoiceId, float) override {}
    void SetLoop(VoiceId, bool) override {}
    bool IsPlaying(VoiceId) const override { return false; }
    bool Exists(VoiceId) const override { return false; }
};

class NullRenderer final : public Renderer {
public:
    void Render(const Engine&) override {}
};

// No pointer and no back key; the screen size stays whatever it is.
class NullInput final : public Input {
public:
    PointerSample Poll() override { return {}; }
    int ScreenWidth() const override { return Screen::width; }
    int ScreenHeight() const override { return Screen::height; }
};

// Without a platform clock, realtimeSinceStartup is the engine's unscaled time.
class EngineTimeClock final : public Clock {
public:
    double Now() const override;
};

// Empty folders and device strings; opening an address only logs.
class NullPlatformServices final : public PlatformServices {
public:
    std::string DataPath() const override { return {}; }
    std::string PackageAssetsPath() const override { return {}; }
    std::string DeviceModel() const override { return {}; }
    std::string Country() const override { return {}; }
    std::string DeviceUniqueIdentifier() const override { return {}; }
    void OpenURL(std::string_view url) override;
};

} // namespace pj
