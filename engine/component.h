// Component: behaviour attached to a GameObject. Override the lifecycle hooks you need.
// Order for one component: Awake, OnEnable, Start (before its first Update), then per frame
// Update and LateUpdate; OnDisable on deactivation; OnDisable + OnDestroy on destruction.
// Components are owned by their object; do not delete them yourself (use pj::Destroy).
#pragma once

#include "engine/game_object.h"
#include "engine/object.h"
#include "engine/routine.h"

namespace pj {

class Collider;
struct Collision;

class Component : public Object {
public:
    Component() = default;
    ~Component() override;

    GameObject* gameObject() const { return owner_; }
    Transform& transform() const { return owner_->transform; }

    // A disabled component gets no Update/LateUpdate/Start; its routines keep running
    // (only deactivating or destroying the object stops them).
    bool IsEnabled() const { return enabled_; }
    void SetEnabled(bool on);
    // Enabled and on an object active in the hierarchy.
    bool IsActiveAndEnabled() const { return enabled_ && owner_ && owner_->IsActiveInHierarchy(); }

    // Starts a routine owned by this component; it runs at once up to its first co_await.
    // Starting on an inactive object logs an error and returns an empty handle.
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(RoutineHandle handle);
    void StopAllRoutines();

    template <class T>
    T* GetComponent() const {
        return owner_->GetComponent<T>();
    }
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        return owner_->GetComponentInChildren<T>(includeInactive);
    }
    bool CompareTag(std::string_view t) const { return owner_->CompareTag(t); }

    // Lifecycle hooks (called by the engine; public so tests and game code may call handlers).
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    // Physics events; `other` is the collider of the other party.
    virtual void OnTriggerEnter(Collider& other) { (void)other; }
    virtual void OnTriggerExit(Collider& other) { (void)other; }
    virtual void OnCollisionEnter(const Collision& collision) { (void)collision; }
    virtual void OnCollisionExit(const Collision& collision) { (void)collision; }
    // The app went to the background (true) or came back (false); see Engine::SetApplicationPaused.
    virtual void OnApplicationPause(bool paused) { (void)paused; }
    // The app is about to end (desktop window closed); not called on a crash.
    virtual void OnApplicationQuit() {}

private:
    friend class GameObject;
    friend class Engine;
    friend struct EngineState;
    GameObject* owner_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enabledCalled_ = false; // OnEnable ran and OnDisable has not yet
    int registryIndex_ = -1;
};

} // namespace pj
