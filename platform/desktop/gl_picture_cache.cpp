// GlPictureCache: offscreen drawing of mesh pictures and their textures.
#include "platform/desktop/gl_picture_cache.h"

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/render/mesh_picture.h"
#include "engine/ui/graphic.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace pj::desktop {

namespace {

constexpr int kSupersample = 2; // drawn at twice the side and averaged: smooth edges without MSAA

// Straight alpha averaged over each block; colour weighted by alpha so edges keep their colour.
void Shrink(const std::vector<std::uint8_t>& big, int side, std::vector<std::uint8_t>& out) {
    const int k = kSupersample, bigSide = side * k;
    out.assign(static_cast<std::size_t>(side) * side * 4, 0);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            float r = 0, g = 0, b = 0, a = 0;
            for (int dy = 0; dy < k; ++dy)
                for (int dx = 0; dx < k; ++dx) {
                    const std::uint8_t* p = &big[(static_cast<std::size_t>(y * k + dy) * bigSide + (x * k + dx)) * 4];
                    const float w = p[3] / 255.0f;
                    r += p[0] * w;
                    g += p[1] * w;
                    b += p[2] * w;
                    a += w;
                }
            std::uint8_t* q = &out[(static_cast<std::size_t>(y) * side + x) * 4];
            if (a > 0) {
                q[0] = static_cast<std::uint8_t>(std::lround(r / a));
                q[1] = static_cast<std::uint8_t>(std::lround(g / a));
                q[2] = static_cast<std::uint8_t>(std::lround(b / a));
            }
            q[3] = static_cast<std::uint8_t>(std::lround(255.0f * a / static_cast<float>(k * k)));
        }
}

// Clear pixels next to the figure take its colour (alpha stays 0), so the texture's filtering
// never blends the figure's edge towards black.
void Bleed(std::vector<std::uint8_t>& px, int side) {
    for (int pass = 0; pass < 2; ++pass) {
        std::vector<std::uint8_t> src = px;
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x) {
                std::uint8_t* q = &px[(static_cast<std::size_t>(y) * side + x) * 4];
                if (src[(static_cast<std::size_t>(y) * side + x) * 4 + 3] != 0) continue;
                int r = 0, g = 0, b = 0, n = 0;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int xx = x + dx, yy = y + dy;
                        if (xx < 0 || yy < 0 || xx >= side || yy >= side) continue;
                        const std::uint8_t* s = &src[(static_cast<std::size_t>(yy) * side + xx) * 4];
                        if (s[3] == 0 && (s[0] | s[1] | s[2]) == 0) continue;
                        r += s[0];
                        g += s[1];
                        b += s[2];
                        ++n;
                    }
                if (n > 0) {
                    q[0] = static_cast<std::uint8_t>(r / n);
                    q[1] = static_cast<std::uint8_t>(g / n);
                    q[2] = static_cast<std::uint8_t>(b / n);
                }
            }
    }
}

Mat4 PoseMatrix(const Pose& p) { return Mat4::TRS(p.position, p.rotation, p.scale); }

} // namespace

GlPictureCache::~GlPictureCache() {
    Forget();
    if (gl_ != nullptr) {
        gl_->DeleteFramebuffers(1, &fbo_);
        gl_->DeleteTextures(1, &colour_);
        gl_->DeleteRenderbuffers(1, &depth_);
    }
}

void GlPictureCache::Init(const GlApi& gl, GlPainter& painter, GlMeshCache& meshes) {
    gl_ = &gl;
    painter_ = &painter;
    meshes_ = &meshes;
}

void GlPictureCache::Forget() {
    for (auto& [key, e] : entries_)
        if (e.texture != 0 && painter_ != nullptr) painter_->DeleteTexture(e.texture);
    entries_.clear();
}

bool GlPictureCache::Target(int side) {
    if (fbo_ != 0 && targetSide_ == side) return true;
    if (fbo_ == 0) {
        gl_->GenFramebuffers(1, &fbo_);
        gl_->GenTextures(1, &colour_);
        gl_->GenRenderbuffers(1, &depth_);
    }
    gl_->BindTexture(GL_TEXTURE_2D, colour_);
    gl_->TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl_->TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    gl_->TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, side, side, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    gl_->BindRenderbuffer(GL_RENDERBUFFER, depth_);
    gl_->RenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, side, side);
    gl_->BindFramebuffer(GL_FRAMEBUFFER, fbo_);
    gl_->FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour_, 0);
    gl_->FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
    const bool ok = gl_->CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    gl_->BindFramebuffer(GL_FRAMEBUFFER, 0);
    targetSide_ = ok ? side : 0;
    if (!ok) Log::Error("Renderer: the picture target is not complete; pictures stay empty");
    return ok;
}

