// MeshBuilder: every shape is a grid of points (or a flat outline); normals come from the
// grid's faces, so a shape needs only its points.
#include "engine/render/mesh_builder.h"

#include <algorithm>
#include <cmath>

namespace pj {

namespace {

constexpr float kPi = 3.14159265358979f;

// Signed area of a closed outline (positive when counter-clockwise).
float Area(std::span<const Vector2> p) {
    // Shoelace sum over each edge, the last joining the first. The unit square (0,0), (1,0),
    // (1,1), (0,1) adds 0 + 1 + 1 + 0, so its area is +1; listed backwards it is -1.
    float a = 0;
    for (std::size_t i = 0; i < p.size(); ++i) {
        const Vector2 q = p[i], r = p[(i + 1) % p.size()];
        a += q.x * r.y - r.x * q.y;
    }
    return 0.5f * a;
}

// Twice the signed area of abc: positive when c lies to the left of the line from a to b.
float Cross2(Vector2 a, Vector2 b, Vector2 c) { return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x); }

// Expects a counter-clockwise triangle. A point on an edge counts as inside, so an ear that
// another corner touches is refused.
bool Inside(Vector2 p, Vector2 a, Vector2 b, Vector2 c) {
    return Cross2(a, b, p) >= 0 && Cross2(b, c, p) >= 0 && Cross2(c, a, p) >= 0;
}

// Ear clipping of a counter-clockwise outline into triangles (indices into the outline).
std::vector<int> Triangulate(std::span<const Vector2> p) {
    // `left` holds the corners not yet cut off. Each cut removes one corner and gives one
    // triangle, so five corners take two cuts plus the final three: 3 triangles.
    std::vector<int> left(p.size()), out;
    for (std::size_t i = 0; i < p.size(); ++i) left[i] = static_cast<int>(i);
    std::size_t guard = 0;
    while (left.size() > 3 && guard++ < 4 * p.size() * p.size()) {
        bool clipped = false;
        for (std::size_t i = 0; i < left.size(); ++i) {
            const int a = left[(i + left.size() - 1) % left.size()], b = left[i], c = left[(i + 1) % left.size()];
            // Straight corners are passed over here too, as their triangle has no area.
            if (Cross2(p[a], p[b], p[c]) <= 1e-9f) continue; // a reflex corner is no ear
            bool empty = true;
            // Cutting this corner is right only if no other remaining corner lies in its triangle;
            // otherwise the triangle would cover ground outside the outline.
            for (int k : left)
                if (k != a && k != b && k != c && Inside(p[k], p[a], p[b], p[c])) {
                    empty = false;
                    break;
                }
            if (!empty) continue;
            out.insert(out.end(), {a, b, c});
            left.erase(left.begin() + static_cast<std::ptrdiff_t>(i));
            clipped = true;
            break;
        }
        if (!clipped) break; // a self-crossing outline: what is left is dropped
    }
    // The last three need no ear test. After an early stop more than three remain, and nothing is
    // added for them.
    if (left.size() == 3) out.insert(out.end(), {left[0], left[1], left[2]});
    return out;
}

} // namespace

// Dividing by the scale keeps a normal square to a stretched surface. With scale (2,1,1) the
// tangent (1,-1,0) becomes (2,-1,0), and the normal (1,1,0) becomes (0.5,1,0) before it is made
// unit: their dot product is still 0. A zero scale is replaced by 1e-6, so the flattened axis
// dominates instead of dividing by zero.
Vector3 Pose::Normal(Vector3 n) const {
    const Vector3 inv{n.x / (scale.x != 0 ? scale.x : 1e-6f), n.y / (scale.y != 0 ? scale.y : 1e-6f),
                      n.z / (scale.z != 0 ? scale.z : 1e-6f)};
    return (rotation * inv).Normalized();
}

// The inner position goes through the whole outer pose, while rotations and scales simply
// multiply. An unturned outer pose at (1,0,0) with scale 2 puts an inner position (0,3,0) at
// (1,6,0).
Pose Pose::Then(const Pose& inner) const {
    return {Point(inner.position), rotation * inner.rotation, Vector3::Scale(scale, inner.scale)};
}

