// GlPainter: shaders, meshes and the draw primitives.
#include "platform/desktop/gl_painter.h"

#include "engine/log.h"
#include "platform/desktop/gl_shaders.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace pj::desktop {

namespace {

using namespace shaders;

// Draws lit meshes, styled quads and particle billboards through one table of GL functions. Init
// compiles the fixed programs, uploads the four primitives and sets up the particle stream, and
// must succeed before any drawing. A frame starts with BeginFrame; SetCamera then stores the
// matrix and camera axes that later draws use. Begin2D prepares a pixel projection, which DrawRect
// swaps in for one call. The draws share GL state by one rule: they return with blending and depth
// writes on, as BeginFrame left them. Rarer quad programs are built by Shaped when DrawQuad first
// needs them.
constexpr float kPi = 3.14159265f;

void Push(std::vector<float>& v, Vector3 p, Vector3 n, float u, float w) {
    v.insert(v.end(), {p.x, p.y, p.z, n.x, n.y, n.z, u, w});
}

// Vertices (position, normal, uv) and triangle indices of one of the four primitive meshes.
struct MeshData {
    std::vector<float> verts;
    std::vector<std::uint16_t> idx;
};

// Unit cube centred on the origin, one normal per face.
MeshData CubeMesh() {
    std::vector<float> v;
    std::vector<std::uint16_t> idx;
    const Vector3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (int f = 0; f < 6; ++f) {
        const Vector3 n = normals[f];
        // Picks an axis at right angles to n; the cross product gives the third. For n = (1, 0,
        // 0), a is (0, 1, 0) and b is (0, 0, 1).
        const Vector3 a = std::abs(n.y) > 0.5f ? Vector3{1, 0, 0} : Vector3{0, 1, 0};
        const Vector3 b = Vector3::Cross(n, a);
        // Eight floats make a vertex, so the second face starts at 32 / 8 = 4. Faces share no
        // vertices, because a corner needs a different normal on each face.
        const auto base = static_cast<std::uint16_t>(v.size() / 8);
        for (int c = 0; c < 4; ++c) {
            const float su = (c == 0 || c == 3) ? -0.5f : 0.5f;
            const float sv = (c < 2) ? -0.5f : 0.5f;
            Push(v, n * 0.5f + a * su + b * sv, n, su + 0.5f, sv + 0.5f);
        }
        idx.insert(idx.end(), {base, static_cast<std::uint16_t>(base + 1), static_cast<std::uint16_t>(base + 2), base,
                               static_cast<std::uint16_t>(base + 2), static_cast<std::uint16_t>(base + 3)});
    }
    return {v, idx};
}

// Sphere of diameter 1.
MeshData SphereMesh() {
    std::vector<float> v;
    std::vector<std::uint16_t> idx;
    // Both vertex loops include their end value, so the seam has vertices of its own: same place,
    // but u = 1 instead of 0. That makes 17 * 25 = 425 vertices.
    const int rings = 16, segs = 24;
    for (int r = 0; r <= rings; ++r) {
        const float phi = kPi * static_cast<float>(r) / rings;
        for (int s = 0; s <= segs; ++s) {
            const float th = 2 * kPi * static_cast<float>(s) / segs;
            const Vector3 n{std::sin(phi) * std::cos(th), std::cos(phi), std::sin(phi) * std::sin(th)};
            Push(v, n * 0.5f, n, static_cast<float>(s) / segs, static_cast<float>(r) / rings);
        }
    }
    for (int r = 0; r < rings; ++r) {
        for (int s = 0; s < segs; ++s) {
            // a lies on this ring and b straight below it on the next: for r = 1, s = 2 they are
            // 27 and 52. At a pole the whole ring is one point, so one triangle of each pair there
            // has no area.
            const auto a = static_cast<std::uint16_t>(r * (segs + 1) + s);
            const auto b = static_cast<std::uint16_t>(a + segs + 1);
            idx.insert(idx.end(), {a, b, static_cast<std::uint16_t>(a + 1), static_cast<std::uint16_t>(a + 1), b,
                                   static_cast<std::uint16_t>(b + 1)});
        }
    }
    return {v, idx};
}

// Unit quad in the xy plane, facing -z (towards a camera that looks along +z); uv from
// the bottom-left corner.
MeshData QuadMesh() {
    std::vector<float> v;
    Push(v, {-0.5f, -0.5f, 0}, {0, 0, -1}, 0, 0);
    Push(v, {0.5f, -0.5f, 0}, {0, 0, -1}, 1, 0);
    Push(v, {0.5f, 0.5f, 0}, {0, 0, -1}, 1, 1);
    Push(v, {-0.5f, 0.5f, 0}, {0, 0, -1}, 0, 1);
    return {v, {0, 1, 2, 0, 2, 3}};
}

// Cylinder along y, height 2 and diameter 1, with caps.
MeshData CylinderMesh() {
    std::vector<float> v;
    std::vector<std::uint16_t> idx;
    const int segs = 24;
    for (int s = 0; s <= segs; ++s) {
        const float th = 2 * kPi * static_cast<float>(s) / segs;
        const Vector3 n{std::cos(th), 0, std::sin(th)};
        Push(v, {n.x * 0.5f, -1, n.z * 0.5f}, n, static_cast<float>(s) / segs, 0);
        Push(v, {n.x * 0.5f, 1, n.z * 0.5f}, n, static_cast<float>(s) / segs, 1);
    }
    for (int s = 0; s < segs; ++s) {
        // Even vertices lie on the bottom edge, odd ones on the top. For s = 1 the triangles are
        // 2, 3, 4 and 3, 5, 4.
        const auto a = static_cast<std::uint16_t>(2 * s);
        idx.insert(idx.end(),
                   {a, static_cast<std::uint16_t>(a + 1), static_cast<std::uint16_t>(a + 2), static_cast<std::uint16_t>(a + 1),
                    static_cast<std::uint16_t>(a + 3), static_cast<std::uint16_t>(a + 2)});
    }
    for (int cap = 0; cap < 2; ++cap) {
        const float y = cap == 0 ? -1.0f : 1.0f;
        const Vector3 n{0, y, 0};
        // The caps need their own vertices, as their normals point along y. After the 50 side
        // vertices the centres are 50 and 76, each followed by 25 rim vertices.
        const auto centre = static_cast<std::uint16_t>(v.size() / 8);
        Push(v, {0, y, 0}, n, 0.5f, 0.5f);
        for (int s = 0; s <= segs; ++s) {
            const float th = 2 * kPi * static_cast<float>(s) / segs;
            Push(v, {std::cos(th) * 0.5f, y, std::sin(th) * 0.5f}, n, 0.5f + std::cos(th) * 0.5f, 0.5f + std::sin(th) * 0.5f);
        }
        for (int s = 0; s < segs; ++s) {
            // Both caps use the same index order, so seen from outside they wind opposite ways.
            // Both show because BeginFrame turns face culling off.
            idx.insert(idx.end(),
                       {centre, static_cast<std::uint16_t>(centre + 1 + s), static_cast<std::uint16_t>(centre + 2 + s)});
        }
    }
    return {v, idx};
}

} // namespace

