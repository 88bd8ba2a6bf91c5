// EngineState: the engine's internal tables (objects, components by type, routines, tweens,
// scenes, pending changes, contact pairs). Private to engine/ sources; game code must not
// include it. Kept as one plain struct so each subsystem's .cpp can reach what it needs.
#pragma once

#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/animation_curve.h"
#include "engine/object.h"
#include "engine/routine.h"
#include "engine/scene_manager.h"
#include "engine/tween.h"
#include "engine/vector.h"

namespace pj {

class GameObject;
class Component;
class Collider;
class ScrollRect;
class Button;
class Rigidbody;

struct RoutineRecord {
    uint32_t id = 0;
    Component* owner = nullptr;
    std::coroutine_handle<detail::RoutinePromise> handle;
    bool cancelled = false;
    bool finished = false;
    bool running = false;
};

enum class TweenKind : uint8_t { Move, MoveLocal, MoveAnchored, Scale, AlphaGraphic, AlphaGroup, Value, Delay };

struct TweenRecord {
    uint32_t id = 0;
    TweenKind kind = TweenKind::Value;
    Ref<GameObject> owner;
    bool hasOwner = false;
    void* target = nullptr; // RectTransform / Graphic / CanvasGroup, per kind
    Vector3 from, to; // x only for alpha/value
    bool fromCaptured = false;
    float duration = 0;
    float elapsed = 0;
    float delay = 0;
    bool unscaled = false;
    Ease ease = Ease::Linear;
    bool useCurve = false;
    AnimationCurve curve;
    int loops = 1; // remaining cycles; -1 forever
    bool pingPong = false;
    bool reversed = false;
    bool done = false;
    std::function<void()> onComplete;
    std::function<void(float)> onUpdate;
    std::function<void(float)> onValue;
};

struct ContactPair {
    Collider* body = nullptr; // collider of the moving body
    Collider* other = nullptr;
    bool trigger = false;
};

struct PendingBuild {
    std::vector<Component*> awake; // components added inside the build, awaiting Awake
};

struct EngineState {
    uint64_t nextObjectId = 1;

    std::vector<std::unique_ptr<GameObject>> objects; // owning, creation order
    std::vector<GameObject*> objectView; // same order, for Objects()
    std::vector<Component*> components; // creation order (update order)
    std::unordered_map<std::type_index, std::vector<Component*>> byType;
    std::vector<Component*> emptyList;

    // Build scopes (scene builders, prefab factories): Awake waits until the outermost ends.
    int buildDepth = 0;
    std::vector<Component*> pendingAwake;
    std::vector<Scene*> buildTargets; // where parentless objects go while building

    // Scenes.
    std::unique_ptr<Scene> active;
    std::unique_ptr<Scene> persistent; // DontDestroyOnLoad
    std::unique_ptr<Scene> loading; // async-built scene waiting for activation
    std::vector<std::unique_ptr<Scene>> retired; // emptied scenes, freed at the next switch
    std::string pendingLoad; // sync LoadScene requested this frame
    bool hasPendingLoad = false;
    std::shared_ptr<AsyncOperation> asyncOp;
    int asyncStage = 0; // 0 idle, 1 requested, 2 built and waiting

    // Destruction.
    std::vector<GameObject*> destroyQueue;
    std::vector<Component*> componentDestroyQueue;
    struct Delayed {
        double at;
        Ref<GameObject> obj;
    };
    std::vector<Delayed> delayedDestroys;
    bool anyDeleted = false;

    // Routines.
    std::vector<RoutineRecord> routines;
    uint32_t nextRoutineId = 1;
    bool routinesDirty = false;

    // Tweens.
    std::vector<TweenRecord> tweens;
    uint32_t nextTweenId = 1;

    // Frame hooks.
    struct Hook {
        uint32_t id;
        std::function<void()> fn;
    };
    std::vector<Hook> hooks;
    uint32_t nextHookId = 1;

    // Physics.
    std::vector<ContactPair> contacts;
    struct ColliderInfo {
        Collider* collider;
        Rigidbody* body;
        bool sphere;
    };
    std::vector<ColliderInfo> colliderScratch;
    struct ContactEvent {
        Collider* body;
        Collider* other;
        bool enter;
        bool trigger;
    };
    std::vector<ContactEvent> eventScratch;
    struct Crossing {
        double t;
        size_t other; // index into colliderScratch
        bool enter;
    };
    std::vector<Crossing> crossScratch;

    // UI pointer handling.
    Ref<Button> pressedButton;
    Ref<ScrollRect> pressedScroll;
    Vector2 pressPosition;
    Vector2 lastPointer;
    bool dragCancelsClick = false;

    bool quitRequested = false;
    double clockStart = 0;

    // Subsystem steps and helpers (each defined in the subsystem's source).
    void RegisterComponent(Component* c, std::type_index type);
    void BeginBuild(Scene* target);
    void EndBuild();
    void StopRoutinesOf(Component* c);
    RoutineHandle StartRoutine(Component* owner, Routine routine);
    void StopRoutine(RoutineHandle h);
    void RunRoutines();
    void CompactRoutines();
    void DestroyAllRoutines();
    void PhysicsStep(double scaledDt, double unscaledDt);
    // What Time reads at an instant inside the physics step (the frame's end restores it).
    static void SetTimeInstant(double scaled, double unscaled, double subframeOffset);
    void ForgetCollider(Collider* c);
    void TweenStep(float dt, float unscaledDt);
    void UiPointerStep();
    void SceneSwitchStep();
    void AnimateStep(float dt);
    void ProcessDestroys();
    void DestroyNow(GameObject* obj); // OnDisable/OnDestroy, then delete (subtree)
    void DeleteMarked(); // frees objects/components whose hooks already ran
    // Awake + OnEnable as an object becomes active in the hierarchy; OnDisable as it stops.
    void NotifyActivation(GameObject* obj, bool nowActive);
    void MarkDestroying(GameObject* obj);
    void QueueDestroy(Component* c);
    void MoveToPersistent(GameObject* obj);
    static void SetPrefabName(GameObject* obj, std::string name);
    static void MoveRoot(GameObject* root, Scene* to); // moves a root (and subtree) between scenes

    Scene* CreationScene() {
        for (size_t i = buildTargets.size(); i-- > 0;)
            if (buildTargets[i]) return buildTargets[i];
        return active.get();
    }
};

} // namespace pj
