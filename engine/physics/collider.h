// Colliders: box and sphere volumes on an object, solid or trigger. Shapes follow the
// object's world transform (box: oriented, scaled; sphere: radius x largest scale axis).
// There is no contact response: solids only raise OnCollisionEnter/Exit, nothing is pushed.
#pragma once

#include "engine/component.h"
#include "engine/vector.h"

namespace pj {

class Rigidbody;

enum class ColliderShape { Box, Sphere };

class Collider : public Component {
public:
    bool isTrigger = false;
    ColliderShape shape() const { return shape_; }
    Vector3 center; // local offset of the shape's centre

    // The rigidbody on this object or its nearest ancestor, if any.
    Rigidbody* attachedRigidbody() const;
    // Axis-aligned world bounds (for tests and the broad phase).
    void WorldBounds(Vector3& min, Vector3& max) const;
    // True when the world point is inside (or on) the shape.
    virtual bool ContainsPoint(Vector3 world) const = 0;

    void OnEnable() override;
    void OnDisable() override;

protected:
    friend class Physics;
    explicit Collider(ColliderShape s) : shape_(s) {}
    virtual void Bounds(Vector3& min, Vector3& max) const = 0;

private:
    ColliderShape shape_;
};

class BoxCollider : public Collider {
public:
    BoxCollider() : Collider(ColliderShape::Box) {}
    Vector3 size{1, 1, 1}; // local size before the object's scale
    bool ContainsPoint(Vector3 world) const override;

protected:
    void Bounds(Vector3& min, Vector3& max) const override;
};

class SphereCollider : public Collider {
public:
    SphereCollider() : Collider(ColliderShape::Sphere) {}
    float radius = 0.5f; // local radius before the object's scale
    // World radius (radius x the largest absolute axis of the lossy scale).
    float WorldRadius() const;
    Vector3 WorldCenter() const;
    bool ContainsPoint(Vector3 world) const override;

protected:
    void Bounds(Vector3& min, Vector3& max) const override;
};

// Passed to OnCollisionEnter/Exit.
struct Collision {
    Collider* collider = nullptr; // the other collider
    GameObject* gameObject = nullptr; // its object
    Vector3 relativeVelocity; // this body's velocity minus the other's, at contact
};

} // namespace pj