// Needs the GL context to be current still. After an Init that stopped part way some names may be
// zero, which GL's delete calls ignore.
GlPainter::~GlPainter() {
    if (gl_ == nullptr) {
        return;
    }
    for (GpuMesh& m : meshes_) {
        gl_->DeleteVertexArrays(1, &m.vao);
        gl_->DeleteBuffers(1, &m.vbo);
        gl_->DeleteBuffers(1, &m.ebo);
    }
    gl_->DeleteVertexArrays(1, &partVao_);
    gl_->DeleteBuffers(1, &partQuad_);
    gl_->DeleteBuffers(1, &partInst_);
    gl_->DeleteProgram(lit_);
    gl_->DeleteProgram(litPoints_);
    for (auto& byShape : shaped_) {
        for (auto& byTex : byShape) {
            for (FlatProgram& f : byTex) {
                gl_->DeleteProgram(f.program);
            }
        }
    }
    gl_->DeleteProgram(particle_);
    gl_->DeleteProgram(solid_.program);
    gl_->DeleteProgram(textured_.program);
}

// Compiles both stages and links them, with the version line and then `defines` in front of each,
// since #version has to come first. A compile failure leaves `program` as it was. A link failure
// leaves the failed program in it for the caller to delete: Shaped does so at once, and for Init
// the destructor does.
bool GlPainter::Build(const char* vs, const char* fs, unsigned& program, std::string& error, const std::string& defines) {
    const std::string header = (gl_->es ? "#version 300 es\nprecision highp float;\n" : "#version 330 core\n") + defines;
    auto compile = [&](GLenum type, const char* body) -> unsigned {
        const std::string text = header + body;
        const char* src = text.c_str();
        const unsigned s = gl_->CreateShader(type);
        gl_->ShaderSource(s, 1, &src, nullptr);
        gl_->CompileShader(s);
        GLint ok = 0;
        gl_->GetShaderiv(s, GL_COMPILE_STATUS, &ok);
        if (!ok) {
            char log[1024] = {};
            gl_->GetShaderInfoLog(s, sizeof log, nullptr, log);
            error = std::string("shader compile failed: ") + log;
            gl_->DeleteShader(s);
            return 0;
        }
        return s;
    };
    const unsigned v = compile(GL_VERTEX_SHADER, vs);
    const unsigned f = v ? compile(GL_FRAGMENT_SHADER, fs) : 0;
    if (!v || !f) {
        if (v) {
            gl_->DeleteShader(v);
        }
        return false;
    }
    program = gl_->CreateProgram();
    gl_->AttachShader(program, v);
    gl_->AttachShader(program, f);
    gl_->LinkProgram(program);
    // Deleting an attached shader only marks it; it goes when the program does.
    gl_->DeleteShader(v);
    gl_->DeleteShader(f);
    GLint ok = 0;
    gl_->GetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        gl_->GetProgramInfoLog(program, sizeof log, nullptr, log);
        error = std::string("shader link failed: ") + log;
        return false;
    }
    return true;
}

