// Engine: the frame loop (order documented in engine.h), component registries, build scopes,
// activation callbacks and deferred destruction. Hooks that game code overrides are called
// through SafeCall so one throwing component logs and the frame goes on.
#include "engine/engine.h"

#include <algorithm>
#include <cassert>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/component.h"
#include "engine/engine_state.h"
#include "engine/file_drop.h"
#include "engine/log.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/platform/audio_device.h"
#include "engine/platform/clock.h"
#include "engine/platform/input.h"
#include "engine/platform/null_platform.h"
#include "engine/platform/renderer.h"
#include "engine/random.h"
#include "engine/time.h"

namespace pj {

namespace {
// Set by the constructor and cleared as the destructor's last step, so OnDisable and OnDestroy
// hooks run during teardown can still reach the engine through Current().
Engine* g_current = nullptr;

// Returns normally whether or not f threw. Callers set flags such as awoken_ or started_ before
// the call, so a hook that throws counts as run and is not retried every frame.
template <class F>
void SafeCall(Component* c, const char* what, F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        Log::Error(std::string("Unhandled exception in ") + what + " of '" + (c->gameObject() ? c->gameObject()->name : "?") +
                   "': " + e.what());
    } catch (...) {
        Log::Error(std::string("Unhandled exception in ") + what + " of '" + (c->gameObject() ? c->gameObject()->name : "?") +
                   "'");
    }
}

// Expects a component that has an owner. It does not look at awoken_ or started_, so callers add
// the check their hook needs.
bool Updatable(const Component* c) { return c && !c->IsDestroying() && c->IsEnabled() && c->gameObject()->IsActiveInHierarchy(); }

// The platform with a do-nothing part in every slot left empty.
EnginePlatform Completed(EnginePlatform p) {
    static NullAudioDevice audio;
    static NullRenderer renderer;
    static NullInput input;
    static EngineTimeClock clock;
    static NullPlatformServices services;
    if (!p.audio) p.audio = &audio;
    if (!p.renderer) p.renderer = &renderer;
    if (!p.input) p.input = &input;
    if (!p.clock) p.clock = &clock;
    if (!p.services) p.services = &services;
    return p;
}
} // namespace

Engine::Engine(EnginePlatform platform) : platform_(Completed(platform)), state_(std::make_unique<EngineState>()) {
    if (g_current) {
        std::fprintf(stderr, "pj::Engine: only one engine may exist at a time; destroy the first before making another\n");
        std::abort();
    }
    g_current = this;
    EngineState& s = *state_;
    s.active = std::make_unique<Scene>();
    s.active->name_ = "";
    s.active->loaded_ = true;
    s.persistent = std::make_unique<Scene>();
    s.persistent->name_ = "DontDestroyOnLoad";
    s.persistent->loaded_ = true;
    s.components.reserve(4096);
    s.routines.reserve(1024);
    s.tweens.reserve(256);
    s.contacts.reserve(64);

    // Time, Physics, Input and Screen hold their values in statics, outside the engine object.
    // Resetting them here keeps a second engine in the same process from inheriting the clock,
    // time scale or gravity of the first.
    Time::deltaTime = 0;
    Time::unscaledDeltaTime = 0;
    Time::timeScale = 1;
    Time::time = 0;
    Time::unscaledTime = 0;
    Time::timeAsDouble = 0;
    Time::unscaledTimeAsDouble = 0;
    Time::realtimeSinceStartup = 0;
    Time::frameCount = 0;
    Time::subframeOffset_ = 0;
    Physics::gravity = {0, -9.81f, 0};
    Input::frame_ = {};
    Random::SeedFromOs();
    Screen::width = platform_.input->ScreenWidth();
    Screen::height = platform_.input->ScreenHeight();
    s.clockStart = platform_.clock->Now();
}

Engine::~Engine() {
    EngineState& s = *state_;
    s.DestroyAllRoutines();
    s.tweens.clear();
    // Destroy roots so OnDisable/OnDestroy run; the loop tolerates objects made by OnDestroy.
    for (int pass = 0; pass < 4 && !s.objects.empty(); ++pass) {
        std::vector<GameObject*> roots;
        for (auto& o : s.objects)
            if (!o->transform.Parent()) roots.push_back(o.get());
        // Every root is marked before any hook runs, so a hook that looks at another object
        // already sees it as being destroyed. The pointers in roots stay valid through both loops
        // because memory is freed only in DeleteMarked.
        for (GameObject* r : roots)
            if (!r->IsDestroying()) s.MarkDestroying(r);
        for (GameObject* r : roots) s.DestroyNow(r);
        s.DestroyAllRoutines();
        s.DeleteMarked();
    }
    s.contacts.clear();
    g_current = nullptr;
}

