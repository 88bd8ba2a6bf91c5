// Mesh: a triangle mesh of our own (positions, normals, optional per-vertex colours, indices),
// checked once when it is made and read-only afterwards, so any number of renderers share it
// through a shared_ptr and a backend may upload it once and keep it by Id().
// Deliberately no editing after creation and no texture coordinates: meshes here are lit flat
// colours; a changed shape is a new Mesh.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/color.h"
#include "engine/vector.h"

namespace pj {

// An axis-aligned box; an empty one has min above max.
struct Bounds {
    Vector3 min{1, 1, 1};
    Vector3 max{-1, -1, -1};

    bool IsEmpty() const { return min.x > max.x || min.y > max.y || min.z > max.z; }
    Vector3 Center() const { return (min + max) * 0.5f; }
    Vector3 Size() const { return IsEmpty() ? Vector3{} : max - min; }
    void Encapsulate(Vector3 p);
};

class Mesh {
public:
    struct Data {
        std::vector<Vector3> positions;
        std::vector<Vector3> normals; // one per position, any non-zero length (made unit here)
        std::vector<Color> colors; // empty, or one per position (multiplies the material colour)
        std::vector<std::uint32_t> indices; // three per triangle
    };

    // Checks and freezes `data`. nullptr, with the reason in `error`, when it is not a set of
    // triangles: no triangle, a count not a multiple of three, an index past the vertices, a
    // normal or colour list of another length, a zero or non-finite normal, a non-finite position.
    static std::shared_ptr<const Mesh> Create(std::string name, Data data, std::string* error = nullptr);

    const std::string& Name() const { return name_; }
    // Unique per mesh made in this process: a key a renderer's cache can trust after a mesh is gone.
    std::uint64_t Id() const { return id_; }
    const std::vector<Vector3>& Positions() const { return data_.positions; }
    const std::vector<Vector3>& Normals() const { return data_.normals; }
    const std::vector<Color>& Colors() const { return data_.colors; }
    const std::vector<std::uint32_t>& Indices() const { return data_.indices; }
    bool HasColors() const { return !data_.colors.empty(); }
    int VertexCount() const { return static_cast<int>(data_.positions.size()); }
    int TriangleCount() const { return static_cast<int>(data_.indices.size() / 3); }
    const Bounds& GetBounds() const { return bounds_; }

    Mesh(const Mesh&) = delete;
    Mesh& operator=(const Mesh&) = delete;

private:
    struct Key {}; // only Create makes meshes, yet make_shared needs a public constructor
public:
    explicit Mesh(Key) {}

private:
    std::string name_;
    std::uint64_t id_ = 0;
    Data data_;
    Bounds bounds_;
};

} // namespace pj