// A name the program does not use gives -1, and GL ignores uniforms set at -1.
int GlPainter::U(unsigned program, const char* name) const { return gl_->GetUniformLocation(program, name); }

// The values are placed by position, so this order must match the fields of FlatUniforms.
GlPainter::FlatUniforms GlPainter::FlatUniformsOf(unsigned program) const {
    return {U(program, "u_mvp"), U(program, "u_color"),  U(program, "u_color2"), U(program, "u_tex"),
            U(program, "u_uv"),  U(program, "u_corner"), U(program, "u_size"),   U(program, "u_fill")};
}

// Builds a quad program the first time its combination is asked for. `tried` keeps a failed one
// from being compiled and logged again at each draw. Shape 1 with a texture and no fill, for
// example, compiles with SHAPE 1, TEX 1 and FILL 0. The pointer leads into shaped_, and is null
// for a combination that failed.
const GlPainter::FlatProgram* GlPainter::Shaped(int shape, bool textured, bool fill) {
    FlatProgram& f = shaped_[shape][textured ? 1 : 0][fill ? 1 : 0];
    if (!f.tried) {
        f.tried = true;
        const std::string defines = "#define SHAPE " + std::to_string(shape) + "\n#define TEX " + (textured ? "1" : "0") +
                                    "\n#define FILL " + (fill ? "1" : "0") + "\n";
        std::string error;
        if (Build(kFlatVs, kFlatFs, f.program, error, defines)) {
            f.u = FlatUniformsOf(f.program);
        } else {
            Log::Error("Renderer: " + error);
            gl_->DeleteProgram(f.program);
            f.program = 0;
        }
    }
    return f.program != 0 ? &f : nullptr;
}

