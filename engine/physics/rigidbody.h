// Rigidbody: makes its object's collider a mover. Each physics step integrates velocity under
// Physics::gravity exactly (constant acceleration over the step); kinematic bodies are moved
// only by game code but still raise contact events. No rotation dynamics, no drag, no mass.
#pragma once

#include "engine/component.h"
#include "engine/vector.h"

namespace pj {

class Rigidbody : public Component {
public:
    Vector3 velocity;
    bool useGravity = true;
    bool isKinematic = false;

    // Sets position now (equivalent to transform.SetPosition).
    void MovePosition(Vector3 world) { transform().SetPosition(world); }

    void OnEnable() override;
    void OnDisable() override;
};

} // namespace pj
