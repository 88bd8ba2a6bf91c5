// Transform: world values from the parent chain, re-parenting (which also moves an object
// between scene root lists and refreshes IsActiveInHierarchy), and path lookup.
#include "engine/transform.h"

#include <algorithm>
#include <cmath>

#include "engine/engine.h"
#include "engine/engine_state.h"
#include "engine/game_object.h"
#include "engine/scene_manager.h"
#include "engine/misuse.h"

namespace pj {

namespace {
// Keeps only local values and derives world ones by recursing up parent_, so nothing is cached and
// a moved parent shows in its children at the next read. World setters go the other way: they take
// the requested value through the parent's inverse and store the local result. SetParent leans on
// both, reading the world pose before it relinks the lists and writing it back under the new
// parent. Dividing by a near-zero scale gives 0, so a flattened axis does not produce infinity.
float SafeInv(float v) { return std::fabs(v) < 1e-12f ? 0.0f : 1.0f / v; }
} // namespace

// Scales, rotates, then offsets, and hands the result to the parent as a point in its space. With
// localPosition.x 1, scale 2 and no rotation, p.x 3 becomes 7; an unrotated, unscaled parent at x
// 10 makes it 17.
Vector3 Transform::TransformPoint(Vector3 p) const {
    Vector3 q = localPosition + localRotation * Vector3::Scale(localScale, p);
    return parent_ ? parent_->TransformPoint(q) : q;
}

// Undoes TransformPoint from the outermost ancestor inwards: 17 goes back to 7, then (7 - 1) / 2 =
// 3.
Vector3 Transform::InverseTransformPoint(Vector3 w) const {
    Vector3 local = parent_ ? parent_->InverseTransformPoint(w) : w;
    Vector3 r = Quaternion::Inverse(localRotation) * (local - localPosition);
    return {r.x * SafeInv(localScale.x), r.y * SafeInv(localScale.y), r.z * SafeInv(localScale.z)};
}

Vector3 Transform::Position() const { return parent_ ? parent_->TransformPoint(localPosition) : localPosition; }

void Transform::SetPosition(Vector3 world) { localPosition = parent_ ? parent_->InverseTransformPoint(world) : world; }

Quaternion Transform::Rotation() const { return parent_ ? parent_->Rotation() * localRotation : localRotation; }

void Transform::SetRotation(Quaternion world) {
    localRotation = parent_ ? (Quaternion::Inverse(parent_->Rotation()) * world).Normalized() : world;
}

Vector3 Transform::LossyScale() const { return parent_ ? Vector3::Scale(parent_->LossyScale(), localScale) : localScale; }

void Transform::Translate(Vector3 delta, Space space) {
    // A Self delta is rotated but not scaled, so its length is in world units even under a scaled
    // parent.
    SetPosition(Position() + (space == Space::Self ? Rotation() * delta : delta));
}

void Transform::Rotate(Vector3 eulerDeg, Space space) {
    // Multiplying on the right turns about the object's own axes, on the left about the world
    // axes.
    if (space == Space::Self) localRotation = (localRotation * Quaternion::Euler(eulerDeg)).Normalized();
    else SetRotation((Quaternion::Euler(eulerDeg) * Rotation()).Normalized());
}

Transform* Transform::Root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return t;
}

Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= static_cast<int>(children_.size())) return nullptr;
    return children_[static_cast<size_t>(index)];
}

bool Transform::IsChildOf(const Transform* ancestor) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == ancestor) return true;
    return false;
}

int Transform::GetSiblingIndex() const {
    const std::vector<Transform*>* list = nullptr;
    if (parent_) list = &parent_->children_;
    if (!list) {
        Scene* sc = owner_->scene();
        if (!sc) return 0;
        auto& roots = sc->RootObjects();
        auto it = std::find(roots.begin(), roots.end(), owner_);
        return it == roots.end() ? 0 : static_cast<int>(it - roots.begin());
    }
    auto it = std::find(list->begin(), list->end(), this);
    return it == list->end() ? 0 : static_cast<int>(it - list->begin());
}

void Transform::SetSiblingIndex(int index) {
    if (!parent_) return; // root order is creation order; only children are reordered
    auto& list = parent_->children_;
    auto it = std::find(list.begin(), list.end(), this);
    if (it == list.end()) return;
    list.erase(it);
    // Clamped after the erase, so the index counts the other siblings: with 3 children
    // SetAsLastSibling passes 3, which becomes 2, the end of the shortened list.
    index = std::clamp(index, 0, static_cast<int>(list.size()));
    list.insert(list.begin() + index, this);
}

void Transform::SetAsLastSibling() {
    if (parent_) SetSiblingIndex(static_cast<int>(parent_->children_.size()));
}

Transform* Transform::Find(std::string_view path) const {
    const Transform* cur = this;
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        // Empty parts are skipped, so "/A//B/" finds the same object as "A/B".
        if (part.empty()) continue;
        const Transform* next = nullptr;
        // The first match in sibling order wins and there is no backtracking into a later child of
        // the same name.
        for (Transform* c : cur->children_)
            if (c->owner_->name == part && !c->owner_->IsDestroying()) {
                next = c;
                break;
            }
        if (!next) return nullptr;
        cur = next;
    }
    return cur == this ? nullptr : const_cast<Transform*>(cur);
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    if (parent == parent_) return;
    // IsChildOf counts the object itself, so this covers self-parenting as well as cycles, on
    // which the walks up parent_ would not end.
    PJ_CHECK_MISUSE(!parent || !parent->IsChildOf(this),
                    "Transform.SetParent: cannot parent an object under itself or its descendant; "
                    "pick a parent outside its subtree, or move the descendant out first");
    // Must be read before relinking; afterwards the same calls would answer for the new parent.
    Vector3 wp = Position();
    Quaternion wr = Rotation();
    Vector3 ws = LossyScale();

    Scene* oldScene = owner_->scene();
    if (parent_) {
        auto& l = parent_->children_;
        l.erase(std::remove(l.begin(), l.end(), this), l.end());
    } else if (oldScene) {
        oldScene->RemoveRoot(owner_);
    }
    parent_ = parent;
    Scene* newScene = parent ? parent->owner_->scene() : oldScene;
    if (parent) {
        parent->children_.push_back(this);
    } else if (newScene) {
        newScene->AddRoot(owner_);
    }
    // Each object stores its own scene_, so a change of scene has to reach the whole subtree.
    if (newScene != oldScene) {
        auto setScene = [newScene](auto&& self, Transform* t) -> void {
            t->owner_->scene_ = newScene;
            for (Transform* c : t->children_) self(self, c);
        };
        setScene(setScene, this);
    }

    if (worldPositionStays) {
        SetPosition(wp);
        SetRotation(wr);
        Vector3 ps = parent ? parent->LossyScale() : Vector3::one();
        // World scale 2 under a parent of scale 4 gives local scale 0.5.
        localScale = {ws.x * SafeInv(ps.x), ws.y * SafeInv(ps.y), ws.z * SafeInv(ps.z)};
    }
    // Comes last because a change of active state can run Awake and OnEnable, which should see the
    // final links and pose.
    owner_->RefreshActiveInHierarchy(owner_->ParentActive());
}

} // namespace pj