// Vertices are 32 bytes: position at 0, normal at 12, uv at 24. The index buffer binding is part
// of the vertex array, so that is bound first and let go at the end.
void GlPainter::Upload(GpuMesh& mesh, const std::vector<float>& verts, const std::vector<std::uint16_t>& idx) {
    gl_->GenVertexArrays(1, &mesh.vao);
    gl_->BindVertexArray(mesh.vao);
    gl_->GenBuffers(1, &mesh.vbo);
    gl_->BindBuffer(GL_ARRAY_BUFFER, mesh.vbo);
    gl_->BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(verts.size() * sizeof(float)), verts.data(), GL_STATIC_DRAW);
    gl_->GenBuffers(1, &mesh.ebo);
    gl_->BindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh.ebo);
    gl_->BufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * 2), idx.data(), GL_STATIC_DRAW);
    const GLsizei stride = 8 * sizeof(float);
    gl_->EnableVertexAttribArray(0);
    gl_->VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
    gl_->EnableVertexAttribArray(1);
    gl_->VertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(3 * sizeof(float)));
    gl_->EnableVertexAttribArray(2);
    gl_->VertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(6 * sizeof(float)));
    mesh.count = static_cast<int>(idx.size());
    gl_->BindVertexArray(0);
}

bool GlPainter::Init(const GlApi& gl, std::string& error) {
    // Set before the programs are built, so that after a failure the destructor can free those
    // already made.
    gl_ = &gl;
    if (!BuildPrograms(error)) {
        return false;
    }
    const MeshData meshes[4] = {CubeMesh(), SphereMesh(), QuadMesh(), CylinderMesh()}; // by MeshKind
    for (int i = 0; i < 4; ++i) {
        Upload(meshes_[i], meshes[i].verts, meshes[i].idx);
    }
    // Reaches measures against this box; a shorter one would leave out lights that touch only the
    // ends.
    meshes_[3].boxHalf = {0.5f, 1, 0.5f}; // the cylinder is two units tall
    SetUpParticleStream();
    gl_->PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl_->PixelStorei(GL_PACK_ALIGNMENT, 1);
    // Upload leaves slot 3 switched off, and GL then feeds this constant to the vertices.
    // GlMeshCache switches the slot on for its own meshes.
    gl_->VertexAttrib4f(3, 1, 1, 1, 1); // the vertex colour of meshes without one
    return true;
}

// The shader programs and where their uniforms are.
bool GlPainter::BuildPrograms(std::string& error) {
    if (!Build(kLitVs, kLitFs, lit_, error) || !Build(kLitVs, kLitPointsFs, litPoints_, error) ||
        !Build(kPartVs, kPartFs, particle_, error) || !Build(kFlatVs, kSolidFs, solid_.program, error) ||
        !Build(kFlatVs, kTexturedFs, textured_.program, error)) {
        return false;
    }
    // Both lit programs are asked for the same names, in field order. DrawMesh sets the
    // point-light uniforms only on the second.
    for (auto [program, u] : {std::pair{lit_, &ul_}, std::pair{litPoints_, &ulp_}}) {
        *u = {U(program, "u_model"), U(program, "u_normal"),   U(program, "u_viewProj"),   U(program, "u_color"),
              U(program, "u_alpha"), U(program, "u_emission"), U(program, "u_ambient"),    U(program, "u_sunDir"),
              U(program, "u_sun"),   U(program, "u_pointPos"), U(program, "u_pointColor"), U(program, "u_pointCount"),
              U(program, "u_eye"),   U(program, "u_fog"),      U(program, "u_fogRange")};
    }
    up2_ = {U(particle_, "u_viewProj"), U(particle_, "u_right"), U(particle_, "u_up")};
    solid_.u = FlatUniformsOf(solid_.program);
    textured_.u = FlatUniformsOf(textured_.program);
    return true;
}

