// Camera lookup and world-to-screen projection (perspective or orthographic), for game code
// that places UI over world objects.
#include "engine/render/camera.h"

#include <cmath>

#include "engine/engine.h"
#include "engine/mathf.h"
#include "engine/platform/input.h"

namespace pj {

// The lowest depth among active cameras wins, and a tie keeps the one listed first. Returns null
// when no camera is active.
Camera* Camera::Main() {
    Camera* best = nullptr;
    for (Component* c : Engine::Current().ComponentsOfType<Camera>()) {
        auto* cam = static_cast<Camera*>(c);
        if (!cam->IsActiveAndEnabled() || cam->IsDestroying()) continue;
        if (!best || cam->depth < best->depth) best = cam;
    }
    return best;
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const {
    Transform& t = transform();
    // Subtracting the position before undoing the rotation gives the point relative to the camera,
    // with z as the distance ahead.
    Vector3 local = Quaternion::Inverse(t.Rotation()) * (world - t.Position());
    float w = static_cast<float>(Screen::width), h = static_cast<float>(Screen::height);
    float aspect = h > 0 ? w / h : 1;
    float nx, ny;
    if (orthographic) {
        // orthographicSize is half the visible height, so local.y equal to it lands on the screen
        // edge.
        nx = local.x / (orthographicSize * aspect);
        ny = local.y / orthographicSize;
    } else {
        float f = 1.0f / std::tan(fieldOfView * Mathf::Deg2Rad * 0.5f);
        float z = local.z != 0 ? local.z : 1e-6f;
        nx = local.x * f / (aspect * z);
        ny = local.y * f / z;
    }
    // Maps -1..1 to pixels: nx 0.5 on a 1920 wide screen gives 1440. Callers should check z, as
    // points behind the camera have it negative yet still get x and y.
    return {(nx * 0.5f + 0.5f) * w, (ny * 0.5f + 0.5f) * h, local.z};
}

} // namespace pj