// Adds to all three lists together, so they keep the equal lengths that Mesh::Create demands. The
// paint sees the point and normal before the pose, so a pattern stays with its shape wherever that
// is placed.
std::uint32_t MeshBuilder::Vertex(Vector3 local, Vector3 normal, const Paint& paint, const Pose& pose) {
    data_.positions.push_back(pose.Point(local));
    data_.normals.push_back(pose.Normal(normal));
    data_.colors.push_back(paint.Of(local, normal));
    return static_cast<std::uint32_t>(data_.positions.size() - 1);
}

// The corners must be indices already returned by Vertex, and `pose` the one those vertices were
// placed with, or the mirror test below would not match them.
void MeshBuilder::Triangle(std::uint32_t a, std::uint32_t b, std::uint32_t c, const Pose& pose) {
    // A mirroring pose turns the winding over; put it back so faces keep facing out.
    if (pose.Mirrors()) std::swap(b, c);
    data_.indices.insert(data_.indices.end(), {a, b, c});
}

// `rows` and `columns` count the strips of faces, not the points. Faces point outwards when rows
// go up and columns turn from x towards z; the shapes below order their points to suit.
void MeshBuilder::Grid(const std::vector<Vector3>& pts, int rows, int columns, bool closed, const Paint& paint, const Pose& pose,
                       bool faceted, bool ring) {
    const int perRow = closed ? columns : columns + 1;
    const int stored = ring ? rows : rows + 1;
    // The remainder matters only for a ring: with 12 stored rows, row 12 reads row 0 again.
    // Otherwise the highest row asked for is `rows`, which is itself stored.
    auto at = [&](int r, int c) -> const Vector3& { return pts[static_cast<std::size_t>((r % stored) * perRow + c)]; };
    auto row = [&](int r) { return r % stored; };
    auto col = [&](int c) { return closed ? c % columns : c; };
    if (faceted) {
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c) {
                const Vector3 a = at(r, col(c)), b = at(r, col(c + 1)), cc = at(r + 1, col(c + 1)), d = at(r + 1, col(c));
                // The diagonals still span the face when one side has shrunk to a point, as at a
                // cone's tip, where a single edge pair could give zero.
                Vector3 n = Vector3::Cross(cc - a, b - d); // the quad's own normal, from its diagonals
                // Rows that repeat a profile point give quads without area, which have no normal
                // to offer.
                if (n.SqrMagnitude() < 1e-14f) continue;
                n = n.Normalized();
                const Vector3 mid = (a + b + cc + d) * 0.25f;
                const Paint flat(paint.Of(mid, n)); // one colour per facet keeps it cut
                // Each half is left out when one of its edges has no length. Where row r is a tip,
                // a equals b and only the lower half is drawn; where row r + 1 is one, c and d
                // meet and only the upper half is.
                const bool lower = (d - a).SqrMagnitude() > 1e-14f && (cc - d).SqrMagnitude() > 1e-14f;
                const bool upper = (b - a).SqrMagnitude() > 1e-14f && (cc - b).SqrMagnitude() > 1e-14f;
                // Vertices are shared between the two halves of a facet but not with its
                // neighbours, so each facet keeps its own flat normal.
                const std::uint32_t ia = Vertex(a, n, flat, pose), ic = Vertex(cc, n, flat, pose);
                if (lower) Triangle(ia, Vertex(d, n, flat, pose), ic, pose);
                if (upper) Triangle(ia, ic, Vertex(b, n, flat, pose), pose);
            }
        return;
    }
    // Local vertices: one per grid point, or one for a row that has shrunk to a point.
    std::vector<int> id(pts.size());
    std::vector<Vector3> local;
    local.reserve(pts.size());
    for (int r = 0; r < stored; ++r) {
        float spread = 0;
        // The largest squared distance from the row's first point. Below 1e-12, that is within a
        // millionth of a unit, the row counts as one point.
        for (int c = 1; c < perRow; ++c) spread = std::max(spread, (at(r, c) - at(r, 0)).SqrMagnitude());
        const bool point = spread < 1e-12f;
        for (int c = 0; c < perRow; ++c) {
            if (!point || c == 0) local.push_back(point ? at(r, 0) : at(r, c));
            // In a row that is a point, only column 0 stored a vertex, so every column gets that
            // same index. This lets `face` recognise collapsed triangles by equal indices.
            id[static_cast<std::size_t>(r * perRow + c)] = static_cast<int>(local.size()) - 1;
        }
    }
    std::vector<int> tris;
    // `normals` sums the faces round each point; `first` remembers the first face, for use when
    // the sum cancels.
    std::vector<Vector3> normals(local.size()), first(local.size());
    auto face = [&](int a, int b, int c) {
        // At a pole one half of each quad has two equal corners and is dropped here.
        if (a == b || b == c || a == c) return;
        const Vector3 n = Vector3::Cross(local[static_cast<std::size_t>(b)] - local[static_cast<std::size_t>(a)],
                                         local[static_cast<std::size_t>(c)] - local[static_cast<std::size_t>(a)]);
        // Faces between two repeated rows have no area and are dropped. The rows then get normals
        // only from their own side, which is what makes a point given twice a sharp crease.
        if (n.SqrMagnitude() < 1e-16f) return;
        for (int v : {a, b, c}) {
            normals[static_cast<std::size_t>(v)] += n; // area-weighted
            if (first[static_cast<std::size_t>(v)].SqrMagnitude() == 0) first[static_cast<std::size_t>(v)] = n;
        }
        tris.insert(tris.end(), {a, b, c});
    };
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            // Corners go round as a, b, c, d, with a and b on this row and d and c on the next.
            // Both triangles run from a to c and turn the same way.
            const int a = id[static_cast<std::size_t>(row(r) * perRow + col(c))];
            const int b = id[static_cast<std::size_t>(row(r) * perRow + col(c + 1))];
            const int cc = id[static_cast<std::size_t>(row(r + 1) * perRow + col(c + 1))];
            const int d = id[static_cast<std::size_t>(row(r + 1) * perRow + col(c))];
            face(a, d, cc);
            face(a, cc, b);
        }
    // Only points some face touches become vertices (a crease's repeated row touches none).
    std::vector<std::uint32_t> out(local.size(), 0);
    std::vector<bool> used(local.size(), false);
    for (int v : tris) used[static_cast<std::size_t>(v)] = true;
    for (std::size_t i = 0; i < local.size(); ++i)
        if (used[i]) {
            // Faces that cancel out (both sides of a blade) leave the first one's direction.
            const Vector3 n = normals[i].SqrMagnitude() > 1e-20f ? normals[i] : first[i];
            // Vertices are emitted only now, when the normals are complete, because the paint may
            // depend on the normal. `out` maps the local index to the index in the mesh.
            out[i] = Vertex(local[i], n.Normalized(), paint, pose);
        }
    for (std::size_t i = 0; i + 2 < tris.size(); i += 3)
        Triangle(out[static_cast<std::size_t>(tris[i])], out[static_cast<std::size_t>(tris[i + 1])],
                 out[static_cast<std::size_t>(tris[i + 2])], pose);
}

