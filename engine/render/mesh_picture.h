// MeshPicture: a still portrait of a few meshes for the UI (a ball's picture in the shop grid
// or on a gift). Pictures are registered by name; an Image whose sprite is that name shows the
// picture, which the renderer draws once into a square texture and keeps. The parts are made
// on first use (Find), so registering many costs nothing until one is shown.
// The headless backend draws nothing: tests see the registry and the names Images carry.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/mesh.h"
#include "engine/render/mesh_builder.h"

namespace pj {

// One mesh of a figure, placed in the figure's own coordinates, with its material's colours.
struct MeshPart {
    std::string name;
    std::shared_ptr<const Mesh> mesh;
    Pose pose;
    Color color = Color::white();
    Color emission = Color::black();
};

struct MeshPicture {
    std::vector<MeshPart> parts;
    // The camera's turn; it looks along its own +z at the middle of the parts, from far enough
    // to hold them all (an orthographic view, so the figure fills the square the same at any size).
    Quaternion view;
    int pixels = 160; // texture side
    float margin = 0.06f; // empty border, as a share of the side

    Bounds GetBounds() const; // of every part's mesh under its pose
};

class MeshPictures {
public:
    using Maker = std::function<MeshPicture()>;
    // `make` runs once, on the first Find of `name`. A new registration replaces the old one.
    static void Register(std::string name, Maker make);
    // The picture registered under `name`, made now if it is not yet; nullptr when none is.
    static const MeshPicture* Find(std::string_view name);
    static bool Has(std::string_view name);
    // Changes whenever a picture is registered or the registry is cleared, so a renderer knows
    // when to look again for a name it found nothing under.
    static std::uint64_t Generation();
    static void ClearRegistry(); // tests
};

} // namespace pj
