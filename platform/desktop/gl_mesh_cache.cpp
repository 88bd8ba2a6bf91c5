// GlMeshCache: one interleaved buffer per mesh (position, normal, colour as four bytes) and
// 16-bit indices whenever they fit.
#include "platform/desktop/gl_mesh_cache.h"

#include "engine/render/mesh_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace pj::desktop {

namespace {

// Copies engine meshes into vertex and index buffers on first use and hands back the stored copy
// after that. For asks Get for a renderer's own mesh and falls back to the painter's primitive.
// Get looks the mesh up by Id, or packs, uploads and stores a new entry. Entries hold their mesh
// weakly, so the cache keeps none alive, and Collect drops those whose mesh has expired. Init has
// to come before Get, and the GlApi given to it must outlive the cache, as the destructor still
// calls through it.
std::uint8_t Byte(float v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

MeshKind KindOf(PrimitiveMesh m) {
    switch (m) {
        case PrimitiveMesh::Sphere: return MeshKind::Sphere;
        case PrimitiveMesh::Quad: return MeshKind::Quad;
        case PrimitiveMesh::Cylinder: return MeshKind::Cylinder;
        default: return MeshKind::Cube;
    }
}

} // namespace

GlMeshCache::~GlMeshCache() {
    for (auto& [id, e] : entries_) Free(e.gpu);
}

void GlMeshCache::Free(GpuMesh& g) {
    if (gl_ == nullptr) return;
    gl_->DeleteVertexArrays(1, &g.vao);
    gl_->DeleteBuffers(1, &g.vbo);
    gl_->DeleteBuffers(1, &g.ebo);
    g = {};
}

const GpuMesh* GlMeshCache::Get(const std::shared_ptr<const Mesh>& mesh) {
    if (!mesh || gl_ == nullptr) return nullptr;
    if (auto it = entries_.find(mesh->Id()); it != entries_.end()) return &it->second.gpu;

    // A vertex takes 28 bytes: 24 for six floats and 4 for the colour. The attribute offsets
    // below, 0, 12 and 24, depend on this layout.
    constexpr std::size_t kStride = 6 * sizeof(float) + 4;
    const std::size_t n = static_cast<std::size_t>(mesh->VertexCount());
    std::vector<std::uint8_t> verts(n * kStride);
    for (std::size_t i = 0; i < n; ++i) {
        std::uint8_t* v = verts.data() + i * kStride;
        const Vector3 p = mesh->Positions()[i], q = mesh->Normals()[i];
        const float f[6] = {p.x, p.y, p.z, q.x, q.y, q.z};
        std::memcpy(v, f, sizeof f);
        const Color c = mesh->HasColors() ? mesh->Colors()[i] : Color::white();
        const std::uint8_t rgba[4] = {Byte(c.r), Byte(c.g), Byte(c.b), Byte(c.a)};
        std::memcpy(v + sizeof f, rgba, 4);
    }
    Entry e;
    e.mesh = mesh;
    GpuMesh& g = e.gpu;
    gl_->GenVertexArrays(1, &g.vao);
    gl_->BindVertexArray(g.vao);
    gl_->GenBuffers(1, &g.vbo);
    gl_->BindBuffer(GL_ARRAY_BUFFER, g.vbo);
    gl_->BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(verts.size()), verts.data(), GL_STATIC_DRAW);
    gl_->GenBuffers(1, &g.ebo);
    gl_->BindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ebo);
    const std::vector<std::uint32_t>& idx = mesh->Indices();
    // At n = 65535 the highest index is 65534, which still fits in 16 bits. The narrowing relies
    // on indices being below n.
    if (n <= 0xFFFF) {
        std::vector<std::uint16_t> small(idx.begin(), idx.end());
        gl_->BufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(small.size() * 2), small.data(), GL_STATIC_DRAW);
        g.indexType = GL_UNSIGNED_SHORT;
    } else {
        gl_->BufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * 4), idx.data(), GL_STATIC_DRAW);
        g.indexType = GL_UNSIGNED_INT;
    }
    const auto stride = static_cast<GLsizei>(kStride);
    gl_->EnableVertexAttribArray(0);
    gl_->VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
    gl_->EnableVertexAttribArray(1);
    gl_->VertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(3 * sizeof(float)));
    gl_->EnableVertexAttribArray(3);
    // Normalised, so a byte of 255 reads as 1.0 in the shader. Slot 2, the uv of the primitives,
    // stays off here.
    gl_->VertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<void*>(6 * sizeof(float)));
    gl_->BindVertexArray(0);
    g.count = static_cast<int>(idx.size());
    const Bounds& b = mesh->GetBounds();
    g.boxCentre = b.Center();
    g.boxHalf = b.Size() * 0.5f;
    ++uploads_;
    // An unordered_map does not move its elements when it grows, so this pointer holds until
    // Collect erases the entry.
    return &entries_.emplace(mesh->Id(), e).first->second.gpu;
}

const GpuMesh& GlMeshCache::For(const MeshRenderer& renderer, const GlPainter& painter) {
    if (renderer.sharedMesh)
        if (const GpuMesh* g = Get(renderer.sharedMesh)) return *g;
    return painter.Primitive(KindOf(renderer.mesh));
}

void GlMeshCache::Collect() {
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (it->second.mesh.expired()) {
            Free(it->second.gpu);
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
}

} // namespace pj::desktop