Engine& Engine::Current() {
    assert(g_current && "No pj::Engine exists: create an Engine (or a HeadlessBackend) first");
    return *g_current;
}

Engine* Engine::TryCurrent() { return g_current; }

uint32_t Engine::AddFrameHook(std::function<void()> hook) {
    uint32_t id = state_->nextHookId++;
    state_->hooks.push_back({id, std::move(hook)});
    return id;
}

void Engine::RemoveFrameHook(uint32_t id) {
    // The entry keeps its place with an empty function, so removing a hook from inside another one
    // does not shift the indexes of the loop in Step. Step erases empty entries after that loop.
    for (auto& h : state_->hooks)
        if (h.id == id) h.fn = nullptr;
}

const std::vector<Component*>& Engine::ComponentsOfType(std::type_index type) const {
    // The key is the exact type given to RegisterComponent. The result is a reference to the live
    // list, which changes as components are registered or freed, so copy it before doing either
    // while iterating.
    auto it = state_->byType.find(type);
    return it == state_->byType.end() ? state_->emptyList : it->second;
}

const std::vector<GameObject*>& Engine::Objects() const { return state_->objectView; }

void Engine::SetApplicationPaused(bool paused) {
    if (paused == appPaused_) return;
    appPaused_ = paused;
    if (!paused) {
        resumed_ = true;
        // Audio is resumed before the handlers run and, on the way out, suspended after them, so
        // in both directions OnApplicationPause runs with the device active.
        platform_.audio->SetSuspended(false);
    }
    auto& comps = state_->components;
    size_t n = comps.size();
    // The count is taken once, so components added by a handler are not notified in this round.
    // The second test guards against the list getting shorter meanwhile.
    for (size_t i = 0; i < n && i < comps.size(); ++i) {
        Component* c = comps[i];
        if (!Updatable(c) || !c->awoken_) continue;
        SafeCall(c, "OnApplicationPause", [c, paused] { c->OnApplicationPause(paused); });
    }
    if (paused) platform_.audio->SetSuspended(true);
}

void Engine::NotifyApplicationQuit() {
    if (quitNotified_) return;
    quitNotified_ = true;
    auto& comps = state_->components;
    size_t n = comps.size();
    for (size_t i = 0; i < n && i < comps.size(); ++i) {
        Component* c = comps[i];
        if (!Updatable(c) || !c->awoken_) continue;
        SafeCall(c, "OnApplicationQuit", [c] { c->OnApplicationQuit(); });
    }
}

void Engine::Run(int frames, double dt) {
    for (int i = 0; i < frames; ++i) Step(dt);
}