// The rim gets vertices of its own with the flat normal, so the edge between a cap and the side
// stays sharp. `ring` must not be empty, since the centre is its average.
void MeshBuilder::Disc(const std::vector<Vector3>& ring, Vector3 normal, const Paint& paint, const Pose& pose) {
    Vector3 centre;
    for (const Vector3& p : ring) centre += p;
    centre = centre / static_cast<float>(ring.size());
    const std::uint32_t c = Vertex(centre, normal, paint, pose);
    std::vector<std::uint32_t> rim;
    for (const Vector3& p : ring) rim.push_back(Vertex(p, normal, paint, pose));
    for (std::size_t i = 0; i < rim.size(); ++i) {
        const std::uint32_t a = rim[i], b = rim[(i + 1) % rim.size()];
        // The cross product is the normal of the wedge in the order centre, next, current. If it
        // points against `normal` the order is swapped, so callers may give the ring in either
        // direction.
        const Vector3 n = Vector3::Cross(ring[(i + 1) % ring.size()] - centre, ring[i] - centre);
        if (Vector3::Dot(n, normal) >= 0) Triangle(c, b, a, pose);
        else Triangle(c, a, b, pose);
    }
}

void MeshBuilder::Lathe(std::span<const Vector2> profile, int segments, const Paint& paint, const Pose& pose, bool faceted) {
    // Too few points or segments add nothing to the mesh, without an error.
    if (profile.size() < 2 || segments < 3) return;
    const int rows = static_cast<int>(profile.size()) - 1;
    std::vector<Vector3> pts;
    pts.reserve(profile.size() * static_cast<std::size_t>(segments));
    for (const Vector2& p : profile)
        for (int s = 0; s < segments; ++s) {
            // Counter-clockwise seen from above, so that the grid's faces point outwards.
            const float th = 2 * kPi * static_cast<float>(s) / static_cast<float>(segments);
            // Radii below zero, which a smoothed profile can swing to near the axis, are held at
            // the axis so the surface does not cross it.
            pts.push_back({std::max(p.x, 0.0f) * std::cos(th), p.y, std::max(p.x, 0.0f) * std::sin(th)});
        }
    // Where the profile climbs, the side faces away from the axis; where it descends, it faces the
    // axis, as the inner wall of a cup needs.
    Grid(pts, rows, segments, true, paint, pose, faceted);
    auto cap = [&](std::size_t row, float outward) {
        // An end on the axis is already closed by the grid.
        if (profile[row].x <= 1e-6f) return;
        std::vector<Vector3> ring(pts.begin() + static_cast<std::ptrdiff_t>(row * static_cast<std::size_t>(segments)),
                                  pts.begin() + static_cast<std::ptrdiff_t>((row + 1) * static_cast<std::size_t>(segments)));
        Disc(ring, {0, outward, 0}, paint, pose);
    };
    // The caps face away from each other along the profile's overall direction. For a cone from y
    // = 0 up to y = 2, `up` is 1: the first cap faces down and the last up.
    const float up = profile.back().y >= profile.front().y ? 1.0f : -1.0f;
    cap(0, -up);
    cap(profile.size() - 1, up);
}

