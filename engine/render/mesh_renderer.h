// MeshRenderer: draws a primitive mesh (cube, sphere, quad, cylinder) or a Mesh of our own
// with one or more materials. `IsEnabled()` is visibility. Materials are shared until
// GetMaterial() copies them; meshes are always shared (they never change).
#pragma once

#include <memory>
#include <vector>

#include "engine/component.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"

namespace pj {

enum class PrimitiveMesh { Cube, Sphere, Quad, Cylinder };

class MeshRenderer : public Component {
public:
    PrimitiveMesh mesh = PrimitiveMesh::Cube;
    // When set, drawn instead of `mesh`, lit the same way; its vertex colours multiply the
    // material colour.
    std::shared_ptr<const Mesh> sharedMesh;
    std::vector<std::shared_ptr<Material>> sharedMaterials;
    int sortingOrder = 0; // transparent draw order tiebreak

    MeshRenderer() = default;
    explicit MeshRenderer(PrimitiveMesh m, std::shared_ptr<Material> mat = nullptr) : mesh(m) {
        if (mat) sharedMaterials.push_back(std::move(mat));
    }
    explicit MeshRenderer(std::shared_ptr<const Mesh> m, std::shared_ptr<Material> mat = nullptr) : sharedMesh(std::move(m)) {
        if (mat) sharedMaterials.push_back(std::move(mat));
    }

    // The first shared material (nullptr when none). Changing it changes every renderer sharing it.
    Material* SharedMaterial() const { return sharedMaterials.empty() ? nullptr : sharedMaterials[0].get(); }
    void SetSharedMaterial(std::shared_ptr<Material> m);
    // This renderer's own first material: copied from the shared one on first call (creates a
    // white one when there is none); later calls return the same copy.
    Material* GetMaterial();
    // Own copies of every material, as GetMaterial() does for the first.
    std::vector<Material*> GetMaterials();
    bool IsVisible() const { return IsActiveAndEnabled(); }

private:
    std::vector<bool> owned_;
};

// Flat image drawn in the world (tile flame, scenery). Size in world units.
class SpriteRenderer : public Component {
public:
    std::string sprite;
    Color color = Color::white();
    Vector2 size{1, 1};
    int sortingOrder = 0;
    bool flipX = false;
};

} // namespace pj
