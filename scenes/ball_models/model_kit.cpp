// ModelKit: the shared features of the ball models, and the table of builders by name.
#include "scenes/ball_models/model_kit.h"

#include <cmath>
#include <utility>

#include "engine/log.h"

namespace pj {
namespace models {

// Builds a ball's model: BuildBallModel finds the ball's model name in kModels, and the builder
// listed there fills a ModelKit, which Finish turns into a list of mesh parts. Facial features go
// on in two steps: OnEllipsoid or OnLathe gives a surface point with its outward normal, and
// Facing turns a shape's -z along that normal. Shapes added to body share one mesh, while Glow
// makes separate parts with their own emission. Finish must come last, since it builds body and
// moves the glowing parts out.
Quaternion Facing(Vector3 dir) {
    const Vector3 from{0, 0, -1};
    const Vector3 d = dir.Normalized();
    const float c = Vector3::Dot(from, d);
    if (c > 0.99999f) return Quaternion::identity();
    // For opposite directions the cross product below vanishes and gives no axis, so a half turn
    // about y is chosen. The two cut-offs also keep acos away from values that rounding pushed
    // past 1 or -1.
    if (c < -0.99999f) return Quaternion::AngleAxis(180, {0, 1, 0});
    return Quaternion::AngleAxis(std::acos(c) * 180 / kPi, Vector3::Cross(from, d));
}

SurfacePoint OnEllipsoid(Vector3 centre, Vector3 radii, float yawDeg, float pitchDeg) {
    const float yaw = yawDeg * kPi / 180, pitch = pitchDeg * kPi / 180;
    const Vector3 dir{std::sin(yaw) * std::cos(pitch), std::sin(pitch), -std::cos(yaw) * std::cos(pitch)};
    // The direction is multiplied by the radii for the point but divided by them for the normal,
    // which is the ellipsoid's gradient; using dir itself would tilt features on a squashed body.
    // No radius may be zero.
    return {centre + Vector3::Scale(radii, dir), Vector3{dir.x / radii.x, dir.y / radii.y, dir.z / radii.z}.Normalized()};
}

SurfacePoint OnLathe(std::span<const Vector2> profile, float height, float yawDeg, Vector3 offset) {
    const float yaw = yawDeg * kPi / 180;
    const Vector3 radial{std::sin(yaw), 0, -std::cos(yaw)};
    for (std::size_t i = 0; i + 1 < profile.size(); ++i) {
        const Vector2 a = profile[i], b = profile[i + 1];
        // Skipping flat and falling segments also keeps the division below from having a zero
        // divisor.
        if (b.y <= a.y || height < a.y || height > b.y) continue;
        const float t = (height - a.y) / (b.y - a.y);
        const float r = a.x + (b.x - a.x) * t;
        // The segment turned a quarter turn outwards. From {0.47, 0.56} to {0.3, 0.8} at height
        // 0.69, t is about 0.54, r about 0.38 and n about (0.82, 0.58), leaning up because the
        // wall narrows.
        const Vector2 n = Vector2{b.y - a.y, a.x - b.x} / (b - a).Magnitude();
        return {offset + radial * r + Vector3{0, height, 0}, (radial * n.x + Vector3{0, n.y, 0}).Normalized()};
    }
    // When no rising segment holds the height, the point lies on the axis and faces outwards.
    return {offset + Vector3{0, height, 0}, radial};
}

void ModelKit::Eye(const SurfacePoint& p, float size, Color ink) {
    const Quaternion turn = Facing(p.out);
    body.Ellipsoid({0.78f * size, size, 0.5f * size}, ink, Pose{p.at - p.out * (0.12f * size), turn}, 8, 14);
    // The highlight sits up and to the left on every eye, as from one light.
    body.Sphere(0.3f * size, Color(1, 1, 1), Pose{p.at + turn * Vector3{-0.28f * size, 0.38f * size, -0.36f * size}}, 4, 8);
}

void ModelKit::Eyes(Vector3 centre, Vector3 radii, float yawDeg, float pitchDeg, float size, Color ink) {
    for (float side : {-1.0f, 1.0f}) Eye(OnEllipsoid(centre, radii, side * yawDeg, pitchDeg), size, ink);
}

void ModelKit::Smile(Vector3 centre, Vector3 radii, float pitchDeg, float halfWidthDeg, float sag, float thickness, Color ink) {
    std::vector<Vector3> path;
    std::vector<float> radius;
    const int n = 9;
    for (int i = 0; i < n; ++i) {
        const float t = -1 + 2 * static_cast<float>(i) / (n - 1);
        // t runs from -1 to 1, so the ends stay at pitchDeg and the middle drops by the full sag:
        // pitch -4 with sag 6 goes from -4 down to -10 and back.
        const SurfacePoint p = OnEllipsoid(centre, radii, t * halfWidthDeg, pitchDeg - sag * (1 - t * t));
        path.push_back(p.at + p.out * (0.2f * thickness));
        radius.push_back(thickness);
    }
    body.Tube(path, radius, ink, {}, 8);
}

void ModelKit::Cheeks(Vector3 centre, Vector3 radii, float yawDeg, float pitchDeg, float size) {
    for (float side : {-1.0f, 1.0f}) {
        const SurfacePoint p = OnEllipsoid(centre, radii, side * yawDeg, pitchDeg);
        body.Ellipsoid({size, 0.62f * size, 0.3f * size}, kBlush, Pose{p.at - p.out * (0.1f * size), Facing(p.out)}, 8, 14);
    }
}

void ModelKit::Glow(const std::string& name, const MeshBuilder& shape, Color color, Color emission) {
    MeshPart part;
    part.name = name;
    part.mesh = shape.Build(ball.model + "-" + name);
    part.color = color;
    part.emission = emission;
    // A shape that yields no mesh is left out of the model, without a log line.
    if (part.mesh) glowing.push_back(std::move(part));
}

void ModelKit::Sparkle(Vector3 at, float size) {
    std::vector<Vector2> star;
    for (int i = 0; i < 8; ++i) {
        const float a = kPi / 2 + static_cast<float>(i) * kPi / 4;
        // Tips at radius 1 alternate with notches at 0.28, starting with a tip straight up; the
        // pose scales this unit star to size.
        const float r = i % 2 == 0 ? 1.0f : 0.28f;
        star.push_back({std::cos(a) * r, std::sin(a) * r});
    }
    MeshBuilder b;
    b.Extrude(star, 0.25f, Color(1, 1, 1), Pose{at, Quaternion::Euler(0, 0, 8), {size, size, size}});
    b.Extrude(
        star, 0.25f, Color(1, 1, 1),
        Pose{at + Vector3{-0.9f * size, -0.75f * size, 0}, Quaternion::Euler(0, 0, -10), Vector3{1, 1, 1} * (0.45f * size)});
    Glow("Sparkle", b, kGold, kGold * 0.55f);
}

BallModel ModelKit::Finish() {
    BallModel out;
    MeshPart main;
    main.name = "Body";
    std::string error;
    main.mesh = body.Build(ball.model, &error);
    if (!main.mesh) Log::Error("Pondjump BallModels.Build ex: " + error);
    // The body goes first even if its mesh failed, so the glowing parts start at index 1.
    out.push_back(std::move(main));
    for (MeshPart& p : glowing) out.push_back(std::move(p));
    return out;
}

} // namespace models

namespace {

struct Entry {
    const char* name;
    void (*build)(models::ModelKit&);
};

constexpr Entry kModels[] = {
    {"ball", models::Bubble},     {"frog", models::Frog},         {"penguin", models::Penguin}, {"cat", models::Cat},
    {"chick", models::Chick},     {"fish", models::Fish},         {"planet", models::Planet},   {"gem", models::Gem},
    {"snail", models::Snail},     {"ladybird", models::Ladybird}, {"rocket", models::Rocket},   {"donut", models::Donut},
    {"cupcake", models::Cupcake}, {"robot", models::Robot},       {"ufo", models::Ufo},         {"owl", models::Owl},
    {"bee", models::Bee},         {"pumpkin", models::Pumpkin},   {"snowman", models::Snowman}, {"lantern", models::Lantern},
};

} // namespace

bool HasBallModel(std::string_view name) {
    for (const Entry& e : kModels)
        if (name == e.name) return true;
    return false;
}

const std::vector<std::string>& BallModelNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> out;
        for (const Entry& e : kModels) out.emplace_back(e.name);
        return out;
    }();
    return names;
}

BallModel BuildBallModel(const BallInfo& ball) {
    // The kit keeps a reference to ball, so ball has to outlive it; here the kit ends with the
    // call.
    models::ModelKit kit{ball, {}, {}};
    for (const Entry& e : kModels)
        if (ball.model == e.name) {
            e.build(kit);
            return kit.Finish();
        }
    Log::Error("Pondjump BallModels.Build ex: no model called '" + ball.model + "'; the plain ball stands in");
    models::Bubble(kit);
    return kit.Finish();
}

} // namespace pj
