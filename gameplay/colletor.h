// Colletor: the trigger volume that follows the play; whatever leaves it has been passed by
// the ball and is recycled ahead (tiles through the track, scenery and ground by leapfrog).
#pragma once

#include "engine/component.h"

namespace pj {

class Collider;

class Colletor : public Component {
public:
    void OnTriggerExit(Collider& other) override;
};

} // namespace pj