// Particles: a corner quad plus a per-instance stream.
void GlPainter::SetUpParticleStream() {
    gl_->GenVertexArrays(1, &partVao_);
    gl_->BindVertexArray(partVao_);
    const float corners[] = {-0.5f, -0.5f, 0.5f, -0.5f, 0.5f, 0.5f, -0.5f, -0.5f, 0.5f, 0.5f, -0.5f, 0.5f};
    gl_->GenBuffers(1, &partQuad_);
    gl_->BindBuffer(GL_ARRAY_BUFFER, partQuad_);
    gl_->BufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
    gl_->EnableVertexAttribArray(0);
    // A pointer call records the buffer bound at that moment, so this must come before partInst_
    // is bound.
    gl_->VertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    gl_->GenBuffers(1, &partInst_);
    gl_->BindBuffer(GL_ARRAY_BUFFER, partInst_);
    // Room for one batch, with no contents yet; DrawBillboards splits longer lists by this number.
    partCapacity_ = 4096;
    gl_->BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(partCapacity_ * sizeof(Billboard)), nullptr, GL_STREAM_DRAW);
    gl_->EnableVertexAttribArray(3);
    // The stream reads nine floats from the start of each Billboard: four at byte 0, four at 16
    // and one at 32. Reordering its fields means changing these offsets. A divisor of 1 steps once
    // per particle, not once per corner.
    gl_->VertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, sizeof(Billboard), nullptr);
    gl_->VertexAttribDivisor(3, 1);
    gl_->EnableVertexAttribArray(4);
    gl_->VertexAttribPointer(4, 4, GL_FLOAT, GL_FALSE, sizeof(Billboard), reinterpret_cast<void*>(4 * sizeof(float)));
    gl_->VertexAttribDivisor(4, 1);
    gl_->EnableVertexAttribArray(5);
    gl_->VertexAttribPointer(5, 1, GL_FLOAT, GL_FALSE, sizeof(Billboard), reinterpret_cast<void*>(8 * sizeof(float)));
    gl_->VertexAttribDivisor(5, 1);
    gl_->BindVertexArray(0);
}

// Binds no framebuffer, so it clears whichever one is bound at the time.
void GlPainter::BeginFrame(int width, int height, Color clear) {
    width_ = width;
    height_ = height;
    drawCalls_ = 0;
    gl_->Viewport(0, 0, width, height);
    gl_->ClearColor(clear.r, clear.g, clear.b, 1);
    // A depth clear obeys the depth mask, so writes must be on first.
    gl_->DepthMask(GL_TRUE);
    gl_->Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    gl_->Enable(GL_DEPTH_TEST);
    gl_->DepthFunc(GL_LEQUAL);
    gl_->Enable(GL_BLEND);
    // Alpha has factors of its own to keep the target opaque: over the cleared 1, a source alpha
    // of 0.5 gives 0.5 + 1 * 0.5 = 1. With the colour factors it would drop to 0.75.
    gl_->BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    gl_->Disable(GL_CULL_FACE);
}

void GlPainter::SetCamera(const Mat4& view, const Mat4& projection, Vector3 eye, Vector3 right, Vector3 up) {
    viewProj_ = projection * view;
    eye_ = eye;
    right_ = right;
    up_ = up;
    // Begin2D may have turned this off.
    gl_->Enable(GL_DEPTH_TEST);
}

namespace {

// Whether a point light's sphere reaches the mesh's oriented box (the mesh's own box under
// `model`, which is translation * rotation * scale, so its columns are orthogonal).
bool Reaches(const PointLight& light, const Mat4& model, const GpuMesh& mesh) {
    // Sums, over the box's axes, the square of how far the light lies beyond the side, which gives
    // the squared distance to the box. Take a half size of 0.5 scaled by 2 and a light 3 units out
    // along that axis: the excess is 2 and the sum 4. A range of 2.5 (6.25) reaches, a range of 2
    // does not.
    const Vector3 k = mesh.boxCentre;
    Vector3 centre;
    for (int r = 0; r < 3; ++r) {
        centre[r] = model.at(r, 0) * k.x + model.at(r, 1) * k.y + model.at(r, 2) * k.z + model.at(r, 3);
    }
    const Vector3 d = light.position - centre;
    float outside = 0;
    for (int axis = 0; axis < 3; ++axis) {
        const Vector3 c{model.at(0, axis), model.at(1, axis), model.at(2, axis)};
        const float len = c.Magnitude();
        const float half = len * mesh.boxHalf[axis];
        // An axis scaled to nothing has no direction to measure along and adds nothing. The
        // distance can then only come out too small, so a light may be kept without need but is
        // not dropped wrongly.
        const float along = len > 1e-6f ? std::abs(Vector3::Dot(d, c)) / len : 0.0f;
        const float excess = std::max(along - half, 0.0f);
        outside += excess * excess;
    }
    return outside < light.range * light.range;
}

} // namespace

