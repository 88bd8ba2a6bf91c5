// MeshRenderer material instancing: GetMaterial() copies the shared material once, so tinting
// one tile does not tint every tile that shares it.
#include "engine/render/mesh_renderer.h"

namespace pj {

// Hands out per-renderer material copies, tracked by flags in owned_, which runs parallel to
// sharedMaterials. The getters clone into the slot itself, so SharedMaterial() returns the copy
// from then on, and a set flag prevents a second clone. SetSharedMaterial clears the flag of slot
// 0, so the next getter call clones the new material.
void MeshRenderer::SetSharedMaterial(std::shared_ptr<Material> m) {
    if (sharedMaterials.empty()) sharedMaterials.push_back(nullptr);
    sharedMaterials[0] = std::move(m);
    if (owned_.size() < sharedMaterials.size()) owned_.resize(sharedMaterials.size(), false);
    owned_[0] = false;
}

Material* MeshRenderer::GetMaterial() {
    if (sharedMaterials.empty()) sharedMaterials.push_back(nullptr);
    // sharedMaterials is public and may have grown since the last call; added slots start as not
    // owned.
    if (owned_.size() < sharedMaterials.size()) owned_.resize(sharedMaterials.size(), false);
    if (!owned_[0]) {
        sharedMaterials[0] = sharedMaterials[0] ? sharedMaterials[0]->Clone() : std::make_shared<Material>("Default");
        owned_[0] = true;
    }
    return sharedMaterials[0].get();
}

std::vector<Material*> MeshRenderer::GetMaterials() {
    if (owned_.size() < sharedMaterials.size()) owned_.resize(sharedMaterials.size(), false);
    std::vector<Material*> out;
    for (size_t i = 0; i < sharedMaterials.size(); ++i) {
        if (!owned_[i]) {
            sharedMaterials[i] = sharedMaterials[i] ? sharedMaterials[i]->Clone() : std::make_shared<Material>("Default");
            owned_[i] = true;
        }
        out.push_back(sharedMaterials[i].get());
    }
    return out;
}

} // namespace pj
