// Rigidbody: disabling a body drops its contact pairs without exit events (as if it left).
#include "engine/physics/rigidbody.h"

#include "engine/engine.h"
#include "engine/engine_state.h"
#include "engine/physics/collider.h"

namespace pj {

void Rigidbody::OnEnable() {}

void Rigidbody::OnDisable() {
    Engine* e = Engine::TryCurrent();
    if (!e) return;
    std::erase_if(e->state().contacts, [this](const ContactPair& p) { return p.body->attachedRigidbody() == this; });
}

} // namespace pj