// A unit sphere with the radii folded into the pose's scale, so Pose::Normal corrects the normals.
// A paint function here therefore receives points on the unit sphere, not at the ellipsoid's real
// size.
void MeshBuilder::Ellipsoid(Vector3 radii, const Paint& paint, const Pose& pose, int rings, int segments) {
    DeformedSphere(
        1, [](Vector3) { return 1.0f; }, paint, Pose{pose.position, pose.rotation, Vector3::Scale(pose.scale, radii)}, rings,
        segments);
}

void MeshBuilder::DeformedSphere(float radius, const std::function<float(Vector3)>& shape, const Paint& paint, const Pose& pose,
                                 int rings, int segments) {
    rings = std::max(rings, 3);
    segments = std::max(segments, 3);
    std::vector<Vector3> pts;
    for (int r = 0; r <= rings; ++r) {
        // Rows climb from pole to pole: with 4 rings and radius 1, y runs -1, -0.71, 0, 0.71, 1.
        const float phi = kPi * static_cast<float>(r) / static_cast<float>(rings); // 0 at the bottom
        for (int s = 0; s < segments; ++s) {
            const float th = 2 * kPi * static_cast<float>(s) / static_cast<float>(segments);
            const Vector3 dir{std::sin(phi) * std::cos(th), -std::cos(phi), std::sin(phi) * std::sin(th)};
            // The pole rows get x and z of exactly 0, because the sine of a rounded pi is not
            // quite 0. Grid can then merge each of them into one vertex.
            pts.push_back(r == 0 || r == rings ? Vector3{0, -std::cos(phi) * radius * shape(dir), 0}
                                               : dir * (radius * shape(dir)));
        }
    }
    Grid(pts, rings, segments, true, paint, pose, false);
}