void Engine::Step(double unscaledDt) {
    EngineState& s = *state_;
    if (appPaused_) return; // in the background: no frames, and time does not move
    if (!(unscaledDt >= 0)) unscaledDt = 0; // also catches NaN
    if (unscaledDt > Time::maximumDeltaTime) unscaledDt = Time::maximumDeltaTime;
    if (resumed_) {
        // The platform's measure of this frame spans the time away; the game resumes where it was.
        resumed_ = false;
        // Applies to the first step after a resume only. With a target of 60 the frame counts for
        // at most 1/60 s, about 0.0167, however long the app was away. The inner max keeps a zero
        // or negative target from dividing by zero or giving a negative step; the limit is then
        // one second.
        unscaledDt = std::min(unscaledDt, 1.0 / std::max(1, Time::targetFrameRate));
    }
    // A negative or NaN timeScale counts as 0. With a step of 0.02 and a scale of 0.5, scaled time
    // moves 0.01 and unscaled time 0.02. At scale 0 physics is skipped, while Update, routines and
    // unscaled time go on.
    double scale = Time::timeScale > 0 ? Time::timeScale : 0;
    double scaledDt = unscaledDt * scale;

    // 1. time
    ++Time::frameCount;
    Time::unscaledDeltaTime = static_cast<float>(unscaledDt);
    Time::deltaTime = static_cast<float>(scaledDt);
    // Time is summed in double and the float fields are derived from the sums. Adding small steps
    // to a float would lose more precision the longer the game runs.
    double startScaled = Time::timeAsDouble, startUnscaled = Time::unscaledTimeAsDouble;
    Time::timeAsDouble = startScaled + scaledDt;
    Time::unscaledTimeAsDouble = startUnscaled + unscaledDt;
    Time::time = static_cast<float>(Time::timeAsDouble);
    Time::unscaledTime = static_cast<float>(Time::unscaledTimeAsDouble);
    Time::subframeOffset_ = unscaledDt;
    Time::realtimeSinceStartup = static_cast<float>(platform_.clock->Now() - s.clockStart);

    // 2. input
    Input::frame_ = platform_.input->Poll();
    Screen::width = platform_.input->ScreenWidth();
    Screen::height = platform_.input->ScreenHeight();
    s.UiPointerStep();
    FileDrop::Deliver();

    // 3. audio
    platform_.audio->BeginFrame();

    // 4. physics (restores the frame-end time values when it returns)
    if (scaledDt > 0) s.PhysicsStep(scaledDt, unscaledDt);

    // 5-6. Start, Update
    size_t n = s.components.size();
    // n is fixed before the first Start and used by all three loops, so a component created by a
    // Start, an Update or a routine waits until the next frame. All Starts finish before the first
    // Update. A component disabled now keeps started_ false and gets its Start in a later frame.
    for (size_t i = 0; i < n; ++i) {
        Component* c = s.components[i];
        if (!Updatable(c) || !c->awoken_ || c->started_) continue;
        c->started_ = true;
        SafeCall(c, "Start", [c] { c->Start(); });
    }
    for (size_t i = 0; i < n; ++i) {
        Component* c = s.components[i];
        if (!Updatable(c) || !c->started_) continue;
        SafeCall(c, "Update", [c] { c->Update(); });
    }
    // 7. routines
    s.RunRoutines();
    // 8. LateUpdate
    for (size_t i = 0; i < n && i < s.components.size(); ++i) {
        Component* c = s.components[i];
        if (!Updatable(c) || !c->started_) continue;
        SafeCall(c, "LateUpdate", [c] { c->LateUpdate(); });
    }
    // 9. tweens, animators, particles
    s.TweenStep(Time::deltaTime, Time::unscaledDeltaTime);
    s.AnimateStep(Time::deltaTime);

    // 10. deferred structural changes
    if (!s.delayedDestroys.empty()) {
        // Delays run on scaled time, so they stand still while timeScale is 0. The small tolerance
        // absorbs rounding in the summed time: ten steps of 0.1 give 0.9999999999999999, which
        // still reaches a deadline of 1.0. Reset marks the entry as used for the erase below.
        for (auto& d : s.delayedDestroys)
            if (Time::timeAsDouble + 1e-9 >= d.at) {
                if (GameObject* o = d.obj.Get()) Destroy(o);
                d.obj.Reset();
            }
        std::erase_if(s.delayedDestroys, [](const EngineState::Delayed& d) { return !d.obj; });
    }
    // The first call tears down what this frame's code destroyed before a scene switch can start.
    // The second handles whatever the switch itself queued, so those objects are gone before the
    // frame hooks and the renderer run.
    s.ProcessDestroys();
    s.SceneSwitchStep();
    s.ProcessDestroys();

    // 11. frame hooks
    for (size_t i = 0; i < s.hooks.size(); ++i)
        if (s.hooks[i].fn) {
            try {
                s.hooks[i].fn();
            } catch (const std::exception& e) {
                Log::Error(std::string("Unhandled exception in a frame hook: ") + e.what());
            }
        }
    std::erase_if(s.hooks, [](const EngineState::Hook& h) { return !h.fn; });

    // 12. render
    platform_.renderer->Render(*this);
}

// ---- registries and build scopes -------------------------------------------------------

void EngineState::RegisterComponent(Component* c, std::type_index type) {
    // Step walks this list in order, so the order of registration is also the order of Start,
    // Update and LateUpdate across all objects.
    components.push_back(c);
    byType[type].push_back(c);
    c->registryIndex_ = static_cast<int>(components.size()) - 1;
}

void EngineState::BeginBuild(Scene* target) {
    ++buildDepth;
    buildTargets.push_back(target);
}

