// GlRenderer: the engine's Renderer on GL. Each frame it draws, in order: background canvases
// (sortingOrder < 0, e.g. the theme backdrops and their cross-fades), the world from the main
// camera (opaque meshes, then transparent meshes, sprites and 3D captions back to front, then
// particles, lit by the first directional light and up to four point lights), and the screen
// canvases (images with fills, icons, texts, buttons) in sortingOrder. Texts become cached
// textures (TextTextures); light ones get a dark rim so they read on any backdrop.
// Deliberately read-only towards the game: it never changes a component.
#pragma once

#include "engine/platform/renderer.h"
#include "engine/ui/rect_transform.h"
#include "platform/desktop/gl_mesh_cache.h"
#include "platform/desktop/gl_painter.h"
#include "platform/desktop/gl_picture_cache.h"
#include "platform/desktop/sprite_look.h"
#include "platform/desktop/text_textures.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace pj {
class Camera;
class Canvas;
class Graphic;
class Transform;
class SpriteRenderer;
class Text3D;
} // namespace pj

namespace pj::desktop {

class GlRenderer final : public Renderer {
public:
    struct Options {
        std::vector<std::string> fontFolders = FontLibrary::DefaultFolders();
    };
    GlRenderer();
    explicit GlRenderer(Options options);
    ~GlRenderer() override;

    // Needs the window's current GL context.
    bool Init(const GlApi& gl, std::string& error);
    void SetViewport(int width, int height) {
        width_ = width;
        height_ = height;
    }
    void Render(const Engine& engine) override;

    // Reads the frame just drawn (before the swap) into a PNG file.
    bool SavePng(const std::string& path);
    // The frame just drawn as RGBA rows, top to bottom.
    void ReadFrame(std::vector<std::uint8_t>& rgba);
    int DrawCalls() const { return painter_.DrawCalls(); }
    int Billboards() const { return static_cast<int>(billboards_.size()); }
    FontLibrary& Fonts() { return text_.Fonts(); }
    TextTextures& Texts() { return text_; }
    GlMeshCache& Meshes() { return meshes_; }
    GlPictureCache& Pictures() { return pictures_; }

private:
    struct Item { // a transparent world item, sorted by distance
        float distance;
        int order;
        int kind; // 0 mesh, 1 sprite, 2 text
        const void* component;
    };
    const SpriteLook& Look(std::string_view sprite);
    void DrawWorld(const Engine& engine);
    void SetUpLighting(const Engine& engine, const Camera* cam);
    void SortMeshes(const Engine& engine, Vector3 eye);
    void BoxOpaqueMeshes();
    void GatherParticles(const Engine& engine);
    void DrawTransparent(const Engine& engine, Vector3 eye);
    void DrawSprite(const SpriteRenderer& sprite);
    // Folds the leading full-screen plain images of the first background canvas (a backdrop
    // and its cross-fades) into the clear colour or one opaque gradient: each would otherwise
    // cost a full-screen pass, the blended ones twice that.
    void FoldBackdrop();
    void DrawCanvas(const Canvas& canvas, bool background);
    void DrawUiNode(const Transform& node, float scale);
    void SetClip(const Rect* r); // nullptr: no clip
    void DrawText3D(const Text3D& text);

    Options options_;
    GlPainter painter_;
    TextTextures text_; // after the painter: gives its textures back through it
    GlMeshCache meshes_; // after the painter too: freed while GL is still there
    GlPictureCache pictures_;
    bool ready_ = false;
    int width_ = 540, height_ = 960;
    std::uint64_t frame_ = 0;
    std::unordered_map<std::size_t, SpriteLook> looks_;
    std::vector<Item> transparent_;
    std::vector<Item> opaque_;
    struct Box {
        float lo[3], hi[3];
    };
    std::vector<Mat4> models_; // world matrices of opaque_, in the same order
    std::vector<Box> boxes_; // and their world boxes
    std::vector<Billboard> billboards_;
    std::vector<const Canvas*> canvases_;
    Rect clip_; // the scissor rect while a scroll view's content is drawn
    bool hasClip_ = false;
    static constexpr int kMaxFolded = 8;
    const Graphic* folded_[kMaxFolded] = {};
    int foldedCount_ = 0;
    bool backdropFlat_ = true;
    Color backdropTop_, backdropBottom_;
    std::vector<std::uint8_t> readback_;
};

} // namespace pj::desktop