void MeshBuilder::Capsule(float radius, float length, const Paint& paint, const Pose& pose, int segments) {
    std::vector<Vector2> profile;
    // Points per quarter circle follow the segments: 16 segments give 4 steps, so 5 points for
    // each end and 10 in the whole profile.
    const int quarter = std::max(segments / 4, 2);
    for (int i = 0; i <= quarter; ++i) {
        const float a = -0.5f * kPi + 0.5f * kPi * static_cast<float>(i) / static_cast<float>(quarter);
        // The lower arc, centred half a length below the origin. With radius 1 and length 2 it
        // starts at y = -2 and the upper arc ends at y = 2, so the whole height is length plus
        // twice the radius.
        profile.push_back({radius * std::cos(a), -0.5f * length + radius * std::sin(a)});
    }
    // The upper arc starts at full radius again; the step from the lower arc's last point to this
    // one forms the straight side.
    for (int i = 0; i <= quarter; ++i) {
        const float a = 0.5f * kPi * static_cast<float>(i) / static_cast<float>(quarter);
        profile.push_back({radius * std::cos(a), 0.5f * length + radius * std::sin(a)});
    }
    Lathe(profile, segments, paint, pose);
}

void MeshBuilder::Cone(float bottom, float top, float height, const Paint& paint, const Pose& pose, int segments) {
    // Stands on y = 0 rather than being centred like the capsule. Lathe adds the caps, and an end
    // of radius 0 becomes a single tip vertex.
    const Vector2 profile[] = {{bottom, 0}, {top, height}};
    Lathe(profile, segments, paint, pose);
}

void MeshBuilder::Torus(float radius, float tube, const Paint& paint, const Pose& pose, int rings, int segments) {
    rings = std::max(rings, 3);
    segments = std::max(segments, 3);
    std::vector<Vector3> pts;
    // Rows go round the tube (starting inside, going under); columns round the y axis.
    for (int r = 0; r < segments; ++r) {
        // With 4 segments phi is pi, 1.5 pi, 2 pi and 2.5 pi, so y runs 0, tube, 0, -tube, while
        // the distance from the axis goes from radius - tube to radius + tube and back.
        const float phi = kPi + 2 * kPi * static_cast<float>(r) / static_cast<float>(segments);
        for (int s = 0; s < rings; ++s) {
            // The negative angle belongs with the order of the rows: turning only one of them
            // round would make the faces point into the tube.
            const float th = -2 * kPi * static_cast<float>(s) / static_cast<float>(rings);
            const float d = radius + tube * std::cos(phi);
            pts.push_back({d * std::cos(th), -tube * std::sin(phi), d * std::sin(th)});
        }
    }
    // The first row is not repeated in the points; the last argument makes Grid join the final row
    // back to it.
    Grid(pts, segments, rings, true, paint, pose, false, true);
}

