// Mesh: the checks that make a mesh safe to draw and upload.
#include "engine/render/mesh.h"

#include <atomic>
#include <cmath>

namespace pj {

// The first point replaces the inverted starting box outright; widening it instead would leave its
// corners at 1 and -1 in the result.
void Bounds::Encapsulate(Vector3 p) {
    if (IsEmpty()) {
        min = max = p;
        return;
    }
    min = {std::fmin(min.x, p.x), std::fmin(min.y, p.y), std::fmin(min.z, p.z)};
    max = {std::fmax(max.x, p.x), std::fmax(max.y, p.y), std::fmax(max.z, p.z)};
}

namespace {

bool Finite(Vector3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Returns false so that Check can report and leave in one statement; a null `error` only drops the
// text.
bool Fail(std::string* error, const std::string& name, const std::string& why) {
    if (error) *error = "mesh '" + name + "': " + why;
    return false;
}

// Takes the data by reference because it also rescales the normals to unit length. The counts are
// compared before the vertex loop, which indexes normals by position.
bool Check(const std::string& name, Mesh::Data& d, std::string* error) {
    const std::size_t n = d.positions.size();
    if (d.indices.empty()) return Fail(error, name, "no triangles");
    if (d.indices.size() % 3 != 0)
        return Fail(error, name, "index count " + std::to_string(d.indices.size()) + " is not a multiple of 3");
    if (d.normals.size() != n)
        return Fail(error, name, std::to_string(d.normals.size()) + " normals for " + std::to_string(n) + " positions");
    if (!d.colors.empty() && d.colors.size() != n)
        return Fail(error, name, std::to_string(d.colors.size()) + " colours for " + std::to_string(n) + " positions");
    for (std::uint32_t i : d.indices)
        if (i >= n) return Fail(error, name, "index " + std::to_string(i) + " past the " + std::to_string(n) + " vertices");
    for (std::size_t i = 0; i < n; ++i) {
        if (!Finite(d.positions[i])) return Fail(error, name, "position " + std::to_string(i) + " is not finite");
        const float len = d.normals[i].Magnitude();
        // Written as !(len > ...) so that a NaN length fails as well as a zero one.
        if (!Finite(d.normals[i]) || !(len > 1e-12f))
            return Fail(error, name, "normal " + std::to_string(i) + " has no direction");
        d.normals[i] = d.normals[i] / len;
    }
    return true;
}

} // namespace

std::shared_ptr<const Mesh> Mesh::Create(std::string name, Data data, std::string* error) {
    if (!Check(name, data, error)) return nullptr;
    // Starts at 1, so 0 stays the value of a mesh not yet numbered. Being atomic, it gives two
    // threads different ids.
    static std::atomic<std::uint64_t> next{1};
    auto m = std::make_shared<Mesh>(Key{});
    m->name_ = std::move(name);
    m->id_ = next++;
    // Must run before the move below, which takes the positions away.
    for (const Vector3& p : data.positions) m->bounds_.Encapsulate(p);
    m->data_ = std::move(data);
    return m;
}

} // namespace pj
