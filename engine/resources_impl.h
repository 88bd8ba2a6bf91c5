// Template part of resources.h: the component form of Instantiate.
#pragma once

#include "engine/component.h"
#include "engine/game_object.h"

// Clones the component's object and returns the matching component (same index among
// components of type T) on the copy.
template <class T>
T* pj::Instantiate(const T* component, Transform* parent) {
    if (!component) return nullptr;
    const GameObject* obj = component->gameObject();
    int index = 0;
    for (const auto& c : obj->Components()) {
        if (c.get() == component) break;
        if (dynamic_cast<const T*>(c.get())) ++index;
    }
    GameObject* copy = Instantiate(obj, parent);
    if (!copy) return nullptr;
    for (const auto& c : copy->Components())
        if (auto* t = dynamic_cast<T*>(c.get()); t && index-- == 0) return t;
    return nullptr;
}
