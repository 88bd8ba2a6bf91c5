// Text3D: text drawn in the world on the object's XY plane (tile captions).
// characterSize is world units per em; wrapping is the caller's job (insert '\n').
#pragma once

#include <string>

#include "engine/color.h"
#include "engine/component.h"

namespace pj {

enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

class Text3D : public Component {
public:
    std::string text;
    Color color = Color::white();
    float characterSize = 0.1f;
    int fontSize = 48;
    TextAnchor anchor = TextAnchor::MiddleCenter;
    bool bold = false;
};

} // namespace pj