bool GlPictureCache::Draw(const MeshPicture& pic, int side, std::vector<std::uint8_t>& rgba) {
    if (gl_ == nullptr || side <= 0 || side > 2048) return false;
    const int bigSide = side * kSupersample;
    if (!Target(bigSide)) return false;
    // Fit the camera to the figure's own points as the view sees them.
    const Quaternion q = pic.view;
    const Vector3 right = q * Vector3{1, 0, 0}, up = q * Vector3{0, 1, 0}, fwd = q * Vector3{0, 0, 1};
    float lo[3] = {1e30f, 1e30f, 1e30f}, hi[3] = {-1e30f, -1e30f, -1e30f};
    for (const MeshPart& part : pic.parts) {
        if (!part.mesh) continue;
        for (const Vector3& v : part.mesh->Positions()) {
            const Vector3 p = part.pose.Point(v);
            const float c[3] = {Vector3::Dot(p, right), Vector3::Dot(p, up), Vector3::Dot(p, fwd)};
            for (int i = 0; i < 3; ++i) {
                lo[i] = std::min(lo[i], c[i]);
                hi[i] = std::max(hi[i], c[i]);
            }
        }
    }
    if (lo[0] > hi[0]) return false;
    const float half = 0.5f * std::max({hi[0] - lo[0], hi[1] - lo[1], 1e-3f}) / std::max(1 - 2 * pic.margin, 0.1f);
    const float cx = 0.5f * (lo[0] + hi[0]), cy = 0.5f * (lo[1] + hi[1]);
    const Vector3 eye = right * cx + up * cy + fwd * (lo[2] - 1);
    painter_->SetCamera(Mat4::View(eye, q), Mat4::Ortho(-half, half, -half, half, 0.01f, hi[2] - lo[2] + 2), eye, right, up);
    painter_->SetLighting(Lighting{}); // the world's default light, so a figure looks as it does in play

    gl_->BindFramebuffer(GL_FRAMEBUFFER, fbo_);
    gl_->Viewport(0, 0, bigSide, bigSide);
    gl_->ClearColor(0, 0, 0, 0);
    gl_->DepthMask(GL_TRUE);
    gl_->Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    gl_->Enable(GL_DEPTH_TEST);
    gl_->DepthFunc(GL_LEQUAL);
    gl_->Enable(GL_BLEND);
    gl_->BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    for (const MeshPart& part : pic.parts)
        if (const GpuMesh* g = meshes_->Get(part.mesh)) painter_->DrawMesh(*g, PoseMatrix(part.pose), part.color, part.emission);
    big_.resize(static_cast<std::size_t>(bigSide) * bigSide * 4);
    painter_->ReadPixels(bigSide, bigSide, big_.data());
    gl_->BindFramebuffer(GL_FRAMEBUFFER, 0);
    Shrink(big_, side, rgba);
    Bleed(rgba, side);
    return true;
}

void GlPictureCache::Prepare(const Engine& engine) {
    if (gl_ == nullptr) return;
    if (generation_ != MeshPictures::Generation()) {
        Forget(); // something was registered again: look every name up afresh
        generation_ = MeshPictures::Generation();
    }
    int budget = perFrame;
    for (Component* c : engine.ComponentsOfType<Image>()) {
        const auto* img = static_cast<const Image*>(c);
        if (img->sprite.empty() || !img->IsActiveAndEnabled()) continue;
        const std::size_t key = std::hash<std::string>{}(img->sprite);
        if (auto it = entries_.find(key); it != entries_.end() && it->second.name == img->sprite) continue;
        const MeshPicture* pic = MeshPictures::Find(img->sprite);
        if (pic != nullptr && budget-- <= 0) continue; // the rest next frame
        Entry e;
        e.name = img->sprite;
        if (pic != nullptr) {
            if (Draw(*pic, pic->pixels, small_)) {
                e.texture = painter_->CreateTexture(pic->pixels, pic->pixels, small_.data());
                ++drawn_;
            }
        }
        entries_[key] = std::move(e);
    }
}

unsigned GlPictureCache::Texture(std::string_view sprite) const {
    if (sprite.empty()) return 0;
    auto it = entries_.find(std::hash<std::string_view>{}(sprite));
    return it != entries_.end() && it->second.name == sprite ? it->second.texture : 0;
}

} // namespace pj::desktop
