// Follow: the camera rig. While a run is live it closes a fixed share of the sideways gap to
// its aim every frame and a tempo-dependent share of the gap along the track; an optional
// overlay stays at a fixed depth in front of it.
#pragma once

#include "engine/component.h"
#include "engine/vector.h"

namespace pj {

class Follow : public Component {
public:
    GameObject* aim = nullptr;
    GameObject* overlay = nullptr;
    Vector3 position;
    float y = 0;
    float deltaZ = 0;
    Transform* transformCache = nullptr;
    float zOverlay = 0;

    void Awake() override;
    void LateUpdate() override;
};

} // namespace pj
