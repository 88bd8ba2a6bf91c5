// The animate step of the frame: animators, then particle systems, on scaled time.
// Tweens run just before (tween.cpp).
#include "engine/engine.h"
#include "engine/engine_state.h"
#include "engine/render/animator.h"
#include "engine/render/particle_system.h"

namespace pj {

void EngineState::AnimateStep(float dt) {
    Engine& e = Engine::Current();
    const auto& anims = e.ComponentsOfType<Animator>();
    for (size_t i = 0; i < anims.size(); ++i) {
        auto* a = static_cast<Animator*>(anims[i]);
        if (a->IsActiveAndEnabled() && !a->IsDestroying()) a->Tick(dt);
    }
    const auto& systems = e.ComponentsOfType<ParticleSystem>();
    for (size_t i = 0; i < systems.size(); ++i) {
        auto* ps = static_cast<ParticleSystem*>(systems[i]);
        if (ps->IsActiveAndEnabled() && !ps->IsDestroying()) ps->Simulate(dt);
    }
}

} // namespace pj
