// Follow: the camera rig. While a run is live it closes a fixed share of the sideways gap to
// its aim every frame and a tempo-dependent share of the gap along the track; an optional
// overlay stays at a fixed depth in front of it.
// Framing, on top of that: the camera under the rig (`view`) pulls back along its offset and
// centres on the track as the tiles grow, so the track's whole width is in view at the
// largest tile size, and it never lets the ball leave the frame. At normal tile size the rig
// alone places it, as before. Deliberately the rig's own motion is untouched by the framing.
#pragma once

#include "engine/component.h"
#include "engine/vector.h"

namespace pj {

class Camera;

class Follow : public Component {
public:
    GameObject* aim = nullptr;
    GameObject* overlay = nullptr;
    Vector3 position; // the rig's working world position
    float y = 0; // the rig's world height at Start
    float deltaZ = 0; // last distance along the track from rig to aim, world units
    Transform* transformCache = nullptr;
    float zOverlay = 0; // the overlay's depth from the rig at Start, world units

    // The camera the framing moves, a child of the rig (none: no framing).
    Camera* view = nullptr;
    Vector3 viewOffset; // its local position at normal tile size, taken at Start
    float viewZoom = 1; // how far it is pulled back along that offset (1 = not at all)
    float viewShift = 0; // its sideways offset from the rig
    // Of the visible half-width at the ball, the share kept between the ball and the edge.
    static constexpr float kBallMargin = 0.2f;
    // How much wider than the track the view is when the tiles are at their largest.
    static constexpr float kTrackMargin = 1.05f;

    void Awake() override;
    void Start() override;
    void LateUpdate() override;

    // 0 at normal tile size, 1 at the largest the tiles can grow to.
    static float GrowthShare();
    // Half the track's width at the current tile size: the farthest tile centre plus half a tile.
    static float TrackHalfWidth();

private:
    void Frame();
};

} // namespace pj
