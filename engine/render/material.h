// Material: surface settings a renderer reads. Shared by renderers through shared_ptr; use
// MeshRenderer::GetMaterial() for a per-renderer copy. No shaders: the renderer picks one look.
#pragma once

#include <memory>
#include <string>

#include "engine/color.h"

namespace pj {

class Material {
public:
    std::string name;
    Color color = Color::white(); // alpha < 1 draws transparent
    Color emissionColor = Color::black(); // added light; black = none
    std::string texture; // sprite/texture name; "" = plain colour
    bool transparent = false; // draw in the blended pass even at alpha 1

    Material() = default;
    explicit Material(std::string n, Color c = Color::white()) : name(std::move(n)), color(c) {}

    static std::shared_ptr<Material> Make(std::string n, Color c = Color::white()) {
        return std::make_shared<Material>(std::move(n), c);
    }
    std::shared_ptr<Material> Clone() const { return std::make_shared<Material>(*this); }
};

} // namespace pj
