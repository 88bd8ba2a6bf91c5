// Physics: the global gravity and the contact step. Every frame, before Update, each awake
// rigidbody with a collider is integrated over the scaled frame time. Contact timing is
// continuous: the step is split at the earliest instant a moving sphere body starts or stops
// overlapping a collider; the events are raised at that instant (Time::time, unscaledTime and
// Time::SubframeOffset() read the contact instant), handlers may change gravity and velocity,
// and the rest of the step is integrated with the new values (at most maxSplitsPerStep splits,
// then the rest is checked at the step's end). Box bodies are checked at step ends only.
// Event order is fixed: bodies in creation order (of their collider), each body's events in
// time order, events at one instant in collider creation order; for each pair the body's
// components get the event first, then the other object's. Disabling or destroying a
// collider drops its pairs without exit events.
#pragma once

#include "engine/vector.h"

namespace pj {

class Collider;

class Physics {
public:
    // Settable at any time; read at every split. Reset to (0, -9.81, 0) when an engine starts.
    static inline Vector3 gravity{0, -9.81f, 0};
    static inline int maxSplitsPerStep = 16;
    // Contact times are found to within this many scaled seconds.
    static inline double timeTolerance = 1e-7;

    // True when the two colliders' shapes overlap now.
    static bool Overlaps(const Collider& a, const Collider& b);
};

} // namespace pj
