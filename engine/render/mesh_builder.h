// MeshBuilder: smooth lit shapes baked into one Mesh: surfaces of revolution (lathe), flat
// outlines given depth (extrude), spheres and ellipsoids with an optional deformation, capsules,
// cones, tori and tubes along a path. Each shape has its own placement and colour (plain, or a
// function of the point in the shape's own coordinates), so a whole figure is one mesh and one
// draw. Normals are the surface's own, averaged over the faces round each vertex; a lathe can be
// faceted instead (a cut stone). Deliberately no booleans, no UVs and no welding across shapes.
#pragma once

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/quaternion.h"
#include "engine/render/mesh.h"

namespace pj {

// Where a shape sits in the mesh: scaled, then turned, then moved. A negative scale mirrors.
struct Pose {
    Vector3 position;
    Quaternion rotation;
    Vector3 scale{1, 1, 1};

    Vector3 Point(Vector3 p) const { return position + rotation * Vector3::Scale(scale, p); }
    Vector3 Normal(Vector3 n) const; // through the inverse scale, then turned; unit length
    bool Mirrors() const { return scale.x * scale.y * scale.z < 0; }
    // This pose applied after `inner` (inner's rotation must not meet an uneven scale of this).
    Pose Then(const Pose& inner) const;
};

// A shape's colour: one colour, or one per vertex from the point in the shape's own coordinates
// (before its pose) and the normal there, for bellies, stripes and spots.
struct Paint {
    Color color = Color::white();
    std::function<Color(Vector3 local, Vector3 normal)> at;

    Paint(Color c) : color(c) {} // NOLINT: a plain colour reads best at the call
    Paint(std::function<Color(Vector3, Vector3)> f) : at(std::move(f)) {} // NOLINT
    Color Of(Vector3 p, Vector3 n) const { return at ? at(p, n) : color; }
};

class MeshBuilder {
public:
    // Profile points (radius, height) from one end to the other, turned about y. A profile point
    // of radius 0 closes the surface there; an end with a radius above 0 gets a flat cap. A point
    // given twice makes a crease. `faceted` gives every face its own flat normal.
    void Lathe(std::span<const Vector2> profile, int segments, const Paint& paint, const Pose& pose = {}, bool faceted = false);
    void Ellipsoid(Vector3 radii, const Paint& paint, const Pose& pose = {}, int rings = 14, int segments = 24);
    void Sphere(float radius, const Paint& paint, const Pose& pose = {}, int rings = 14, int segments = 24) {
        Ellipsoid({radius, radius, radius}, paint, pose, rings, segments);
    }
    // A sphere whose radius towards each unit direction is radius * shape(direction).
    void DeformedSphere(float radius, const std::function<float(Vector3)>& shape, const Paint& paint, const Pose& pose = {},
                        int rings = 18, int segments = 28);
    // Along y and centred: a cylinder of `length` with a half sphere at each end.
    void Capsule(float radius, float length, const Paint& paint, const Pose& pose = {}, int segments = 16);
    // From radius `bottom` at y = 0 to `top` at y = height; closed ends unless a radius is 0.
    void Cone(float bottom, float top, float height, const Paint& paint, const Pose& pose = {}, int segments = 20);
    // A ring round the y axis in the xz plane: `radius` to the tube's centre, `tube` its radius.
    void Torus(float radius, float tube, const Paint& paint, const Pose& pose = {}, int rings = 28, int segments = 12);
    // A tube through the path points with a radius per point; a round end where the radius
    // there is above 0.
    void Tube(std::span<const Vector3> path, std::span<const float> radii, const Paint& paint, const Pose& pose = {},
              int segments = 10);
    // An outline in x (right) and y (up), either winding, made `depth` thick along z and centred:
    // flat front and back, sides smooth where the outline bends by less than 50 degrees.
    void Extrude(std::span<const Vector2> outline, float depth, const Paint& paint, const Pose& pose = {});
    // A smooth curve through `points` (Catmull-Rom), `perSegment` points to each span; a point
    // given twice stays a corner. For lathe profiles and tube paths drawn with few points.
    static std::vector<Vector2> Smooth(std::span<const Vector2> points, int perSegment);
    // Every shape of `other`, placed by `pose`.
    void Append(const MeshBuilder& other, const Pose& pose = {});

    int VertexCount() const { return static_cast<int>(data_.positions.size()); }
    int TriangleCount() const { return static_cast<int>(data_.indices.size() / 3); }
    const Mesh::Data& Data() const { return data_; }
    // A copy of the shapes so far as a mesh (nullptr with the reason when it is empty).
    std::shared_ptr<const Mesh> Build(std::string name, std::string* error = nullptr) const;

private:
    // A grid of points: `rows` + 1 rows of `columns` points (the last column joins the first
    // when closed; with `ring`, the points hold `rows` rows and the last joins the first).
    // Rows that shrink to one point become one vertex.
    void Grid(const std::vector<Vector3>& points, int rows, int columns, bool closed, const Paint& paint, const Pose& pose,
              bool faceted, bool ring = false);
    void Disc(const std::vector<Vector3>& ring, Vector3 normal, const Paint& paint, const Pose& pose);
    std::uint32_t Vertex(Vector3 local, Vector3 normal, const Paint& paint, const Pose& pose);
    void Triangle(std::uint32_t a, std::uint32_t b, std::uint32_t c, const Pose& pose);

    Mesh::Data data_;
};

} // namespace pj