void GlPainter::DrawMesh(const GpuMesh& mesh, const Mat4& model, Color color, Color emission) {
    const Lighting& L = lighting_;
    // Only the lights that reach this mesh; most meshes get none and the cheap program.
    float pos[16] = {}, col[16] = {};
    int points = 0;
    // Looks at the first four lights only, whether or not they reach.
    for (int i = 0; i < L.pointCount && i < 4; ++i) {
        const PointLight& p = L.points[i];
        if (p.range <= 0 || !Reaches(p, model, mesh)) {
            continue;
        }
        // Lights that pass are packed to the front: if 0 and 2 reach, they fill slots 0 and 1, and
        // points is 2.
        pos[4 * points] = p.position.x;
        pos[4 * points + 1] = p.position.y;
        pos[4 * points + 2] = p.position.z;
        pos[4 * points + 3] = std::max(p.range, 0.01f);
        col[4 * points] = p.color.r;
        col[4 * points + 1] = p.color.g;
        col[4 * points + 2] = p.color.b;
        ++points;
    }
    const LitUniforms& u = points > 0 ? ulp_ : ul_;
    gl_->UseProgram(points > 0 ? litPoints_ : lit_);
    gl_->UniformMatrix4fv(u.model, 1, GL_FALSE, model.m);
    gl_->UniformMatrix4fv(u.normal, 1, GL_FALSE, model.NormalMatrix().m);
    gl_->UniformMatrix4fv(u.viewProj, 1, GL_FALSE, viewProj_.m);
    gl_->Uniform4f(u.color, color.r, color.g, color.b, color.a);
    gl_->Uniform1f(u.alpha, color.a);
    gl_->Uniform3f(u.emission, emission.r, emission.g, emission.b);
    gl_->Uniform3f(u.ambient, L.ambient.r, L.ambient.g, L.ambient.b);
    const Vector3 sd = L.sunDirection.Normalized();
    gl_->Uniform3f(u.sunDir, sd.x, sd.y, sd.z);
    gl_->Uniform3f(u.sun, L.sun.r, L.sun.g, L.sun.b);
    if (points > 0) {
        gl_->Uniform4fv(u.pointPos, 4, pos);
        gl_->Uniform4fv(u.pointColor, 4, col);
        gl_->Uniform1i(u.pointCount, points);
    }
    gl_->Uniform3f(u.eye, eye_.x, eye_.y, eye_.z);
    gl_->Uniform4f(u.fog, L.fog.r, L.fog.g, L.fog.b, L.fog.a);
    // Fog factor = distance * x + y, clamped.
    const float span = std::max(L.fogEnd - L.fogStart, 1e-3f);
    // With fog from 10 to 60 the span is 50 and the pair is 0.02, -0.2: distance 10 gives 0, 35
    // gives 0.5 and 60 gives 1. The lower limit on span avoids a division by zero when start and
    // end are equal.
    gl_->Uniform2f(u.fogRange, 1.0f / span, -L.fogStart / span);
    // Opaque meshes skip blending (it would read back every covered pixel) and write depth.
    const bool opaque = color.a >= 0.999f;
    if (opaque) {
        gl_->Disable(GL_BLEND);
    }
    gl_->DepthMask(opaque ? GL_TRUE : GL_FALSE);
    gl_->BindVertexArray(mesh.vao);
    gl_->DrawElements(GL_TRIANGLES, mesh.count, mesh.indexType, nullptr);
    gl_->DepthMask(GL_TRUE);
    if (opaque) {
        gl_->Enable(GL_BLEND);
    }
    ++drawCalls_;
}

