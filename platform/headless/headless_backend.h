// HeadlessBackend: the deterministic platform for tests and benchmarks. Fixed frame time,
// a virtual audio device whose voices advance by unscaled time x rate, a scripted pointer,
// a renderer that draws nothing and a virtual clock. Owns an Engine wired to all of it.
//   pj::HeadlessBackend hb;                 // 720x1280, 1/60 s frames
//   hb.PressAt(360, 640); hb.Step(); hb.Release(); hb.StepFor(2.0);
// Stub values (device model, country, folders) are fixed on purpose; see headless_backend.cpp.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/platform/audio_device.h"
#include "engine/platform/clock.h"
#include "engine/platform/input.h"
#include "engine/platform/platform_services.h"
#include "engine/platform/renderer.h"

namespace pj {

// Voices hold a position valid at a virtual instant; reading adds (now - instant) x rate while
// playing, where now = Time::unscaledTimeAsDouble, which is the contact instant inside a
// physics split. So a position read in a contact handler is exact.
class HeadlessAudioDevice : public AudioDevice {
public:
    VoiceId Play(std::shared_ptr<const AudioClip> clip, const VoiceParams& params) override;
    void Stop(VoiceId voice) override;
    void Pause(VoiceId voice) override;
    void Resume(VoiceId voice) override;
    void Seek(VoiceId voice, double seconds) override;
    double Position(VoiceId voice) const override;
    void SetRate(VoiceId voice, float rate) override;
    void SetVolume(VoiceId voice, float volume) override;
    void SetLoop(VoiceId voice, bool loop) override;
    bool IsPlaying(VoiceId voice) const override;
    bool Exists(VoiceId voice) const override;

    // Test view of a voice.
    struct Voice {
        std::shared_ptr<const AudioClip> clip;
        double position = 0; // at `mark`
        double mark = 0; // virtual unscaled time the position was valid at
        float rate = 1;
        float volume = 1;
        bool loop = false;
        bool paused = false;
    };
    const Voice* Find(VoiceId voice) const;
    int VoiceCount() const { return static_cast<int>(voices_.size()); }
    int playCalls = 0;

private:
    static double Now();
    void Fold(Voice& v) const; // brings position up to now
    double Current(const Voice& v) const;
    std::map<VoiceId, Voice> voices_;
    VoiceId next_ = 1;
};

class HeadlessInput : public Input {
public:
    PointerSample Poll() override;
    int ScreenWidth() const override { return width; }
    int ScreenHeight() const override { return height; }

    // Scripted pointer, in screen pixels (origin bottom-left). Edges latch until the next frame.
    void PressAt(float x, float y);
    void DragTo(float x, float y);
    void Release();
    // The back key: PressBack is a whole press and release in one frame (a quick tap of the
    // key); HoldBack / ReleaseBack split them over frames. Edges latch like the pointer's.
    void PressBack() {
        HoldBack();
        ReleaseBack();
    }
    void HoldBack() {
        backHeld_ = true;
        backDown_ = true;
    }
    void ReleaseBack() {
        if (!backHeld_) return;
        backHeld_ = false;
        backUp_ = true;
    }
    // The mouse wheel, in pixels (positive moves the content under the pointer up); latches.
    void ScrollWheel(float pixels) { wheel_ += pixels; }
    bool IsHeld() const { return held_; }

    int width = 720; // a 9:16 portrait phone at 720p, the game's reference resolution
    int height = 1280;

private:
    bool held_ = false, down_ = false, up_ = false;
    bool backHeld_ = false, backDown_ = false, backUp_ = false;
    float wheel_ = 0;
    Vector2 pos_;
};

class VirtualClock : public Clock {
public:
    double Now() const override { return now; }
    double now = 0;
};

class HeadlessRenderer : public Renderer {
public:
    void Render(const Engine&) override { ++frames; }
    int frames = 0; // frames "drawn", so tests can see the render step ran
};

class HeadlessServices : public PlatformServices {
public:
    std::string DataPath() const override { return dataPath; }
    std::string PackageAssetsPath() const override { return packagePath; }
    std::string DeviceModel() const override { return deviceModel; }
    std::string Country() const override { return country; }
    std::string DeviceUniqueIdentifier() const override { return deviceId; }
    void OpenURL(std::string_view url) override { openedUrls.emplace_back(url); }

    std::string dataPath; // set by HeadlessBackend to a fresh temp folder unless given
    std::string packagePath; // the repo's assets/package folder
    std::string deviceModel = "Headless Test Device"; // obviously not a real phone in logs
    std::string country = "US"; // the default market, so country-based choices take the common path
    std::string deviceId = "headless-0000";
    std::vector<std::string> openedUrls;
};

struct HeadlessOptions {
    double frameTime = 1.0 / 60.0;
    int screenWidth = 720;
    int screenHeight = 1280;
    std::string dataPath; // "" = a new folder under the system temp dir, removed on exit
    std::string packagePath; // "" = <repo>/assets/package when known at build time
    uint64_t seed = 12345; // Random is seeded with this so runs repeat
};

class HeadlessBackend {
public:
    explicit HeadlessBackend(HeadlessOptions options = {});
    ~HeadlessBackend();

    Engine& engine() { return *engine_; }
    void Step() { Step(options_.frameTime); }
    void Step(double dt);
    void StepFrames(int frames);
    // Steps whole frames until at least `seconds` of unscaled time have passed.
    void StepFor(double seconds);
    // Steps until pred() is true or maxSeconds pass; returns pred().
    template <class F>
    bool StepUntil(F pred, double maxSeconds = 10) {
        double end = clock_.now + maxSeconds;
        while (!pred() && clock_.now < end) Step();
        return pred();
    }

    void PressAt(float x, float y) { input_.PressAt(x, y); }
    void DragTo(float x, float y) { input_.DragTo(x, y); }
    void Release() { input_.Release(); }
    // Press and release at (x, y) over two frames.
    void Tap(float x, float y);
    // The platform back key (Escape on desktop) pressed and released: Input::GetBackDown() and
    // GetBackUp() both show it next frame.
    void PressBack() { input_.PressBack(); }
    // The app going to the background and back (OnApplicationPause(true/false)).
    void SendToBackground() { engine_->SetApplicationPaused(true); }
    void ReturnToForeground() { engine_->SetApplicationPaused(false); }

    HeadlessAudioDevice& audio() { return audio_; }
    HeadlessInput& input() { return input_; }
    HeadlessServices& services() { return services_; }
    HeadlessRenderer& renderer() { return renderer_; }
    double frameTime() const { return options_.frameTime; }

private:
    HeadlessOptions options_;
    HeadlessAudioDevice audio_;
    HeadlessInput input_;
    VirtualClock clock_;
    HeadlessRenderer renderer_;
    HeadlessServices services_;
    std::string ownedTempDir_;
    std::string previousDataPath_;
    std::unique_ptr<Engine> engine_;
};

} // namespace pj
