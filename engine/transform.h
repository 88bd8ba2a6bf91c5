// Transform: the local position / rotation / scale of a GameObject, its parent and its ordered
// children. Local values are plain fields; world values are computed on demand from the chain
// of parents (hierarchies are shallow). Re-parenting through SetParent only; no skew support.
#pragma once

#include <string_view>
#include <vector>

#include "engine/quaternion.h"
#include "engine/vector.h"

namespace pj {

class GameObject;

enum class Space { Self, World };

class Transform {
public:
    Vector3 localPosition;
    Quaternion localRotation;
    Vector3 localScale{1, 1, 1};

    GameObject* gameObject() const { return owner_; }

    // World-space values.
    Vector3 Position() const;
    void SetPosition(Vector3 world);
    Quaternion Rotation() const;
    void SetRotation(Quaternion world);
    Vector3 LossyScale() const; // product of scales up the chain (exact without rotation skew)
    Vector3 EulerAngles() const { return Rotation().EulerAngles(); }
    Vector3 LocalEulerAngles() const { return localRotation.EulerAngles(); }
    void SetLocalEulerAngles(Vector3 deg) { localRotation = Quaternion::Euler(deg); }

    Vector3 TransformPoint(Vector3 local) const;
    Vector3 InverseTransformPoint(Vector3 world) const;
    Vector3 TransformDirection(Vector3 local) const { return Rotation() * local; }
    Vector3 Forward() const { return Rotation() * Vector3::forward(); }
    Vector3 Up() const { return Rotation() * Vector3::up(); }
    Vector3 Right() const { return Rotation() * Vector3::right(); }

    // Moves by delta, in world space or along the object's own axes.
    void Translate(Vector3 delta, Space space = Space::Self);
    // Rotates by Euler degrees about the object's own axes or the world axes.
    void Rotate(Vector3 eulerDeg, Space space = Space::Self);

    // Hierarchy. SetParent(nullptr) makes it a root of its scene. With worldPositionStays the
    // world position/rotation/scale are kept, otherwise the local values are kept.
    Transform* Parent() const { return parent_; }
    void SetParent(Transform* parent, bool worldPositionStays = true);
    Transform* Root();
    int ChildCount() const { return static_cast<int>(children_.size()); }
    Transform* GetChild(int index) const; // nullptr when out of range
    const std::vector<Transform*>& Children() const { return children_; }
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsLastSibling();
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    bool IsChildOf(const Transform* ancestor) const; // true for itself too

    // Descendant by slash-separated path of names, e.g. Find("Obj/Color"); nullptr when absent.
    // Inactive children are found too.
    Transform* Find(std::string_view path) const;

private:
    friend class GameObject;
    friend class Engine;
    friend struct EngineState;
    GameObject* owner_ = nullptr;
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
};

} // namespace pj
