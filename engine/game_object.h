// GameObject: a named, tagged node of the scene with a Transform and owned components.
// The engine owns every object; game code holds raw pointers (or Ref<> across frames).
// Create with GameObject::Create, remove with pj::Destroy (deferred to the end of the frame).
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <utility>
#include <vector>

#include "engine/object.h"
#include "engine/transform.h"

namespace pj {

class Component;
class Scene;

class GameObject : public Object {
public:
    std::string name;
    std::string tag = "Untagged";
    Transform transform;

    // Creates an active object. Without a parent it becomes a root of the scene being built
    // (inside a scene builder) or else of the active scene.
    static GameObject* Create(std::string name, Transform* parent = nullptr);
    // First active object with this name in any loaded scene (slow; not for per-frame use).
    static GameObject* FindInScene(std::string_view name);
    // Every active object with this tag, in creation order.
    static std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag);

    ~GameObject() override;

    // Activation takes effect at once: OnEnable/OnDisable run inside SetActive; deactivating
    // stops the routines of every component below.
    void SetActive(bool active);
    bool IsActiveSelf() const { return activeSelf_; }
    bool IsActiveInHierarchy() const { return activeInHierarchy_; }
    bool CompareTag(std::string_view t) const { return tag == t; }

    // Descendant by path ("Obj/Color"); nullptr when absent.
    GameObject* Find(std::string_view path) const;

    // Adds a component constructed from args. Awake and OnEnable run at once when the object is
    // active (or, inside a scene builder/prefab factory, when the build finishes).
    template <class T, class... Args>
    T* AddComponent(Args&&... args) {
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = c.get();
        AttachComponent(std::move(c), std::type_index(typeid(T)));
        return raw;
    }
    // First component that is a T (or derives from T); nullptr when none.
    template <class T>
    T* GetComponent() const {
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !t->IsDestroying()) return t;
        return nullptr;
    }
    template <class T>
    void GetComponents(std::vector<T*>& out) const {
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !t->IsDestroying()) out.push_back(t);
    }
    // Depth first, self first. Inactive objects are skipped unless includeInactive.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_) return nullptr;
        if (T* t = GetComponent<T>()) return t;
        for (Transform* child : transform.Children())
            if (T* t = child->gameObject()->GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_) return;
        GetComponents<T>(out);
        for (Transform* child : transform.Children()) child->gameObject()->GetComponentsInChildren<T>(out, includeInactive);
    }
    template <class T>
    T* GetComponentInParent() const {
        for (const Transform* t = &transform; t; t = t->Parent())
            if (T* c = t->gameObject()->GetComponent<T>()) return c;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }

    // The prefab name this object was made by ("" when built by hand); Instantiate reuses it.
    const std::string& PrefabName() const { return prefabName_; }
    Scene* scene() const { return scene_; }

private:
    friend class Engine;
    friend struct EngineState;
    friend class Transform;
    friend class Prefabs;
    explicit GameObject(std::string name);
    void AttachComponent(std::unique_ptr<Component> c, std::type_index type);
    void RefreshActiveInHierarchy(bool parentActive);
    bool ParentActive() const;

    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    std::vector<std::unique_ptr<Component>> components_;
    std::string prefabName_;
    Scene* scene_ = nullptr;
    bool torn_ = false; // OnDisable/OnDestroy have run; deleted at the next DeleteMarked
};

// Marks an object (with its children) or a component for deletion at the end of the frame.
// OnDisable/OnDestroy run then; the object stops updating at once. Safe to call twice.
void Destroy(GameObject* obj);
void Destroy(Component* component);
// Deletes after delaySeconds of scaled time.
void Destroy(GameObject* obj, float delaySeconds);
// Moves a root object (re-parenting it to the root first) into the scene that survives
// scene changes.
void DontDestroyOnLoad(GameObject* obj);

} // namespace pj
