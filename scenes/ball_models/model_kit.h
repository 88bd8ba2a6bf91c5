// ModelKit: what every ball model is made with: the body being built, the parts that glow,
// the ball's colours, and the shared features (eyes, smiles, cheeks, the video sparkle) placed
// on a body's surface by direction. Internal to ball_models/.
#pragma once

#include <string>

#include "engine/render/mesh_builder.h"
#include "scenes/ball_catalogue.h"
#include "scenes/ball_models/ball_models.h"

namespace pj::models {

inline constexpr Color kInk{0.09f, 0.08f, 0.13f};
inline constexpr Color kGold{1.0f, 0.78f, 0.22f};
inline constexpr Color kBlush{1.0f, 0.55f, 0.62f};
inline constexpr float kPi = 3.14159265f;

// The turn that points a shape's -z (its face) along `dir`.
Quaternion Facing(Vector3 dir);

// A point on an ellipsoid's surface and the outward normal there. Yaw turns from the front
// (-z) towards +x, pitch from the equator up, both in degrees.
struct SurfacePoint {
    Vector3 at;
    Vector3 out;
};
SurfacePoint OnEllipsoid(Vector3 centre, Vector3 radii, float yawDeg, float pitchDeg);
// A point on a lathe's surface at `height` (the profile rising there), `yaw` as above.
SurfacePoint OnLathe(std::span<const Vector2> profile, float height, float yawDeg, Vector3 offset = {});

struct ModelKit {
    const BallInfo& ball;
    MeshBuilder body;
    BallModel glowing; // parts with their own emission, after the body

    Color C(const std::string& name, Color fallback) const { return ball.ColorOr(name, fallback); }

    // A glossy eye: a dark oval with a highlight, set into the surface at `p`.
    void Eye(const SurfacePoint& p, float size, Color ink = kInk);
    // Two eyes on an ellipsoid, `yaw` either side of the front.
    void Eyes(Vector3 centre, Vector3 radii, float yawDeg, float pitchDeg, float size, Color ink = kInk);
    // A smile drawn on an ellipsoid: a thin tube from -halfWidth to +halfWidth degrees of yaw,
    // sagging `sag` degrees in the middle.
    void Smile(Vector3 centre, Vector3 radii, float pitchDeg, float halfWidthDeg, float sag, float thickness, Color ink = kInk);
    // Pink cheeks below and outside the eyes.
    void Cheeks(Vector3 centre, Vector3 radii, float yawDeg, float pitchDeg, float size);
    // A glowing part made of `shape`, in its own colour and light.
    void Glow(const std::string& name, const MeshBuilder& shape, Color color, Color emission);
    // The mark of a video ball: a four-pointed golden star that glows, beside the figure.
    void Sparkle(Vector3 at, float size);

    BallModel Finish();
};

// The model builders, one per name in BallModelNames().
void Bubble(ModelKit& k);
void Frog(ModelKit& k);
void Penguin(ModelKit& k);
void Cat(ModelKit& k);
void Chick(ModelKit& k);
void Fish(ModelKit& k);
void Planet(ModelKit& k);
void Gem(ModelKit& k);
void Snail(ModelKit& k);
void Ladybird(ModelKit& k);
void Rocket(ModelKit& k);
void Donut(ModelKit& k);
void Cupcake(ModelKit& k);
void Robot(ModelKit& k);
void Ufo(ModelKit& k);
void Owl(ModelKit& k);
void Bee(ModelKit& k);
void Pumpkin(ModelKit& k);
void Snowman(ModelKit& k);
void Lantern(ModelKit& k);

} // namespace pj::models