void GlPainter::DrawQuad(const Mat4& model, const QuadStyle& s) {
    // A radius stops at half the shorter side: 15 on a 40 by 20 quad becomes 10.
    const float corner = std::min(s.cornerRadius, 0.5f * std::min(s.width, s.height));
    const bool fill = s.radialFill >= 0;
    // 0 is a plain rectangle and 1 a rounded one; other shapes take their enum value plus one. The
    // number selects the SHAPE variant, so it must agree with the shader.
    const int shape = s.shape == QuadStyle::Shape::Rect ? (corner > 0 ? 1 : 0) : static_cast<int>(s.shape) + 1;
    const bool fast = shape == 0 && !fill;
    const FlatProgram* program = fast ? (s.texture ? &textured_ : &solid_) : Shaped(shape, s.texture != 0, fill);
    if (program == nullptr) {
        // Shaped has already logged the reason; the quad is left out and not counted.
        return;
    }
    const FlatUniforms& u = program->u;
    gl_->UseProgram(program->program);
    const Mat4 mvp = viewProj_ * model;
    gl_->UniformMatrix4fv(u.mvp, 1, GL_FALSE, mvp.m);
    const Color bottom = s.gradient ? s.colorBottom : s.color;
    gl_->Uniform4f(u.color, s.color.r, s.color.g, s.color.b, s.color.a);
    gl_->Uniform4f(u.color2, bottom.r, bottom.g, bottom.b, bottom.a);
    if (s.texture) {
        gl_->Uniform1i(u.tex, 0);
        gl_->ActiveTexture(GL_TEXTURE0);
        gl_->BindTexture(GL_TEXTURE_2D, s.texture);
    }
    // uv rectangles are in image terms (rows top-down); the quad's v runs bottom-up.
    gl_->Uniform4f(u.uv, s.uv[0], s.uv[1] + s.uv[3], s.uv[2], -s.uv[3]);
    if (!fast) {
        gl_->Uniform1f(u.corner, corner);
        gl_->Uniform2f(u.size, s.width, s.height);
        gl_->Uniform1f(u.fill, s.radialFill);
    }
    // An opaque plain quad needs no blending (backdrops cover the whole screen).
    const bool opaque = fast && !s.texture && s.color.a >= 0.999f && bottom.a >= 0.999f;
    // Both ends of the gradient must be opaque, or the translucent end would be drawn solid.
    if (opaque) {
        gl_->Disable(GL_BLEND);
    }
    // Quads write no depth, so they never hide what is drawn after them, even with the depth test
    // on.
    gl_->DepthMask(GL_FALSE);
    gl_->BindVertexArray(meshes_[2].vao);
    gl_->DrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, nullptr);
    gl_->DepthMask(GL_TRUE);
    if (opaque) {
        gl_->Enable(GL_BLEND);
    }
    ++drawCalls_;
}

// Needs SetCamera first, for the right and up axes. Particles are tested against depth but write
// none, so they do not cut into each other.
void GlPainter::DrawBillboards(std::span<const Billboard> items, bool additive) {
    if (items.empty()) {
        return;
    }
    gl_->UseProgram(particle_);
    gl_->UniformMatrix4fv(up2_.viewProj, 1, GL_FALSE, viewProj_.m);
    gl_->Uniform3f(up2_.right, right_.x, right_.y, right_.z);
    gl_->Uniform3f(up2_.up, up_.x, up_.y, up_.z);
    gl_->BindVertexArray(partVao_);
    gl_->BindBuffer(GL_ARRAY_BUFFER, partInst_);
    gl_->DepthMask(GL_FALSE);
    if (additive) {
        // Adds the source, scaled by its alpha, and keeps all of what is already there.
        gl_->BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ONE, GL_ONE);
    }
    // With room for 4096, a list of 10000 goes out as 4096, 4096 and 1808, in three draw calls.
    for (std::size_t first = 0; first < items.size(); first += partCapacity_) {
        const std::size_t n = std::min(partCapacity_, items.size() - first);
        gl_->BufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(n * sizeof(Billboard)), items.data() + first);
        gl_->DrawArraysInstanced(GL_TRIANGLES, 0, 6, static_cast<GLsizei>(n));
        ++drawCalls_;
    }
    gl_->BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    gl_->DepthMask(GL_TRUE);
}

