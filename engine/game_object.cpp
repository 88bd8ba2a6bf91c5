// GameObject: creation into the right scene, activation with its callbacks, component
// attachment (Awake at once or at the end of a build), and the Destroy entry points.
#include "engine/game_object.h"

#include <cassert>

#include "engine/component.h"
#include "engine/engine.h"
#include "engine/engine_state.h"
#include "engine/log.h"
#include "engine/scene_manager.h"
#include "engine/time.h"

namespace pj {

// Registers new objects with the engine state, which owns them, and keeps each object's cached
// activeInHierarchy_ in step with its own flag, its parents and its scene. That cache decides
// whether searches see an object and whether an attached component wakes at once. Creation links
// an object to its parent or scene before computing the cache; later changes flow from SetActive
// down the tree. Destroy only marks or queues here, so pointers stay valid until the engine
// deletes the object.
GameObject::GameObject(std::string n) : name(std::move(n)) { transform.owner_ = this; }

GameObject::~GameObject() = default;

GameObject* GameObject::Create(std::string name, Transform* parent) {
    EngineState& s = Engine::Current().state();
    std::unique_ptr<GameObject> obj(new GameObject(std::move(name)));
    GameObject* raw = obj.get();
    s.objects.push_back(std::move(obj));
    s.objectView.push_back(raw);
    if (parent) {
        raw->scene_ = parent->gameObject()->scene_;
        raw->transform.parent_ = parent;
        parent->children_.push_back(&raw->transform);
    } else {
        raw->scene_ = s.CreationScene();
        if (raw->scene_) raw->scene_->AddRoot(raw);
    }
    // The field starts as true, so it is corrected here once the links exist: an object made under
    // an inactive parent, or in a scene not yet loaded, starts inactive. It has no components yet,
    // so there is nobody to notify.
    raw->activeInHierarchy_ = raw->ParentActive();
    return raw;
}

// Reads the parent's cached flag instead of climbing to the root, so a parent must be refreshed
// before its children.
bool GameObject::ParentActive() const {
    if (transform.parent_) return transform.parent_->owner_->activeInHierarchy_;
    return scene_ ? scene_->loaded_ : true;
}

GameObject* GameObject::FindInScene(std::string_view n) {
    for (GameObject* obj : Engine::Current().Objects())
        if (obj->name == n && obj->activeInHierarchy_ && !obj->IsDestroying()) return obj;
    return nullptr;
}

std::vector<GameObject*> GameObject::FindGameObjectsWithTag(std::string_view t) {
    std::vector<GameObject*> out;
    for (GameObject* obj : Engine::Current().Objects())
        if (obj->tag == t && obj->activeInHierarchy_ && !obj->IsDestroying()) out.push_back(obj);
    return out;
}

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    RefreshActiveInHierarchy(ParentActive());
}

void GameObject::RefreshActiveInHierarchy(bool parentActive) {
    bool now = activeSelf_ && parentActive && !IsDestroying();
    // An unchanged result ends the walk for this whole branch. A child with activeSelf_ false
    // therefore stays off, without callbacks, when its parent turns on.
    if (now == activeInHierarchy_) return;
    // Stored before the notification so that callbacks already see the new state.
    activeInHierarchy_ = now;
    if (Engine* e = Engine::TryCurrent()) e->state().NotifyActivation(this, now);
    // Children may be re-parented by a callback; walk a stable copy-free index loop.
    for (size_t i = 0; i < transform.children_.size(); ++i) transform.children_[i]->owner_->RefreshActiveInHierarchy(now);
}

GameObject* GameObject::Find(std::string_view path) const {
    Transform* t = transform.Find(path);
    return t ? t->owner_ : nullptr;
}

void GameObject::AttachComponent(std::unique_ptr<Component> c, std::type_index type) {
    EngineState& s = Engine::Current().state();
    Component* raw = c.get();
    raw->owner_ = this;
    components_.push_back(std::move(c));
    s.RegisterComponent(raw, type);
    // During a build, Awake is put off so that it can find siblings and children added later in
    // the same build.
    if (s.buildDepth > 0) {
        s.pendingAwake.push_back(raw);
        return;
    }
    if (!activeInHierarchy_) return; // Awake waits for the first activation
    raw->awoken_ = true;
    raw->Awake();
    // Checked again because Awake may have disabled the component, deactivated the object or
    // destroyed either; enabledCalled_ prevents a second OnEnable.
    if (raw->enabled_ && !raw->enabledCalled_ && activeInHierarchy_ && !raw->IsDestroying()) {
        raw->enabledCalled_ = true;
        raw->OnEnable();
    }
}

void Destroy(GameObject* obj) {
    if (!obj || obj->IsDestroying()) return;
    EngineState& s = Engine::Current().state();
    // Marking comes before queueing, so a repeated Destroy returns early and the object is queued
    // once.
    s.MarkDestroying(obj);
    s.destroyQueue.push_back(obj);
}

void Destroy(Component* c) {
    if (!c || c->IsDestroying()) return;
    Engine::Current().state().QueueDestroy(c);
}

void Destroy(GameObject* obj, float delaySeconds) {
    if (!obj || obj->IsDestroying()) return;
    if (delaySeconds <= 0) {
        Destroy(obj);
        return;
    }
    // The object stays unmarked and live until the deadline. A Ref is held, not a raw pointer,
    // because something else may destroy the object first.
    Engine::Current().state().delayedDestroys.push_back({Time::timeAsDouble + delaySeconds, Ref<GameObject>(obj)});
}

void DontDestroyOnLoad(GameObject* obj) {
    if (obj) Engine::Current().state().MoveToPersistent(obj);
}

} // namespace pj
