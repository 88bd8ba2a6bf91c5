// Diamond: the one pick-up diamond the track moves from tile to tile. Touching it counts it
// once (its mesh is hidden during the burst), then it hides its parent for the next placement.
#pragma once

#include "engine/component.h"

namespace pj {

class ParticleSystem;
class MeshRenderer;
class Collider;

class Diamond : public Component {
public:
    ParticleSystem* effect = nullptr;
    MeshRenderer* mesh = nullptr;
    bool x2 = false;

    void OnTriggerEnter(Collider& other) override;
    void Update() override;
    // Hidden during its burst (a new run hides the diamond): the burst ends here, so the next
    // placement shows a whole diamond that stays.
    void OnDisable() override;

private:
    // The 0.6 s burst is a plain timer: a pick-up is frequent enough that it should not
    // allocate a routine each time.
    float burstLeft_ = 0;
};

} // namespace pj