void GlPainter::Begin2D() {
    // Pixel units with the origin at the top left, from the size given to BeginFrame. The depth
    // test then stays off until SetCamera, DrawBackground or BeginFrame turns it on.
    ortho_ = Mat4::Ortho(0, static_cast<float>(width_), static_cast<float>(height_), 0);
    gl_->Disable(GL_DEPTH_TEST);
}

void GlPainter::DrawRect(float x, float y, float w, float h, const QuadStyle& style) {
    // The unit quad's uv origin is bottom-left; on screen y grows down, so flip it.
    Mat4 model = Mat4::TRS({x + w * 0.5f, y + h * 0.5f, 0}, Quaternion::identity(), {w, -h, 1});
    // DrawQuad takes its projection from viewProj_, so the 2D one stands in for this call and the
    // camera's is put back after. The style's own size is replaced by w and h, which puts the
    // corner radius in pixels too.
    const Mat4 saved = viewProj_;
    viewProj_ = ortho_;
    QuadStyle s = style;
    s.width = w;
    s.height = h;
    DrawQuad(model, s);
    viewProj_ = saved;
}

void GlPainter::DrawBackground(Color top, Color bottom, float alpha) {
    const Mat4 saved = viewProj_;
    // These bounds match the unit quad exactly, so with an identity model it fills the viewport.
    viewProj_ = Mat4::Ortho(-0.5f, 0.5f, -0.5f, 0.5f);
    QuadStyle s;
    s.color = top.WithAlpha(top.a * alpha);
    s.colorBottom = bottom.WithAlpha(bottom.a * alpha);
    s.gradient = true;
    gl_->Disable(GL_DEPTH_TEST);
    DrawQuad(Mat4{}, s);
    gl_->Enable(GL_DEPTH_TEST);
    viewProj_ = saved;
}

// The caller owns the texture and must hand it to DeleteTexture, as the destructor does not know
// of it. An empty size gives 0, which DrawQuad takes as no texture.
unsigned GlPainter::CreateTexture(int w, int h, const std::uint8_t* rgba) {
    if (w <= 0 || h <= 0) {
        return 0;
    }
    unsigned tex = 0;
    gl_->GenTextures(1, &tex);
    gl_->BindTexture(GL_TEXTURE_2D, tex);
    // There are no mipmaps, and GL's default filter expects them; without this line the texture
    // would be incomplete.
    gl_->TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl_->TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl_->TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl_->TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    gl_->TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return tex;
}

void GlPainter::DeleteTexture(unsigned tex) {
    if (tex != 0) {
        gl_->DeleteTextures(1, &tex);
    }
}

// Reads from the framebuffer bound for reading; `rgba` must have room for w * h * 4 bytes.
void GlPainter::ReadPixels(int w, int h, std::uint8_t* rgba) {
    gl_->Finish();
    gl_->ReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    // GL rows run bottom to top; images run top to bottom.
    const std::size_t row = static_cast<std::size_t>(w) * 4;
    std::vector<std::uint8_t> tmp(row);
    // Swaps rows from the outside in: for h = 5, 0 with 4 and 1 with 3, while the middle row
    // stays.
    for (int y = 0; y < h / 2; ++y) {
        std::uint8_t* a = rgba + static_cast<std::size_t>(y) * row;
        std::uint8_t* b = rgba + static_cast<std::size_t>(h - 1 - y) * row;
        std::copy(a, a + row, tmp.data());
        std::copy(b, b + row, a);
        std::copy(tmp.data(), tmp.data() + row, b);
    }
}

} // namespace pj::desktop
