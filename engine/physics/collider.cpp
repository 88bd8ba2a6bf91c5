// Collider shapes: world-space bounds, point tests and the signed distances the contact
// search uses. Boxes are oriented and scaled; spheres scale by their largest axis.
#include "engine/physics/collider.h"

#include <algorithm>
#include <cmath>

#include "engine/engine.h"
#include "engine/engine_state.h"
#include "engine/physics/rigidbody.h"

namespace pj {

// Starts at the collider's own object, so a body there wins over one on an ancestor. The body may
// be disabled; the contact step then treats the collider as having none.
Rigidbody* Collider::attachedRigidbody() const {
    for (const Transform* t = &transform(); t; t = t->Parent())
        if (auto* rb = t->gameObject()->GetComponent<Rigidbody>()) return rb;
    return nullptr;
}

void Collider::WorldBounds(Vector3& min, Vector3& max) const { Bounds(min, max); }

// Nothing to register: each contact step gathers the live colliders anew.
void Collider::OnEnable() {}

void Collider::OnDisable() {
    // Drops the recorded contacts on either side of a pair without raising exit events; if still
    // overlapping once enabled again, the pair enters afresh.
    if (Engine* e = Engine::TryCurrent()) e->state().ForgetCollider(this);
}

// ---- box ----

bool BoxCollider::ContainsPoint(Vector3 world) const {
    Transform& t = transform();
    Vector3 s = t.LossyScale();
    Vector3 he{std::fabs(size.x * s.x) * 0.5f, std::fabs(size.y * s.y) * 0.5f, std::fabs(size.z * s.z) * 0.5f};
    Vector3 c = t.TransformPoint(center);
    // Only position and rotation are undone; scale is already in `he`, so a zero scale never
    // divides.
    Vector3 local = Quaternion::Inverse(t.Rotation()) * (world - c);
    return std::fabs(local.x) <= he.x && std::fabs(local.y) <= he.y && std::fabs(local.z) <= he.z;
}

void BoxCollider::Bounds(Vector3& min, Vector3& max) const {
    Transform& t = transform();
    Vector3 s = t.LossyScale();
    Vector3 he{std::fabs(size.x * s.x) * 0.5f, std::fabs(size.y * s.y) * 0.5f, std::fabs(size.z * s.z) * 0.5f};
    Quaternion r = t.Rotation();
    Vector3 ax = r * Vector3{he.x, 0, 0}, ay = r * Vector3{0, he.y, 0}, az = r * Vector3{0, 0, he.z};
    // Each world axis sums the reach of the three rotated half axes: a box with half extents 1
    // turned 45 degrees about z reaches 0.707 + 0.707 = 1.414 along x.
    Vector3 ext{std::fabs(ax.x) + std::fabs(ay.x) + std::fabs(az.x), std::fabs(ax.y) + std::fabs(ay.y) + std::fabs(az.y),
                std::fabs(ax.z) + std::fabs(ay.z) + std::fabs(az.z)};
    Vector3 c = t.TransformPoint(center);
    min = c - ext;
    max = c + ext;
}

// ---- sphere ----

float SphereCollider::WorldRadius() const {
    Vector3 s = transform().LossyScale();
    // Absolute values stop a mirrored axis from counting as small: radius 0.5 at scale (1, 2, -3)
    // gives 1.5.
    return radius * std::max({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)});
}

Vector3 SphereCollider::WorldCenter() const { return transform().TransformPoint(center); }

bool SphereCollider::ContainsPoint(Vector3 world) const {
    float r = WorldRadius();
    return (world - WorldCenter()).SqrMagnitude() <= r * r;
}

void SphereCollider::Bounds(Vector3& min, Vector3& max) const {
    float r = WorldRadius();
    Vector3 c = WorldCenter();
    min = c - Vector3{r, r, r};
    max = c + Vector3{r, r, r};
}

} // namespace pj