void EngineState::EndBuild() {
    buildTargets.pop_back();
    // Nested builds only unwind the depth; the outermost one wakes everything. Depth is already 0
    // while hooks run, so a build opened and closed by an Awake enters this loop again, wakes the
    // rest of the shared list and clears it. The outer loop then finds the list empty and stops.
    // The awoken_ check keeps the components it already woke from waking twice.
    if (--buildDepth > 0) return;
    // Awake/OnEnable for everything made inside the build, in the order added. Components on
    // objects still inactive (or in a held-back scene) wake when first activated.
    for (size_t i = 0; i < pendingAwake.size(); ++i) {
        Component* c = pendingAwake[i];
        if (c->IsDestroying() || c->awoken_ || !c->owner_->IsActiveInHierarchy()) continue;
        c->awoken_ = true;
        SafeCall(c, "Awake", [c] { c->Awake(); });
        // All conditions are read again because Awake may have disabled, deactivated or destroyed
        // the component. It may also have switched it off and on, in which case SetEnabled already
        // called OnEnable and enabledCalled_ is true.
        if (c->enabled_ && !c->enabledCalled_ && c->owner_->IsActiveInHierarchy() && !c->IsDestroying()) {
            c->enabledCalled_ = true;
            SafeCall(c, "OnEnable", [c] { c->OnEnable(); });
        }
    }
    pendingAwake.clear();
}

void EngineState::NotifyActivation(GameObject* obj, bool nowActive) {
    auto& comps = obj->components_;
    // Handles this object's own components, not its children. It loops by index because a hook may
    // add components to the same object and grow the list.
    for (size_t i = 0; i < comps.size(); ++i) {
        Component* c = comps[i].get();
        if (c->IsDestroying()) continue;
        if (nowActive) {
            if (!c->awoken_) {
                if (buildDepth > 0) continue; // EndBuild wakes it
                c->awoken_ = true;
                SafeCall(c, "Awake", [c] { c->Awake(); });
            }
            // Awake may have deactivated the object again, so its state is asked afresh instead of
            // relying on nowActive.
            if (c->enabled_ && !c->enabledCalled_ && obj->IsActiveInHierarchy()) {
                c->enabledCalled_ = true;
                SafeCall(c, "OnEnable", [c] { c->OnEnable(); });
            }
        } else {
            if (c->enabledCalled_) {
                c->enabledCalled_ = false;
                SafeCall(c, "OnDisable", [c] { c->OnDisable(); });
            }
            // Runs for disabled components too: SetEnabled(false) leaves their routines going, so
            // deactivation has to stop them here even when no OnDisable is due.
            StopRoutinesOf(c);
        }
    }
}

void EngineState::MoveToPersistent(GameObject* obj) {
    if (obj->transform.Parent()) {
        Log::Warn("DontDestroyOnLoad works on root objects; moving '" + obj->name + "' to the root");
        obj->transform.SetParent(nullptr, true);
    }
    if (obj->scene_ == persistent.get()) return;
    if (obj->scene_) obj->scene_->RemoveRoot(obj);
    persistent->AddRoot(obj);
    // A lambda cannot call itself by name, so it receives itself as the first argument. The walk
    // gives the root and all its descendants the new scene.
    auto setScene = [this](auto&& self, GameObject* o) -> void {
        o->scene_ = persistent.get();
        for (Transform* c : o->transform.children_) self(self, c->owner_);
    };
    setScene(setScene, obj);
    obj->RefreshActiveInHierarchy(obj->ParentActive());
}

void EngineState::SetPrefabName(GameObject* obj, std::string name) { obj->prefabName_ = std::move(name); }

// ---- destruction -------------------------------------------------------------------------

void EngineState::MarkDestroying(GameObject* obj) {
    // Only sets flags on the whole subtree; no hook runs. From here on Updatable rejects these
    // components, while the objects stay in memory until DestroyNow and DeleteMarked have handled
    // them.
    obj->destroying_ = true;
    for (auto& c : obj->components_) c->destroying_ = true;
    for (Transform* t : obj->transform.children_) MarkDestroying(t->owner_);
}

// For a component removed from an object that lives on. Queue it once only, since ProcessDestroys
// frees the component behind each entry.
void EngineState::QueueDestroy(Component* c) {
    c->destroying_ = true;
    componentDestroyQueue.push_back(c);
}

void EngineState::DestroyNow(GameObject* obj) {
    // The parent's hooks run before its children's, as the parent "owns" the teardown.
    if (obj->torn_) return;
    // destroying_ means marked, torn_ means the hooks have been started and DeleteMarked may free
    // the object. It is set before the hooks so that a nested call for the same object returns at
    // once.
    obj->torn_ = true;
    for (auto& cp : obj->components_) {
        Component* c = cp.get();
        if (c->enabledCalled_) {
            c->enabledCalled_ = false;
            SafeCall(c, "OnDisable", [c] { c->OnDisable(); });
        }
        // A component that never woke, for instance on an object that was never active, gets no
        // OnDestroy. Clearing awoken_ afterwards stops a second teardown from repeating the hook.
        if (c->awoken_) SafeCall(c, "OnDestroy", [c] { c->OnDestroy(); });
        c->awoken_ = false;
        StopRoutinesOf(c);
    }
    for (size_t i = 0; i < obj->transform.children_.size(); ++i) DestroyNow(obj->transform.children_[i]->owner_);
}

