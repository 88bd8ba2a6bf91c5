// Prefabs and Resources: object factories registered by path ("Prefabs/MessagePopup") and
// shared assets (materials, sprites, clips, gradients) registered by path ("BallMaterials/3").
// Registries are process-wide; the scenes/ layer fills them at start-up.
// Instantiate clones an object through the factory it was made by.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>

#include "engine/quaternion.h"
#include "engine/vector.h"

namespace pj {

class GameObject;
class Transform;

class Prefabs {
public:
    // The factory builds one object tree and returns its root (created with GameObject::Create).
    using Factory = std::function<GameObject*()>;

    static void Register(std::string path, Factory factory);
    static bool Has(std::string_view path);
    static void ClearRegistry(); // tests

    // Runs the factory; the root remembers `path` so Instantiate of it makes another the same way.
    // Awake/OnEnable of the whole tree run after the factory returns. nullptr (logged) if unknown.
    static GameObject* Create(std::string_view path, Transform* parent = nullptr);
};

// Copy of `original` made through its factory: name, tag, active flag and the root's local
// transform are copied; with a parent the local values are kept under it, without one the world
// pose of the original is taken. Objects built by hand (no factory) are copied as an empty
// object with the same name, tag and transform (a warning is logged).
GameObject* Instantiate(const GameObject* original, Transform* parent = nullptr);
GameObject* Instantiate(const GameObject* original, Vector3 position, Quaternion rotation, Transform* parent = nullptr);
// Component form: returns the matching component on the copy (same child path and index).
template <class T>
T* Instantiate(const T* component, Transform* parent = nullptr);

class Resources {
public:
    template <class T>
    static void Register(std::string path, std::shared_ptr<T> asset) {
        Store()[{std::type_index(typeid(T)), std::move(path)}] = std::move(asset);
    }
    // nullptr when no asset of that type is registered under the path.
    template <class T>
    static std::shared_ptr<T> Load(std::string_view path) {
        auto it = Store().find({std::type_index(typeid(T)), std::string(path)});
        return it == Store().end() ? nullptr : std::static_pointer_cast<T>(it->second);
    }
    static void ClearRegistry() { Store().clear(); }

private:
    using Key = std::pair<std::type_index, std::string>;
    static std::map<Key, std::shared_ptr<void>>& Store();
};

} // namespace pj

#include "engine/resources_impl.h"
