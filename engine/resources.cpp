// Prefab registry and Instantiate. A copy is a fresh run of the original's factory, then the
// original root's name, tag, transform and active flag are applied, like a clone of the
// template as it was made.
#include "engine/resources.h"

#include <map>

#include "engine/engine.h"
#include "engine/engine_state.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/misuse.h"

namespace pj {

namespace {
// Builds object trees from factories looked up by path. Prefabs::Create and Instantiate of a
// factory-made object both go through Build, which opens a build scope, runs the factory, stamps
// the path on the root, parents it and lets the caller adjust it before the scope closes. The
// stamped path is what lets Instantiate find the factory again later. The asset map behind
// Resources lives here too, apart from the factories.
std::map<std::string, Prefabs::Factory, std::less<>>& Factories() {
    static std::map<std::string, Prefabs::Factory, std::less<>> f;
    return f;
}

// Runs the factory inside a build scope so Awake waits for the finished tree; `place` may
// adjust the root before Awake runs.
template <class Place>
GameObject* Build(std::string_view path, Transform* parent, Place&& place) {
    auto it = Factories().find(path);
    PJ_CHECK_MISUSE(it != Factories().end(),
                    "Prefabs: no prefab registered as '" + std::string(path) +
                        "'; register its factory with Prefabs::Register before instantiating it",
                    nullptr);
    EngineState& s = Engine::Current().state();
    s.BeginBuild(parent ? parent->gameObject()->scene() : nullptr);
    GameObject* root = nullptr;
    // A std::exception from the factory is logged and goes no further, so EndBuild still closes
    // the scope and the caller gets nullptr.
    try {
        root = it->second();
    } catch (const std::exception& e) {
        Log::Error("Prefabs: factory '" + std::string(path) + "' failed: " + e.what());
    }
    if (root) {
        EngineState::SetPrefabName(root, std::string(path));
        // Parenting comes before place, so the local values that place writes are the final ones.
        if (parent) root->transform.SetParent(parent, false);
        place(*root);
    }
    s.EndBuild();
    return root;
}
} // namespace

// The stored pointers have lost their type; the type in the key is what makes the cast in Load
// valid, and it lets two asset types share one path.
std::map<Resources::Key, std::shared_ptr<void>>& Resources::Store() {
    static std::map<Key, std::shared_ptr<void>> store;
    return store;
}

void Prefabs::Register(std::string path, Factory factory) { Factories()[std::move(path)] = std::move(factory); }

bool Prefabs::Has(std::string_view path) { return Factories().find(path) != Factories().end(); }

void Prefabs::ClearRegistry() { Factories().clear(); }

GameObject* Prefabs::Create(std::string_view path, Transform* parent) {
    return Build(path, parent, [](GameObject&) {});
}

GameObject* Instantiate(const GameObject* original, Transform* parent) {
    if (!original) return nullptr;
    const Transform& ot = original->transform;
    // With the original at local x 1 under an unrotated, unscaled parent at x 5, a copy given a
    // parent gets local x 1, and one without gets x 6.
    Vector3 pos = parent ? ot.localPosition : ot.Position();
    Quaternion rot = parent ? ot.localRotation : ot.Rotation();
    Vector3 scale = parent ? ot.localScale : ot.LossyScale();
    auto copyLook = [&](GameObject& root) {
        root.name = original->name;
        root.tag = original->tag;
        root.transform.localPosition = pos;
        root.transform.localRotation = rot;
        root.transform.localScale = scale;
        if (!original->IsActiveSelf()) root.SetActive(false);
    };
    if (original->PrefabName().empty()) {
        Log::Warn("Instantiate: '" + original->name + "' was not made by a prefab factory; copying an empty object");
        EngineState& s = Engine::Current().state();
        s.BeginBuild(parent ? parent->gameObject()->scene() : nullptr);
        GameObject* copy = GameObject::Create(original->name, parent);
        copyLook(*copy);
        s.EndBuild();
        return copy;
    }
    return Build(original->PrefabName(), parent, copyLook);
}

GameObject* Instantiate(const GameObject* original, Vector3 position, Quaternion rotation, Transform* parent) {
    GameObject* copy = Instantiate(original, parent);
    if (copy) {
        // The inner call has already closed its build scope, so whatever ran on closing it saw the
        // pose copied from the original, not this one.
        copy->transform.SetPosition(position);
        copy->transform.SetRotation(rotation);
    }
    return copy;
}

} // namespace pj