void EngineState::ProcessDestroys() {
    // Hooks may destroy more things, which the next pass picks up. After eight passes the
    // remainder stays queued for the next call, so hooks that keep destroying new objects cannot
    // hang the frame.
    for (int pass = 0; pass < 8 && (!destroyQueue.empty() || !componentDestroyQueue.empty()); ++pass) {
        std::vector<Component*> comps;
        // Swapping empties the queue before any hook runs, so requests made by hooks land in the
        // next pass and do not disturb this loop.
        comps.swap(componentDestroyQueue);
        for (Component* c : comps) {
            if (!c->owner_ || c->owner_->IsDestroying()) continue; // goes with its object
            if (c->enabledCalled_) {
                c->enabledCalled_ = false;
                SafeCall(c, "OnDisable", [c] { c->OnDisable(); });
            }
            if (c->awoken_) SafeCall(c, "OnDestroy", [c] { c->OnDestroy(); });
            c->awoken_ = false;
            StopRoutinesOf(c);
            // DeleteMarked drops contact pairs by looking for dying owners, which would miss a
            // collider taken off a living object.
            if (auto* col = dynamic_cast<Collider*>(c)) ForgetCollider(col); // rare: a lone component
        }
        std::vector<GameObject*> objs;
        objs.swap(destroyQueue);
        for (GameObject* o : objs) DestroyNow(o);
        CompactRoutines();
        // Free the components queued on their own.
        for (Component* c : comps) {
            // A hook may have marked the owner since the first loop. The component is then freed
            // along with its object, and its cleared flags keep the hooks from running again.
            if (!c->owner_ || c->owner_->IsDestroying()) continue;
            GameObject* o = c->owner_;
            for (auto& [type, list] : byType) std::erase(list, c);
            std::erase(components, c);
            std::erase_if(o->components_, [c](const std::unique_ptr<Component>& p) { return p.get() == c; });
        }
        DeleteMarked();
    }
}

void EngineState::DeleteMarked() {
    // Only objects whose hooks have run go; ones marked by those hooks wait for their turn.
    bool any = false;
    for (auto& o : objects)
        if (o->torn_) {
            any = true;
            break;
        }
    if (!any) return;
    auto dying = [](const GameObject* o) { return o->torn_; };
    // A child attached to a dying parent by a teardown hook goes with it.
    for (size_t i = 0; i < objects.size(); ++i) {
        GameObject* o = objects[i].get();
        if (!o->torn_ && o->transform.parent_ && o->transform.parent_->owner_->torn_) {
            MarkDestroying(o);
            DestroyNow(o);
        }
    }
    // Pairs are tested through their colliders' owners, so they must go while those objects still
    // exist.
    std::erase_if(contacts, [&](const ContactPair& p) { return dying(p.body->owner_) || dying(p.other->owner_); });
    // Detach dying objects from live parents and remove dying roots from their scenes.
    for (auto& o : objects) {
        if (!dying(o.get())) continue;
        // Take a live A with a dying child B that has a dying child C. B is removed from A's list,
        // while C is left alone because its parent goes too; B's own list is cleared further down.
        Transform* p = o->transform.parent_;
        if (p && !dying(p->owner_)) {
            auto& l = p->children_;
            l.erase(std::remove(l.begin(), l.end(), &o->transform), l.end());
        } else if (!p && o->scene_) {
            o->scene_->RemoveRoot(o.get());
        }
    }
    // The registries hold plain pointers and the test reads owner_, so they are cleaned before the
    // final erase frees the objects and their components.
    std::erase_if(components, [&](Component* c) { return dying(c->owner_); });
    for (auto& [type, list] : byType) std::erase_if(list, [&](Component* c) { return dying(c->owner_); });
    std::erase_if(objectView, dying);
    // Deleting an object must not touch its (also dying) children: clear links first.
    for (auto& o : objects)
        if (dying(o.get())) o->transform.children_.clear();
    std::erase_if(objects, [&](const std::unique_ptr<GameObject>& o) { return dying(o.get()); });
}

} // namespace pj
