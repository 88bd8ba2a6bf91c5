// GlPictureCache: the textures of mesh pictures (engine MeshPictures). Before a frame, visible
// Images whose sprite names a picture not drawn yet get it drawn, a few per frame so a screen
// full of them fills in over some frames without a stall: lit like the world, into an offscreen
// target at twice the size, averaged down with soft edges and kept as a texture. Texture(sprite)
// gives it to the UI pass. A new registration redraws on demand.
// Deliberately no redrawing while shown: a picture is a still.
#pragma once

#include "platform/desktop/gl_mesh_cache.h"
#include "platform/desktop/gl_painter.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace pj {
class Engine;
struct MeshPicture;
} // namespace pj

namespace pj::desktop {

class GlPictureCache {
public:
    GlPictureCache() = default;
    ~GlPictureCache();
    GlPictureCache(const GlPictureCache&) = delete;
    GlPictureCache& operator=(const GlPictureCache&) = delete;

    void Init(const GlApi& gl, GlPainter& painter, GlMeshCache& meshes);
    // Draws the pictures that visible Images ask for and that are not drawn yet. Call before
    // the frame's first draw: it uses its own target and leaves the window's bound.
    void Prepare(const Engine& engine);
    // The texture of the picture named `sprite`; 0 when it is none or not drawn yet.
    unsigned Texture(std::string_view sprite) const;
    // Draws `picture` into straight-alpha RGBA rows, top to bottom, `side` pixels square.
    bool Draw(const MeshPicture& picture, int side, std::vector<std::uint8_t>& rgba);

    int Drawn() const { return drawn_; }
    // Pictures drawn per frame at most (each costs about 3.5 ms on the software rasteriser).
    int perFrame = 4;

private:
    struct Entry {
        std::string name;
        unsigned texture = 0; // 0: the name is no picture
    };
    bool Target(int side);
    void Forget();

    const GlApi* gl_ = nullptr;
    GlPainter* painter_ = nullptr;
    GlMeshCache* meshes_ = nullptr;
    std::unordered_map<std::size_t, Entry> entries_; // by the hash of the sprite name
    std::uint64_t generation_ = 0;
    unsigned fbo_ = 0, colour_ = 0, depth_ = 0;
    int targetSide_ = 0;
    std::vector<std::uint8_t> big_, small_;
    int drawn_ = 0;
};

} // namespace pj::desktop
