// Engine: owns every object, scene, routine and tween, and steps one frame at a time over the
// platform interfaces it is given (non-owning; they must outlive it). One engine at a time per
// process: Engine::Current() is the live one. Main thread only.
//
// Frame order of Step(dt):
//   1. time     : Time:: values advance (dt clamped to Time::maximumDeltaTime; scaled by timeScale)
//   2. input    : pointer sampled, Input:: view refreshed, UI press/click/drag handled
//   3. audio    : AudioDevice::BeginFrame
//   4. physics  : bodies integrated over the scaled dt, split at contact instants; trigger and
//                 collision events raised at the instant of contact (see physics/physics.h)
//   5. Start    : for components enabled since the last frame, before their first Update
//   6. Update   : every enabled component on an active object, in creation order
//   7. routines : each suspended routine whose wait is over resumes once, in start order
//   8. LateUpdate
//   9. animate  : tweens, then animators, then particle systems (scaled or unscaled time)
//  10. deferred : pending destroys (OnDisable, OnDestroy, delete), then a scene switch
//                 (LoadScene / an activated async load)
//  11. hooks    : frame hooks in the order added (the web pump runs here)
//  12. render   : Renderer::Render
// Objects created during a frame get Start/Update from the next frame on.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <typeindex>
#include <vector>

namespace pj {

class AudioDevice;
class Renderer;
class Input;
class Clock;
class PlatformServices;
class Component;
class GameObject;
struct EngineState;

// Non-owning. Any member may be left null: the engine then uses the do-nothing part of
// engine/platform/null_platform.h (silent audio, no drawing, no pointer, the engine's own
// unscaled time as the clock, empty device strings), so "real audio, no drawing" is
// `Engine engine({.audio = &device});`.
struct EnginePlatform {
    AudioDevice* audio = nullptr;
    Renderer* renderer = nullptr;
    Input* input = nullptr;
    Clock* clock = nullptr;
    PlatformServices* services = nullptr;
};

class Engine {
public:
    explicit Engine(EnginePlatform platform = {});
    ~Engine(); // destroys every object (OnDisable/OnDestroy run), routines first
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The live engine; asserts there is one.
    static Engine& Current();
    static Engine* TryCurrent();

    // Advances one frame of `unscaledDt` real seconds (see the frame order above). While the
    // app is in the background nothing happens (no frame, time stands still), and the first
    // frame after it is at most one target frame long, whatever the platform measured.
    void Step(double unscaledDt);
    // Steps `frames` frames of dt each.
    void Run(int frames, double dt);

    // Called every frame after deferred changes, before rendering. Returns an id for removal.
    uint32_t AddFrameHook(std::function<void()> hook);
    void RemoveFrameHook(uint32_t id);

    // The platform reports going to the background / coming back; every live, enabled
    // component gets OnApplicationPause at once (repeated reports of the same state are dropped).
    // The game is then held as a phone holds it: the audio output is suspended (after the
    // components were told) and resumed (before they are told), and Step does nothing between.
    void SetApplicationPaused(bool paused);
    bool IsApplicationPaused() const { return appPaused_; }
    // Raises OnApplicationQuit on every live, enabled component (once).
    void NotifyApplicationQuit();

    // Every member is set (the do-nothing part where none was given).
    const EnginePlatform& platform() const { return platform_; }
    AudioDevice& audio() const { return *platform_.audio; }
    Input& input() const { return *platform_.input; }

    // Live components of exactly type T (not subclasses), in creation order; includes disabled
    // and inactive ones (check IsActiveAndEnabled). For renderers and tests.
    template <class T>
    const std::vector<Component*>& ComponentsOfType() const {
        return ComponentsOfType(std::type_index(typeid(T)));
    }
    const std::vector<Component*>& ComponentsOfType(std::type_index type) const;
    // Every live object in creation order (includes inactive ones).
    const std::vector<GameObject*>& Objects() const;
    // First live component of type T (or derived) on an active object; slow, for set-up code.
    template <class T>
    static T* FindObjectOfType();

    EngineState& state() { return *state_; }
    const EngineState& state() const { return *state_; }

private:
    EnginePlatform platform_;
    std::unique_ptr<EngineState> state_;
    bool appPaused_ = false;
    bool resumed_ = false; // the next frame is the first after the background
    bool quitNotified_ = false;
};

} // namespace pj

#include "engine/game_object.h"

template <class T>
T* pj::Engine::FindObjectOfType() {
    for (GameObject* obj : Current().Objects()) {
        if (!obj->IsActiveInHierarchy() || obj->IsDestroying()) continue;
        if (T* c = obj->GetComponent<T>()) return c;
    }
    return nullptr;
}