void MeshBuilder::Tube(std::span<const Vector3> path, std::span<const float> radii, const Paint& paint, const Pose& pose,
                       int segments) {
    // A radius list of another length than the path adds nothing.
    if (path.size() < 2 || radii.size() != path.size()) return;
    segments = std::max(segments, 3);
    // Frames carried along the path without twisting.
    std::vector<Vector3> tangent(path.size()), normal(path.size());
    // The direction at a point runs from its previous to its next neighbour, which halves the bend
    // there; the two ends use their single segment.
    for (std::size_t i = 0; i < path.size(); ++i)
        tangent[i] = (path[std::min(i + 1, path.size() - 1)] - path[i > 0 ? i - 1 : 0]).Normalized();
    const Vector3 t0 = tangent[0];
    // The starting normal only has to be square to the path. A nearly vertical start uses the x
    // axis instead, since its cross product with up would be close to zero.
    normal[0] = Vector3::Cross(t0, std::abs(t0.y) < 0.9f ? Vector3::up() : Vector3::right()).Normalized();
    for (std::size_t i = 1; i < path.size(); ++i) {
        // Removes the part of the previous normal that lies along the new tangent, so the frame
        // tilts with the path and does not spin. If nothing is left, the previous normal is kept.
        const Vector3 n = normal[i - 1] - tangent[i] * Vector3::Dot(normal[i - 1], tangent[i]);
        normal[i] = n.SqrMagnitude() > 1e-12f ? n.Normalized() : normal[i - 1];
    }
    std::vector<Vector3> pts;
    for (std::size_t i = 0; i < path.size(); ++i) {
        const Vector3 b = Vector3::Cross(tangent[i], normal[i]);
        for (int s = 0; s < segments; ++s) {
            const float th = 2 * kPi * static_cast<float>(s) / static_cast<float>(segments);
            // The minus makes the columns turn the way Grid expects: for a path going up with its
            // normal along x, they go from x towards z.
            pts.push_back(path[i] + (normal[i] * std::cos(th) - b * std::sin(th)) * radii[i]);
        }
    }
    Grid(pts, static_cast<int>(path.size()) - 1, segments, true, paint, pose, false);
    // Whole spheres close the ends, their inner halves hidden in the tube. An end of radius 0 has
    // already closed to a point. A paint function sees path coordinates along the tube but
    // unit-sphere points on these ends.
    for (std::size_t end : {std::size_t{0}, path.size() - 1})
        if (radii[end] > 1e-6f)
            Ellipsoid({radii[end], radii[end], radii[end]}, paint, pose.Then(Pose{path[end]}), std::max(3, segments / 2),
                      segments);
}

void MeshBuilder::Extrude(std::span<const Vector2> outline, float depth, const Paint& paint, const Pose& pose) {
    if (outline.size() < 3) return;
    std::vector<Vector2> p(outline.begin(), outline.end());
    // Triangulate and the edge normals below both rely on a counter-clockwise outline.
    if (Area(p) < 0) std::reverse(p.begin(), p.end());
    const std::size_t n = p.size();
    const float zf = -0.5f * depth, zb = 0.5f * depth;
    const std::vector<int> tri = Triangulate(p);
    for (float z : {zf, zb}) {
        const Vector3 nrm{0, 0, z < 0 ? -1.0f : 1.0f};
        // Taken before the outline's points are added, to turn outline indices into mesh indices:
        // with 10 vertices already present, corner 2 becomes vertex 12.
        const auto base = static_cast<std::uint32_t>(data_.positions.size());
        for (const Vector2& q : p) Vertex({q.x, q.y, z}, nrm, paint, pose);
        for (std::size_t i = 0; i + 2 < tri.size(); i += 3) {
            const auto a = base + static_cast<std::uint32_t>(tri[i]), b = base + static_cast<std::uint32_t>(tri[i + 1]),
                       c = base + static_cast<std::uint32_t>(tri[i + 2]);
            // Triangulate's order faces +z, so the side at negative z takes its triangles the
            // other way round.
            if (z < 0) Triangle(a, c, b, pose);
            else Triangle(a, b, c, pose);
        }
    }
    // Sides: each edge's outward normal, shared with the next edge's where the bend is gentle.
    auto edgeNormal = [&](std::size_t i) {
        // A quarter turn clockwise of the edge, which points out of a counter-clockwise outline:
        // the bottom edge (1,0) of a square gives (0,-1).
        const Vector2 d = p[(i + 1) % n] - p[i];
        return Vector3{d.y, -d.x, 0}.Normalized();
    };
    // Compared with the dot product of two unit normals, where larger means a gentler bend. cos 50
    // is about 0.64: a square's corner gives 0 and stays sharp, while a 30 degree bend gives 0.87
    // and is smoothed.
    const float smooth = std::cos(50.0f * kPi / 180.0f);
    for (std::size_t i = 0; i < n; ++i) {
        const Vector3 e = edgeNormal(i), prev = edgeNormal((i + n - 1) % n), next = edgeNormal((i + 1) % n);
        const Vector3 na = Vector3::Dot(e, prev) > smooth ? (e + prev).Normalized() : e;
        const Vector3 nb = Vector3::Dot(e, next) > smooth ? (e + next).Normalized() : e;
        const Vector2 a = p[i], b = p[(i + 1) % n];
        // Every edge has four vertices of its own. At a gentle bend both edges work out the same
        // averaged normal, so the shading runs on without a shared vertex; at a sharp one the
        // normals differ.
        const std::uint32_t af = Vertex({a.x, a.y, zf}, na, paint, pose), bf = Vertex({b.x, b.y, zf}, nb, paint, pose),
                            bb = Vertex({b.x, b.y, zb}, nb, paint, pose), ab = Vertex({a.x, a.y, zb}, na, paint, pose);
        Triangle(af, bf, bb, pose);
        Triangle(af, bb, ab, pose);
    }
}

