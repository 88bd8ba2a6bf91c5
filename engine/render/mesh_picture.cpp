// MeshPictures: the registry, with pictures made on first use.
#include "engine/render/mesh_picture.h"

#include <map>
#include <optional>

namespace pj {

namespace {

// Maps names to maker functions and the pictures they produce, in one process-wide map. Register
// stores a maker with no picture yet, Find fills the slot on demand, and Has looks without making
// anything. Find returns a pointer into the slot, so registering that name again or clearing the
// registry invalidates it.
struct Slot {
    MeshPictures::Maker make;
    std::optional<MeshPicture> made;
};

std::map<std::string, Slot, std::less<>>& Registry() {
    static std::map<std::string, Slot, std::less<>> registry;
    return registry;
}

std::uint64_t& GenerationSlot() {
    static std::uint64_t generation = 1;
    return generation;
}

} // namespace

Bounds MeshPicture::GetBounds() const {
    Bounds out;
    for (const MeshPart& part : parts) {
        if (!part.mesh) continue;
        const Bounds& b = part.mesh->GetBounds();
        // A turned box can reach furthest at any corner, so all eight are tried. Bits 0, 1 and 2
        // pick max for x, y and z: corner 5 is max.x, min.y, max.z.
        for (int corner = 0; corner < 8; ++corner)
            out.Encapsulate(part.pose.Point(
                {corner & 1 ? b.max.x : b.min.x, corner & 2 ? b.max.y : b.min.y, corner & 4 ? b.max.z : b.min.z}));
    }
    return out;
}

void MeshPictures::Register(std::string name, Maker make) {
    Registry()[std::move(name)] = Slot{std::move(make), std::nullopt};
    ++GenerationSlot();
}

const MeshPicture* MeshPictures::Find(std::string_view name) {
    auto it = Registry().find(name);
    if (it == Registry().end()) return nullptr;
    Slot& slot = it->second;
    if (!slot.made) slot.made = slot.make ? slot.make() : MeshPicture{};
    return &*slot.made;
}

bool MeshPictures::Has(std::string_view name) { return Registry().find(name) != Registry().end(); }

std::uint64_t MeshPictures::Generation() { return GenerationSlot(); }

void MeshPictures::ClearRegistry() {
    Registry().clear();
    ++GenerationSlot();
}

} // namespace pj
