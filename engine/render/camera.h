// Camera: view settings the renderer reads. The first enabled camera with the lowest depth
// draws the world; UI canvases are drawn over it in screen space.
#pragma once

#include "engine/color.h"
#include "engine/component.h"
#include "engine/vector.h"

namespace pj {

class Camera : public Component {
public:
    float fieldOfView = 60; // vertical, degrees
    bool orthographic = false;
    float orthographicSize = 5; // half height in world units
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000;
    Color backgroundColor = Color(0.19f, 0.3f, 0.47f, 1);
    int depth = 0;

    // The enabled camera with the lowest depth (nullptr when none).
    static Camera* Main();
    // World point to screen pixels (origin bottom-left), using the platform screen size.
    Vector3 WorldToScreenPoint(Vector3 world) const;
};

} // namespace pj
