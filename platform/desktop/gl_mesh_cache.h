// GlMeshCache: the GPU copies of meshes of our own (engine Mesh), uploaded the first time a
// renderer meets one and kept by the mesh's Id; a copy is freed once its mesh is gone.
// For(renderer) gives what to draw for a MeshRenderer: its own mesh, else the painter's primitive.
// Deliberately no streaming or editing: a Mesh never changes once made.
#pragma once

#include "engine/render/mesh.h"
#include "platform/desktop/gl_painter.h"

#include <cstdint>
#include <memory>
#include <unordered_map>

namespace pj {
class MeshRenderer;
}

namespace pj::desktop {

class GlMeshCache {
public:
    GlMeshCache() = default;
    ~GlMeshCache();
    GlMeshCache(const GlMeshCache&) = delete;
    GlMeshCache& operator=(const GlMeshCache&) = delete;

    void Init(const GlApi& gl) { gl_ = &gl; }
    // The GPU copy of `mesh`, uploaded now if it is new; nullptr when there is no GL.
    const GpuMesh* Get(const std::shared_ptr<const Mesh>& mesh);
    // What `renderer` draws: its own mesh when it has one, else its primitive.
    const GpuMesh& For(const MeshRenderer& renderer, const GlPainter& painter);
    // Frees the copies of meshes nobody holds any more. Cheap; once a frame is plenty.
    void Collect();

    int Size() const { return static_cast<int>(entries_.size()); }
    int Uploads() const { return uploads_; }

private:
    struct Entry {
        std::weak_ptr<const Mesh> mesh;
        GpuMesh gpu;
    };
    void Free(GpuMesh& gpu);

    const GlApi* gl_ = nullptr;
    std::unordered_map<std::uint64_t, Entry> entries_;
    int uploads_ = 0;
};

} // namespace pj::desktop
