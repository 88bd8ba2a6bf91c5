// HitShadowAnim: the landing ring; widens from 0.3 to 0.57 in 0.1 s, then stays.
#pragma once

#include "engine/component.h"
#include "engine/time.h"
#include "engine/vector.h"

namespace pj {

class HitShadowAnim : public Component {
public:
    float t = 1; // ring progress 0 -> 1 (1 = done)
    float time = 0.1f; // seconds of engine time the ring takes
    Vector3 start{0.3f, 0.3f, 1};
    Vector3 end{0.57f, 0.57f, 1};

    void ActiveAnim() {
        t = 0;
        transform().localScale = start;
        gameObject()->SetActive(true);
    }
    void Update() override {
        if (t >= time) return;
        t += Time::deltaTime;
        transform().localScale = Vector3::Lerp(start, end, t / time);
    }
};

} // namespace pj