std::vector<Vector2> MeshBuilder::Smooth(std::span<const Vector2> p, int perSegment) {
    std::vector<Vector2> out;
    if (p.empty()) return out;
    perSegment = std::max(perSegment, 1);
    // Points closer than 1e-7 count as one point given twice.
    auto same = [&](std::size_t a, std::size_t b) { return (p[a] - p[b]).Magnitude() < 1e-7f; };
    out.push_back(p[0]);
    for (std::size_t i = 0; i + 1 < p.size(); ++i) {
        if (same(i, i + 1)) { // a corner: keep the repeat, bend nothing across it
            out.push_back(p[i + 1]);
            continue;
        }
        // Neighbours past a corner or an end are mirrored, so the curve leaves it straight.
        const Vector2 a = (i > 0 && !same(i - 1, i)) ? p[i - 1] : p[i] * 2 - p[i + 1];
        // The mirrored neighbour continues the segment at equal length: after (1,0) and (3,0) it
        // is (5,0).
        const Vector2 d = (i + 2 < p.size() && !same(i + 1, i + 2)) ? p[i + 2] : p[i + 1] * 2 - p[i];
        const Vector2 b = p[i], c = p[i + 1];
        // Starts at 1 because the span's first point is already in `out`; at t = 1 the formula
        // gives exactly c. Without repeats, 4 points at 8 per segment make 1 + 3 * 8 = 25.
        for (int s = 1; s <= perSegment; ++s) {
            const float t = static_cast<float>(s) / static_cast<float>(perSegment), t2 = t * t, t3 = t2 * t;
            out.push_back((b * 2 + (c - a) * t + (a * 2 - b * 5 + c * 4 - d) * t2 + (b * 3 - a - c * 3 + d) * t3) * 0.5f);
        }
    }
    return out;
}

// Colours are copied as already painted; only positions and normals go through the pose. `other`
// must be a different builder, as the loop runs to its size while this one grows.
void MeshBuilder::Append(const MeshBuilder& other, const Pose& pose) {
    const auto base = static_cast<std::uint32_t>(data_.positions.size());
    const Mesh::Data& o = other.data_;
    for (std::size_t i = 0; i < o.positions.size(); ++i) {
        data_.positions.push_back(pose.Point(o.positions[i]));
        data_.normals.push_back(pose.Normal(o.normals[i]));
        data_.colors.push_back(o.colors[i]);
    }
    // Going through Triangle puts the winding right again when `pose` mirrors.
    for (std::size_t i = 0; i + 2 < o.indices.size(); i += 3)
        Triangle(base + o.indices[i], base + o.indices[i + 1], base + o.indices[i + 2], pose);
}

// Passes a copy of the data, so the builder can go on adding shapes and build again; each
// successful call gives a new mesh with its own id.
std::shared_ptr<const Mesh> MeshBuilder::Build(std::string name, std::string* error) const {
    return Mesh::Create(std::move(name), data_, error);
}

} // namespace pj
