// Component: enable/disable with its callbacks, and routine entry points (the scheduler
// itself lives in routine.cpp).
#include "engine/component.h"

#include "engine/engine.h"
#include "engine/engine_state.h"

namespace pj {

Component::~Component() = default;

void Component::SetEnabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    // The new flag is kept even when no hook may run yet. EndBuild and NotifyActivation read
    // enabled_ once the object wakes or becomes active, and call OnEnable then.
    if (!owner_ || !owner_->IsActiveInHierarchy() || !awoken_ || IsDestroying()) return;
    if (on && !enabledCalled_) {
        enabledCalled_ = true;
        OnEnable();
    } else if (!on && enabledCalled_) {
        enabledCalled_ = false;
        OnDisable();
    }
}

RoutineHandle Component::StartRoutine(Routine routine) {
    return Engine::Current().state().StartRoutine(this, std::move(routine));
}

void Component::StopRoutine(RoutineHandle handle) {
    // Stopping without an engine does nothing, so late teardown code can call it. StartRoutine
    // needs a live engine.
    if (Engine* e = Engine::TryCurrent()) e->state().StopRoutine(handle);
}

void Component::StopAllRoutines() {
    if (Engine* e = Engine::TryCurrent()) e->state().StopRoutinesOf(this);
}

} // namespace pj
