// Meshes of our own: what Mesh::Create refuses, and the builder's shapes measured as solids
// (enclosed volume against the formula, faces wound the way their normals point, normals
// where the surface's own are), mirrored and unevenly scaled placements included.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "engine/render/mesh.h"
#include "engine/render/mesh_builder.h"
#include "engine/render/mesh_renderer.h"

namespace pj {
namespace {

// Feeds Mesh::Create broken and valid data, then builds shapes with MeshBuilder and measures the
// finished meshes. Volume and Disagreeing work only from positions, indices and normals, so they
// judge a shape without knowing how it was built. The larger shape tests are tables: an entry
// pairs a build function with the expected result, and a loop gives it a new builder, calls Build
// and ends the test if no mesh comes back. Expected values come from geometry formulas, with
// tolerances for flat facets standing in for curves.
constexpr float kPi = 3.14159265f;

// The smallest valid mesh. Its first normal has length 2 on purpose, so that the test of accepted
// meshes can see it brought to unit length.
Mesh::Data OneTriangle() {
    Mesh::Data d;
    d.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    d.normals = {{0, 0, 2}, {0, 0, 1}, {0, 0, 1}};
    d.indices = {0, 1, 2};
    return d;
}

TEST(MeshCreate, RefusesWhatIsNotTriangles) {
    // One way to break a valid triangle, with a piece of the error text that must name the fault.
    struct Case {
        const char* what;
        std::function<void(Mesh::Data&)> spoil;
        const char* says;
    };
    // Each entry breaks a single rule, so the message can be tied to it. With three vertices the
    // valid indices are 0 to 2, which makes 3 the first one out of range.
    const Case cases[] = {
        {"no indices", [](Mesh::Data& d) { d.indices.clear(); }, "no triangles"},
        {"a loose index", [](Mesh::Data& d) { d.indices.push_back(0); }, "multiple of 3"},
        {"an index past the end", [](Mesh::Data& d) { d.indices[2] = 3; }, "past the 3 vertices"},
        {"a normal short", [](Mesh::Data& d) { d.normals.pop_back(); }, "2 normals for 3"},
        {"colours for some", [](Mesh::Data& d) { d.colors = {Color::red()}; }, "1 colours for 3"},
        {"a zero normal", [](Mesh::Data& d) { d.normals[1] = {}; }, "normal 1 has no direction"},
        {"a NaN normal", [](Mesh::Data& d) { d.normals[0].x = std::nanf(""); }, "normal 0 has no direction"},
        {"an infinite position", [](Mesh::Data& d) { d.positions[2].y = INFINITY; }, "position 2 is not finite"},
    };
    for (const Case& c : cases) {
        // A new copy for each case keeps one case's damage out of the next.
        Mesh::Data d = OneTriangle();
        c.spoil(d);
        std::string error;
        EXPECT_EQ(Mesh::Create("t", d, &error), nullptr) << c.what;
        EXPECT_NE(error.find(c.says), std::string::npos) << c.what << ": " << error;
    }
}

TEST(MeshCreate, FreezesUnitNormalsBoundsAndAnIdPerMesh) {
    auto a = Mesh::Create("a", OneTriangle());
    auto b = Mesh::Create("b", OneTriangle());
    ASSERT_TRUE(a && b);
    EXPECT_NE(a->Id(), b->Id());
    EXPECT_EQ(a->VertexCount(), 3);
    EXPECT_EQ(a->TriangleCount(), 1);
    // The input normal was (0, 0, 2).
    EXPECT_FLOAT_EQ(a->Normals()[0].z, 1.0f) << "normals are made unit length";
    EXPECT_EQ(a->GetBounds().min, Vector3(0, 0, 0));
    EXPECT_EQ(a->GetBounds().max, Vector3(1, 1, 0));
    EXPECT_FALSE(a->HasColors());
    MeshRenderer mr(a);
    EXPECT_EQ(mr.sharedMesh, a) << "a renderer shares the mesh, never copies it";
}

// Volume enclosed by the triangles (positive when they face outwards).
float Volume(const Mesh& m) {
    // Each triangle forms a tetrahedron with the origin, and the triple product is six times its
    // signed volume. Parts outside the solid cancel between near and far faces, so the origin may
    // lie anywhere as long as the surface is closed. The sum is divided by 6 once at the end.
    double v = 0;
    const auto& p = m.Positions();
    const auto& i = m.Indices();
    // Testing k + 2 against the size, and not k against the size minus 2, keeps the unsigned
    // arithmetic from wrapping on an empty list.
    for (std::size_t k = 0; k + 2 < i.size(); k += 3) v += Vector3::Dot(p[i[k]], Vector3::Cross(p[i[k + 1]], p[i[k + 2]]));
    return static_cast<float>(v / 6);
}

// Share of vertices whose normal disagrees with the faces around them (winding against normal).
float Disagreeing(const Mesh& m) {
    // One running sum of face normals per vertex, starting at zero.
    std::vector<Vector3> faces(m.Positions().size());
    const auto& p = m.Positions();
    const auto& i = m.Indices();
    for (std::size_t k = 0; k + 2 < i.size(); k += 3) {
        // The cross product is left at its full length, twice the triangle's area, so large faces
        // weigh more than slivers in the sum.
        const Vector3 n = Vector3::Cross(p[i[k + 1]] - p[i[k]], p[i[k + 2]] - p[i[k]]);
        for (int j = 0; j < 3; ++j) faces[i[k + j]] += n;
    }
    int bad = 0;
    // A dot product of zero counts as bad too, which also catches a vertex that no triangle uses,
    // since its sum stays zero.
    for (std::size_t v = 0; v < faces.size(); ++v) bad += Vector3::Dot(faces[v], m.Normals()[v]) <= 0 ? 1 : 0;
    return static_cast<float>(bad) / static_cast<float>(faces.size());
}

TEST(MeshBuilderShapes, EncloseTheirVolumeWithFacesAndNormalsPointingOut) {
    // Away from the origin, so that a missing cap changes the measured volume.
    static const Pose kAside{{0.3f, 0.7f, -0.2f}};
    const Vector2 cupProfile[] = {{0.3f, 0}, {0.3f, 0}, {0.45f, 0.6f}}; // a crease, then a flat top cap
    const Vector2 star[] = {{0, 1},      {0.22f, 0.3f},    {0.95f, 0.31f},   {0.36f, -0.12f}, {0.59f, -0.81f},
                            {0, -0.38f}, {-0.59f, -0.81f}, {-0.36f, -0.12f}, {-0.95f, 0.31f}, {-0.22f, 0.3f}};
    float starArea = 0;
    // Shoelace formula: half the cross product of each pair of neighbouring corners, with the
    // modulo closing the outline from the last corner to the first. The first pair gives 0.5 * (0
    // * 0.3 - 0.22 * 1) = -0.11; clockwise outlines sum to a negative area.
    for (std::size_t k = 0; k < std::size(star); ++k) {
        const Vector2 a = star[k], b = star[(k + 1) % std::size(star)];
        starArea += 0.5f * (a.x * b.y - b.x * a.y);
    }
    starArea = std::abs(starArea); // listed clockwise: the builder takes either winding
    struct Case {
        const char* shape;
        std::function<void(MeshBuilder&)> build;
        float volume;
        float tolerance; // share of the volume; coarse facets cut a little off
    };
    // Volumes follow the textbook formulas. The capsule's 0.6 is the straight part alone, so its
    // two round ends add one full sphere of radius 0.2. The creased lathe is a cone frustum, pi *
    // h / 3 * (r1 * r1 + r1 * r2 + r2 * r2), with h 0.6 and radii 0.3 and 0.45.
    const Case cases[] = {
        {"sphere", [](MeshBuilder& b) { b.Sphere(0.5f, Color::white(), {}, 24, 40); }, 4.0f / 3 * kPi * 0.125f, 0.02f},
        {"ellipsoid stretched by its pose",
         [](MeshBuilder& b) {
             // The pose doubles the x half-axis from 0.5 to 1, hence the factors 1, 0.2 and 0.3;
             // its turn and shift leave the volume unchanged.
             b.Ellipsoid({0.5f, 0.2f, 0.3f}, Color::white(), Pose{{1, 2, 3}, Quaternion::Euler(30, 40, 0), {2, 1, 1}}, 24, 40);
         },
         4.0f / 3 * kPi * 1.0f * 0.2f * 0.3f, 0.02f},
        {"mirrored sphere",
         [](MeshBuilder& b) {
             // A negative scale on one axis turns triangles inside out. Unless the builder
             // reverses their order, the measured volume comes out negative and the case fails.
             b.Sphere(0.5f, Color::white(), Pose{{}, {}, {-1, 1, 1}}, 24, 40);
         },
         4.0f / 3 * kPi * 0.125f, 0.02f},
        {"capsule", [](MeshBuilder& b) { b.Capsule(0.2f, 0.6f, Color::white(), {}, 32); },
         kPi * 0.04f * 0.6f + 4.0f / 3 * kPi * 0.008f, 0.02f},
        {"cone", [](MeshBuilder& b) { b.Cone(0.5f, 0, 1, Color::white(), kAside, 64); }, kPi * 0.25f / 3, 0.01f},
        {"cylinder (a cone with two caps)", [](MeshBuilder& b) { b.Cone(0.5f, 0.5f, 2, Color::white(), kAside, 64); },
         kPi * 0.25f * 2, 0.01f},
        {"creased lathe with a cap", [&](MeshBuilder& b) { b.Lathe(cupProfile, 64, Color::white(), kAside); },
         kPi * 0.6f / 3 * (0.09f + 0.3f * 0.45f + 0.2025f), 0.01f},
        {"faceted lathe",
         [](MeshBuilder& b) {
             // A pyramid up to height 0.6, then a frustum to 0.8 that needs a flat cap at radius
             // 0.3. An octagon of corner radius r has area 0.5 * 8 * sin(45 degrees) * r * r,
             // about 2.83 * r * r, so the total is near 0.234.
             const Vector2 gem[] = {{0, 0}, {0.5f, 0.6f}, {0.3f, 0.8f}};
             b.Lathe(gem, 8, Color::white(), kAside, true);
         },
         // eight-sided: the polygon's area, not the circle's
         0.5f * 8 * std::sin(2 * kPi / 8) * (0.25f * 0.6f / 3 + 0.2f / 3 * (0.25f + 0.5f * 0.3f + 0.09f)), 0.01f},
        {"torus", [](MeshBuilder& b) { b.Torus(0.4f, 0.1f, Color::white(), {}, 64, 24); }, 2 * kPi * kPi * 0.4f * 0.01f, 0.02f},
        {"deformed sphere",
         [](MeshBuilder& b) {
             // The function's result multiplies the radius, so a constant 1.2 scales the volume by
             // 1.2 cubed, 1.728.
             b.DeformedSphere(
                 0.5f, [](Vector3) { return 1.2f; }, Color::white(), {}, 24, 40);
         },
         4.0f / 3 * kPi * 0.125f * 1.728f, 0.02f},
        {"extruded star (concave)", [&](MeshBuilder& b) { b.Extrude(star, 0.2f, Color::white(), kAside); }, starArea * 0.2f,
         0.001f},
        {"extruded star, mirrored",
         [&](MeshBuilder& b) {
             b.Extrude(star, 0.2f, Color::white(), Pose{{}, {}, {1, -1, 1}});
         },
         starArea * 0.2f, 0.001f},
    };
    for (const Case& c : cases) {
        MeshBuilder b;
        c.build(b);
        std::string error;
        auto m = b.Build(c.shape, &error);
        ASSERT_TRUE(m) << c.shape << ": " << error;
        // The volume is signed, so a shape that is wholly inside out fails here even when its size
        // is right.
        EXPECT_NEAR(Volume(*m), c.volume, c.volume * c.tolerance) << c.shape;
        EXPECT_EQ(Disagreeing(*m), 0.0f) << c.shape << ": faces wound against their normals";
    }
}

TEST(MeshBuilderShapes, NormalsAreTheSurfacesOwn) {
    // A sphere's normals point from its centre; an ellipsoid's along its gradient; a torus's from
    // the tube's centre line; a cone's side leans by its slope.
    struct Case {
        const char* shape;
        std::function<void(MeshBuilder&)> build;
        // Takes a vertex's position and the mesh's own normal there, and returns the direction
        // wanted. It need not have unit length, as the loop normalises it.
        std::function<Vector3(Vector3, Vector3)> expected;
        float maxDegrees;
    };
    const Case cases[] = {
        {"sphere",
         [](MeshBuilder& b) {
             b.Sphere(0.5f, Color::white(), Pose{{1, 0, 0}});
         },
         [](Vector3 p, Vector3) {
             return p - Vector3{1, 0, 0};
         },
         6},
        {"ellipsoid",
         [](MeshBuilder& b) {
             b.Ellipsoid({0.6f, 0.2f, 0.3f}, Color::white(), {}, 32, 48);
         },
         [](Vector3 p, Vector3) {
             // The gradient of x*x/a*a + y*y/b*b + z*z/c*c, where the divisors are the squared
             // half-axes 0.36, 0.04 and 0.09. The common factor 2 is dropped because only the
             // direction counts.
             return Vector3{p.x / 0.36f, p.y / 0.04f, p.z / 0.09f};
         },
         6},
        {"torus", [](MeshBuilder& b) { b.Torus(0.4f, 0.1f, Color::white(), {}, 48, 16); },
         [](Vector3 p, Vector3) {
             // Takes away the nearest point on the circle of radius 0.4 that runs through the
             // middle of the tube.
             return p - Vector3{p.x, 0, p.z}.Normalized() * 0.4f;
         },
         8},
        {"cone", [](MeshBuilder& b) { b.Cone(0.5f, 0.25f, 0.25f, Color::white(), {}, 48); },
         [](Vector3 p, Vector3 n) {
             // The caps have vertices of their own where they meet the side.
             if (std::abs(n.y) > 0.99f) return Vector3{0, p.y < 0.125f ? -1.0f : 1.0f, 0};
             // The radius shrinks by 0.25 over a height of 0.25, so outward and upward parts are
             // equal. Side normals have a y near 0.71, well under the 0.99 that marks a cap.
             return Vector3{p.x, 0, p.z}.Normalized() + Vector3{0, 1, 0}; // the side leans 45 degrees
         },
         3},
    };
    for (const Case& c : cases) {
        MeshBuilder b;
        c.build(b);
        auto m = b.Build(c.shape);
        ASSERT_TRUE(m) << c.shape;
        float worst = 0;
        for (int v = 0; v < m->VertexCount(); ++v) {
            const Vector3 e = c.expected(m->Positions()[v], m->Normals()[v]).Normalized();
            // Rounding can push the dot product just past 1, where acos gives NaN; std::max would
            // then keep the old worst value and hide the vertex.
            const float cosA = std::clamp(Vector3::Dot(e, m->Normals()[v]), -1.0f, 1.0f);
            worst = std::max(worst, std::acos(cosA) * 180 / kPi);
        }
        EXPECT_LT(worst, c.maxDegrees) << c.shape;
    }
}

TEST(MeshBuilderShapes, ColoursFollowTheShapesOwnCoordinatesAndFacetsStayFlat) {
    MeshBuilder b;
    // A belly: white where the sphere faces -z in its own coordinates, whatever the pose.
    b.Sphere(0.5f, Paint([](Vector3 p, Vector3) { return p.z < 0 ? Color::white() : Color::red(); }),
             Pose{{0, 0, 0}, Quaternion::Euler(0, 180, 0)});
    auto m = b.Build("belly");
    ASSERT_TRUE(m && m->HasColors());
    for (int v = 0; v < m->VertexCount(); ++v) {
        const float z = m->Positions()[v].z; // turned half round: the belly now faces +z
        // Vertices near the colour border are skipped, since rounding in the half turn may put
        // them on either side of zero.
        if (std::abs(z) < 0.05f) continue;
        EXPECT_EQ(m->Colors()[v] == Color::white(), z > 0) << v;
    }

    MeshBuilder g;
    // This profile ends on the axis, so it closes its own top.
    const Vector2 gem[] = {{0, 0}, {0.5f, 0.6f}, {0.3f, 0.8f}, {0, 0.8f}};
    g.Lathe(gem, 8, Color::white(), {}, true);
    auto f = g.Build("gem");
    ASSERT_TRUE(f);
    const auto& p = f->Positions();
    const auto& i = f->Indices();
    for (std::size_t k = 0; k + 2 < i.size(); k += 3) {
        const Vector3 n = Vector3::Cross(p[i[k + 1]] - p[i[k]], p[i[k + 2]] - p[i[k]]).Normalized();
        // The three corners must carry the normal of their own facet, to within about 2.6 degrees.
        // Normals smoothed across the edges of eight sides would miss that by far.
        for (int j = 0; j < 3; ++j) EXPECT_GT(Vector3::Dot(n, f->Normals()[i[k + j]]), 0.999f) << "facet " << k / 3;
    }
}

TEST(MeshBuilderShapes, ATubeFollowsItsPathWithRoundEnds) {
    MeshBuilder b;
    const Vector3 path[] = {{0, 0, 0}, {0, 0.5f, 0}, {0.5f, 1, 0}, {1, 1, 0}};
    const float radii[] = {0.1f, 0.08f, 0.06f, 0.05f};
    b.Tube(path, radii, Color::white(), {}, 12);
    auto m = b.Build("tube");
    ASSERT_TRUE(m);
    const Bounds& bb = m->GetBounds();
    EXPECT_NEAR(bb.min.y, -0.1f, 0.01f) << "the round start reaches one radius below the path";
    EXPECT_NEAR(bb.max.x, 1.05f, 0.01f) << "and the round end one radius past it";
    // The path stays in the plane z = 0, so the widest radius alone sets the depth.
    EXPECT_NEAR(bb.max.z, 0.1f, 0.01f);
    EXPECT_EQ(Disagreeing(*m), 0.0f);
    // Every vertex of the tube's own wall lies its radius away from the path.
    for (int v = 0; v < m->VertexCount(); ++v) {
        float nearest = 1e9f;
        const Vector3 q = m->Positions()[v];
        for (std::size_t s = 0; s + 1 < std::size(path); ++s) {
            const Vector3 a = path[s], d = path[s + 1] - a;
            // Position of the closest point along the segment, held to 0..1 so that vertices of
            // the round ends are measured from the path's end points and not from a line running
            // past them.
            const float t = std::clamp(Vector3::Dot(q - a, d) / d.SqrMagnitude(), 0.0f, 1.0f);
            nearest = std::min(nearest, Vector3::Distance(q, a + d * t));
        }
        // The limit is the widest radius, 0.1, plus a slack of 0.005.
        EXPECT_LT(nearest, 0.105f) << v;
    }
}

} // namespace
} // namespace pj
