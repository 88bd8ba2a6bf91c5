// GlPainter: the drawing primitives of the renderer on GL 3.3 core / ES 3.0: lit meshes (cube,
// sphere, quad) with emission, a sun and point lights and distance fog; unlit textured or
// gradient quads (UI, captions, backgrounds) with rounded corners and radial fill; and
// instanced soft-disc billboards for particles, each fading out towards the surface it sits
// on. Owns its programs, meshes and buffers.
// Deliberately scene-agnostic: GlRenderer decides what to draw and in which order.
#pragma once

#include "engine/color.h"
#include "engine/vector.h"
#include "platform/desktop/gl_api.h"
#include "platform/desktop/mat4.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace pj::desktop {

enum class MeshKind { Cube, Sphere, Quad, Cylinder };

// A mesh on the GPU: positions and normals (and, for meshes of our own, colours), with the box
// of its own coordinates that the lights are tested against.
struct GpuMesh {
    unsigned vao = 0, vbo = 0, ebo = 0;
    int count = 0;
    unsigned indexType = GL_UNSIGNED_SHORT;
    Vector3 boxCentre;
    Vector3 boxHalf{0.5f, 0.5f, 0.5f};
};

struct PointLight {
    Vector3 position;
    float range = 2;
    Color color = Color::white(); // premultiplied by intensity
};

struct Lighting {
    Color ambient{0.45f, 0.45f, 0.5f};
    Vector3 sunDirection{0.3f, -1.0f, 0.5f}; // towards which the light travels
    Color sun{0.6f, 0.6f, 0.58f};
    PointLight points[4];
    int pointCount = 0;
    Color fog{0, 0, 0, 0}; // alpha = strength (0 = none)
    float fogStart = 30, fogEnd = 90;
};

// A quad's look: flat or vertical gradient colour, optional texture, rounded corners, a
// radial fill, or a disc, star, triangle or ring.
struct QuadStyle {
    Color color = Color::white();
    Color colorBottom = Color::white(); // used when gradient is set
    bool gradient = false;
    unsigned texture = 0; // 0 = none
    float uv[4] = {0, 0, 1, 1}; // u0, v0, du, dv of the image, rows top-down
    float cornerRadius = 0; // pixels (2D) or units, relative to size
    float width = 1, height = 1; // size in the same units, for corners
    float radialFill = -1; // 0..1 clockwise from the top; < 0 = off
    enum class Shape { Rect, Disc, Star, Triangle, Ring } shape = Shape::Rect; // Rect honours cornerRadius
};

struct Billboard {
    float x, y, z, size;
    float r, g, b, a;
    // The height of the surface under the disc: it fades out over a third of its size towards
    // that height, so it meets a tile in a soft seam where the depth test would cut it straight.
    float floor = -1e30f;
};

class GlPainter {
public:
    GlPainter() = default;
    ~GlPainter();
    GlPainter(const GlPainter&) = delete;
    GlPainter& operator=(const GlPainter&) = delete;

    bool Init(const GlApi& gl, std::string& error);
    const GlApi& Gl() const { return *gl_; }

    void BeginFrame(int width, int height, Color clear);
    void SetCamera(const Mat4& view, const Mat4& projection, Vector3 eye, Vector3 right, Vector3 up);
    void SetLighting(const Lighting& lighting) { lighting_ = lighting; }

    void DrawMesh(MeshKind kind, const Mat4& model, Color color, Color emission) {
        DrawMesh(meshes_[static_cast<int>(kind)], model, color, emission);
    }
    void DrawMesh(const GpuMesh& mesh, const Mat4& model, Color color, Color emission);
    const GpuMesh& Primitive(MeshKind kind) const { return meshes_[static_cast<int>(kind)]; }
    // A quad in the world (captions, sprites) or, after Begin2D, on the screen.
    void DrawQuad(const Mat4& model, const QuadStyle& style);
    void DrawBillboards(std::span<const Billboard> items, bool additive);
    // Screen space: pixels, origin top-left, y down.
    void Begin2D();
    void DrawRect(float x, float y, float w, float h, const QuadStyle& style);
    // Full-screen vertical gradient behind everything (depth untouched).
    void DrawBackground(Color top, Color bottom, float alpha);

    // RGBA8 texture from straight-alpha pixels; returns 0 on failure.
    unsigned CreateTexture(int w, int h, const std::uint8_t* rgba);
    void DeleteTexture(unsigned tex);
    // Reads the back buffer (rows top to bottom) into rgba (w*h*4 bytes).
    void ReadPixels(int w, int h, std::uint8_t* rgba);

    int Width() const { return width_; }
    int Height() const { return height_; }
    int DrawCalls() const { return drawCalls_; }

private:
    struct FlatUniforms {
        int mvp, color, color2, tex, uv, corner, size, fill;
    };
    struct FlatProgram {
        unsigned program = 0;
        FlatUniforms u{};
        bool tried = false;
    };
    bool Build(const char* vs, const char* fs, unsigned& program, std::string& error, const std::string& defines = {});
    bool BuildPrograms(std::string& error);
    void SetUpParticleStream();
    FlatUniforms FlatUniformsOf(unsigned program) const;
    // The shaped-quad program for one combination, compiled on first use; null if it failed.
    const FlatProgram* Shaped(int shape, bool textured, bool fill);
    void Upload(GpuMesh& mesh, const std::vector<float>& verts, const std::vector<std::uint16_t>& idx);
    int U(unsigned program, const char* name) const;

    const GlApi* gl_ = nullptr;
    unsigned lit_ = 0, litPoints_ = 0, particle_ = 0;
    FlatProgram solid_, textured_;
    FlatProgram shaped_[6][2][2]; // shape (plain, rounded, disc, star, triangle, ring) x texture x fill
    GpuMesh meshes_[4];
    unsigned quadVao_ = 0, quadVbo_ = 0;
    unsigned partVao_ = 0, partQuad_ = 0, partInst_ = 0;
    std::size_t partCapacity_ = 0;
    int width_ = 0, height_ = 0;
    Mat4 viewProj_;
    Mat4 ortho_;
    Vector3 eye_, right_{1, 0, 0}, up_{0, 1, 0};
    Lighting lighting_;
    int drawCalls_ = 0;
    // Uniform locations, looked up once.
    struct LitUniforms {
        int model, normal, viewProj, color, alpha, emission, ambient, sunDir, sun, pointPos, pointColor, pointCount, eye, fog,
            fogRange;
    };
    LitUniforms ul_{}, ulp_{};
    struct {
        int viewProj, right, up;
    } up2_{};
};

} // namespace pj::desktop
