// Light: a point or directional light. The renderer uses at most a few point lights;
// `range` 0 means the light reaches nothing (how the ball's light is switched off).
#pragma once

#include "engine/color.h"
#include "engine/component.h"

namespace pj {

enum class LightType { Point, Directional };

class Light : public Component {
public:
    LightType type = LightType::Point;
    Color color = Color::white();
    float range = 10;
    float intensity = 1;
};

} // namespace pj
