// GlRenderer: walks the engine's render components and UI trees and paints them.
#include "platform/desktop/gl_renderer.h"

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/text3d.h"
#include "engine/time.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"

#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <functional>

namespace pj::desktop {

namespace {

// The whole chain of local matrices: a child turned under a parent scaled unevenly (a flat
// quad on a tile's top) takes the parent's scale along the right axes, which a world position,
// rotation and lossy scale cannot express.
Mat4 WorldMatrix(const Transform& t) {
    Mat4 m = Mat4::TRS(t.localPosition, t.localRotation, t.localScale);
    for (const Transform* p = t.Parent(); p != nullptr; p = p->Parent()) {
        m = Mat4::TRS(p->localPosition, p->localRotation, p->localScale) * m;
    }
    return m;
}

void ApplyLook(const SpriteLook& look, QuadStyle& s, float w, float h) {
    if (look.gradient) {
        s.gradient = true;
        s.colorBottom = s.color * look.bottom;
        s.color = s.color * look.top;
    }
    if (look.shape == SpriteLook::Shape::Disc) {
        s.shape = QuadStyle::Shape::Disc;
    } else if (look.shape == SpriteLook::Shape::Star) {
        s.shape = QuadStyle::Shape::Star;
    } else if (look.shape == SpriteLook::Shape::Triangle) {
        s.shape = QuadStyle::Shape::Triangle;
    } else if (look.shape == SpriteLook::Shape::Ring) {
        s.shape = QuadStyle::Shape::Ring;
    } else if (look.shape == SpriteLook::Shape::Rounded) {
        s.cornerRadius = look.cornerFraction * std::min(std::abs(w), std::abs(h));
    }
}

} // namespace

GlRenderer::GlRenderer() : GlRenderer(Options{}) {}

GlRenderer::GlRenderer(Options options) : options_(std::move(options)), text_(options_.fontFolders) {
    transparent_.reserve(512);
    opaque_.reserve(512);
    models_.reserve(512);
    billboards_.reserve(4096);
    boxes_.reserve(512);
    canvases_.reserve(16);
}

GlRenderer::~GlRenderer() = default;

bool GlRenderer::Init(const GlApi& gl, std::string& error) {
    ready_ = painter_.Init(gl, error);
    if (ready_) {
        text_.Init(painter_);
        meshes_.Init(gl);
        pictures_.Init(gl, painter_, meshes_);
    }
    if (ready_ && !text_.Fonts().HasAnyFont()) {
        Log::Warn("Text: no usable font; the game runs without texts");
    }
    return ready_;
}

const SpriteLook& GlRenderer::Look(std::string_view sprite) {
    const std::size_t key = std::hash<std::string_view>{}(sprite);
    auto it = looks_.find(key);
    if (it == looks_.end()) {
        it = looks_.emplace(key, ParseSpriteLook(sprite)).first;
    }
    return it->second;
}

void GlRenderer::Render(const Engine& engine) {
    if (!ready_) {
        return;
    }
    ++frame_;
    meshes_.Collect();
    pictures_.Prepare(engine); // offscreen, so before the frame's first draw
    text_.BeginFrame(Time::unscaledTimeAsDouble);
    const Camera* cam = nullptr;
    for (Component* c : engine.ComponentsOfType<Camera>()) {
        auto* k = static_cast<Camera*>(c);
        if (k->IsActiveAndEnabled() && (cam == nullptr || k->depth < cam->depth)) {
            cam = k;
        }
    }
    canvases_.clear();
    for (Component* c : engine.ComponentsOfType<Canvas>()) {
        if (c->IsActiveAndEnabled()) {
            canvases_.push_back(static_cast<const Canvas*>(c));
        }
    }
    // Insertion sort: stable (equal orders keep creation order) and, unlike std::stable_sort,
    // without a temporary buffer on the heap every frame.
    for (std::size_t i = 1; i < canvases_.size(); ++i) {
        for (std::size_t j = i; j > 0 && canvases_[j - 1]->sortingOrder > canvases_[j]->sortingOrder; --j) {
            std::swap(canvases_[j - 1], canvases_[j]);
        }
    }

    FoldBackdrop();
    const Color clear = foldedCount_ > 0 && backdropFlat_ ? backdropTop_ : cam ? cam->backgroundColor : Color::black();
    painter_.BeginFrame(width_, height_, clear);
    painter_.Begin2D();
    if (foldedCount_ > 0 && !backdropFlat_) {
        QuadStyle s;
        s.color = backdropTop_;
        s.colorBottom = backdropBottom_;
        s.gradient = true;
        painter_.DrawRect(0, 0, static_cast<float>(width_), static_cast<float>(height_), s);
    }
    for (const Canvas* canvas : canvases_) {
        if (canvas->sortingOrder < 0) {
            DrawCanvas(*canvas, true);
        }
    }
    if (cam != nullptr) {
        const Vector3 eye = cam->transform().Position();
        const Quaternion rot = cam->transform().Rotation();
        const float aspect = static_cast<float>(width_) / static_cast<float>(std::max(1, height_));
        const Mat4 proj = cam->orthographic
                              ? Mat4::Ortho(-cam->orthographicSize * aspect, cam->orthographicSize * aspect,
                                            -cam->orthographicSize, cam->orthographicSize, cam->nearClipPlane, cam->farClipPlane)
                              : Mat4::Perspective(cam->fieldOfView, aspect, cam->nearClipPlane, cam->farClipPlane);
        painter_.SetCamera(Mat4::View(eye, rot), proj, eye, rot * Vector3{1, 0, 0}, rot * Vector3{0, 1, 0});
        DrawWorld(engine);
    }
    painter_.Begin2D();
    for (const Canvas* canvas : canvases_) {
        if (canvas->sortingOrder >= 0) {
            DrawCanvas(*canvas, false);
        }
    }
    text_.EndFrame();
}

void GlRenderer::DrawWorld(const Engine& engine) {
    const Camera* cam = Camera::Main();
    const Vector3 eye = cam ? cam->transform().Position() : Vector3{};
    SetUpLighting(engine, cam);
    SortMeshes(engine, eye);
    BoxOpaqueMeshes();
    GatherParticles(engine);
    for (std::size_t i = 0; i < opaque_.size(); ++i) {
        const auto* mr = static_cast<const MeshRenderer*>(opaque_[i].component);
        const Material* mat = mr->SharedMaterial();
        painter_.DrawMesh(meshes_.For(*mr, painter_), models_[i], mat ? mat->color : Color::white(),
                          mat ? mat->emissionColor : Color::black());
    }
    DrawTransparent(engine, eye);
    painter_.DrawBillboards(billboards_, false);
}

// The first directional light is the sun, up to four point lights light the meshes near them,
// and a light haze towards the sky colour hides where the track ends.
void GlRenderer::SetUpLighting(const Engine& engine, const Camera* cam) {
    Lighting lighting;
    bool haveSun = false;
    for (Component* c : engine.ComponentsOfType<Light>()) {
        auto* l = static_cast<Light*>(c);
        if (!l->IsActiveAndEnabled() || l->intensity <= 0) {
            continue;
        }
        if (l->type == LightType::Directional) {
            if (!haveSun) {
                haveSun = true;
                lighting.sunDirection = l->transform().Forward();
                lighting.sun = l->color * l->intensity;
            }
        } else if (l->range > 0 && lighting.pointCount < 4) {
            PointLight& p = lighting.points[lighting.pointCount++];
            p.position = l->transform().Position();
            p.range = l->range;
            p.color = l->color * l->intensity;
        }
    }
    if (cam != nullptr) {
        lighting.fog = cam->backgroundColor.WithAlpha(0.85f);
        lighting.fogStart = 25;
        lighting.fogEnd = std::max(60.0f, std::min(cam->farClipPlane, 120.0f));
    }
    painter_.SetLighting(lighting);
}

// Visible meshes split into opaque ones, front to back (nearer tiles hide the ground behind
// them before it is shaded), and see-through ones, drawn later with the sprites and texts.
void GlRenderer::SortMeshes(const Engine& engine, Vector3 eye) {
    transparent_.clear();
    opaque_.clear();
    for (Component* c : engine.ComponentsOfType<MeshRenderer>()) {
        auto* mr = static_cast<MeshRenderer*>(c);
        if (!mr->IsVisible()) {
            continue;
        }
        const Material* mat = mr->SharedMaterial();
        const Color color = mat ? mat->color : Color::white();
        if (color.a <= 0.001f) {
            continue;
        }
        const float d = (mr->transform().Position() - eye).SqrMagnitude();
        if (color.a < 0.999f || (mat && mat->transparent)) {
            transparent_.push_back({d, mr->sortingOrder, 0, mr});
        } else {
            opaque_.push_back({d, 0, 0, mr});
        }
    }
    std::sort(opaque_.begin(), opaque_.end(), [](const Item& a, const Item& b) { return a.distance < b.distance; });
}

// World matrices and boxes of the opaque meshes: a box is the unit mesh's under the matrix,
// its centre plus the absolute column sums. The boxes give particles the surface under them.
void GlRenderer::BoxOpaqueMeshes() {
    models_.clear();
    boxes_.clear();
    for (const Item& item : opaque_) {
        const auto* mr = static_cast<const MeshRenderer*>(item.component);
        const Mat4 m = WorldMatrix(mr->transform());
        const GpuMesh& g = meshes_.For(*mr, painter_);
        const Vector3 c = m.TransformPoint(g.boxCentre);
        Box b;
        for (int axis = 0; axis < 3; ++axis) {
            const float half = std::abs(m.at(axis, 0)) * g.boxHalf.x + std::abs(m.at(axis, 1)) * g.boxHalf.y +
                               std::abs(m.at(axis, 2)) * g.boxHalf.z;
            b.lo[axis] = c[axis] - half;
            b.hi[axis] = c[axis] + half;
        }
        models_.push_back(m);
        boxes_.push_back(b);
    }
}

// Each particle fades out towards the top of the opaque box it sits on, if any: the one whose
// footprint holds it and whose top is the highest one its disc reaches down to.
void GlRenderer::GatherParticles(const Engine& engine) {
    billboards_.clear();
    for (Component* c : engine.ComponentsOfType<ParticleSystem>()) {
        auto* ps = static_cast<ParticleSystem*>(c);
        if (!ps->gameObject()->IsActiveInHierarchy() || ps->particleCount() == 0) {
            continue;
        }
        const Particle* p = ps->Particles();
        for (int i = 0; i < ps->particleCount(); ++i) {
            if (!(p[i].color.a > 0.002f && p[i].size > 0)) {
                continue;
            }
            Billboard bb{p[i].position.x, p[i].position.y, p[i].position.z, p[i].size,
                         p[i].color.r,    p[i].color.g,    p[i].color.b,    p[i].color.a};
            const float reach = bb.y - 0.85f * bb.size; // its lowest point plus the fade's height
            for (const Box& b : boxes_) {
                if (bb.x >= b.lo[0] && bb.x <= b.hi[0] && bb.z >= b.lo[2] && bb.z <= b.hi[2] && b.hi[1] >= reach &&
                    b.hi[1] > bb.floor && b.lo[1] < bb.y + 0.5f * bb.size) {
                    bb.floor = b.hi[1];
                }
            }
            billboards_.push_back(bb);
        }
    }
}

// See-through meshes, sprites and world texts, back to front (equal distances by order).
void GlRenderer::DrawTransparent(const Engine& engine, Vector3 eye) {
    for (Component* c : engine.ComponentsOfType<SpriteRenderer>()) {
        auto* sr = static_cast<SpriteRenderer*>(c);
        if (sr->IsActiveAndEnabled() && sr->color.a > 0.001f) {
            transparent_.push_back({(sr->transform().Position() - eye).SqrMagnitude(), sr->sortingOrder, 1, sr});
        }
    }
    for (Component* c : engine.ComponentsOfType<Text3D>()) {
        auto* tx = static_cast<Text3D*>(c);
        if (tx->IsActiveAndEnabled() && !tx->text.empty() && tx->color.a > 0.001f) {
            transparent_.push_back({(tx->transform().Position() - eye).SqrMagnitude(), 0, 2, tx});
        }
    }
    std::sort(transparent_.begin(), transparent_.end(), [](const Item& a, const Item& b) {
        return a.distance != b.distance ? a.distance > b.distance : a.order < b.order;
    });
    for (const Item& item : transparent_) {
        if (item.kind == 0) {
            const auto* mr = static_cast<const MeshRenderer*>(item.component);
            const Material* mat = mr->SharedMaterial();
            const Transform& t = mr->transform();
            painter_.DrawMesh(meshes_.For(*mr, painter_), WorldMatrix(t), mat ? mat->color : Color::white(),
                              mat ? mat->emissionColor : Color::black());
        } else if (item.kind == 1) {
            DrawSprite(*static_cast<const SpriteRenderer*>(item.component));
        } else {
            DrawText3D(*static_cast<const Text3D*>(item.component));
        }
    }
}

void GlRenderer::DrawSprite(const SpriteRenderer& sr) {
    const SpriteLook& look = Look(sr.sprite);
    const bool diamond = look.shape == SpriteLook::Shape::Diamond;
    const float k = diamond ? 0.7071f : 1.0f; // a square turned 45 degrees inside the rect
    const Mat4 model = WorldMatrix(sr.transform()) * Mat4::TRS({}, diamond ? Quaternion::Euler(0, 0, 45) : Quaternion::identity(),
                                                               {sr.size.x * k * (sr.flipX ? -1.0f : 1.0f), sr.size.y * k, 1});
    // The quad's size in world units along its own axes, for its shape's edges.
    const float flip = sr.flipX ? -1.0f : 1.0f;
    const float w = Vector3{model.at(0, 0), model.at(1, 0), model.at(2, 0)}.Magnitude() * flip;
    const float h = Vector3{model.at(0, 1), model.at(1, 1), model.at(2, 1)}.Magnitude();
    QuadStyle s;
    s.color = sr.color;
    s.width = w;
    s.height = h;
    ApplyLook(look, s, w, h);
    painter_.DrawQuad(model, s);
}

void GlRenderer::DrawText3D(const Text3D& text) {
    // Render at a size that stays sharp on screen, then scale to characterSize per em.
    const int px = std::clamp(text.fontSize, 8, 160);
    TextTextures::Quad q;
    if (!text_.Caption(text.text, px, text.bold, text.anchor, q)) {
        return;
    }
    const Transform& t = text.transform();
    const Vector3 ls = t.LossyScale();
    const float perPixel = text.characterSize / static_cast<float>(px);
    const float w = q.width * perPixel * ls.x;
    const float h = q.height * perPixel * ls.y;
    // The quad's centre from the anchor point: the caption's pixels run right and down.
    const Vector3 offset{(q.x + q.width * 0.5f) * perPixel * ls.x, -(q.y + q.height * 0.5f) * perPixel * ls.y, 0};
    const Quaternion rot = t.Rotation();
    QuadStyle s;
    s.color = text.color;
    s.texture = q.texture;
    painter_.DrawQuad(Mat4::TRS(t.Position() + rot * offset, rot, {w, h, 1}), s);
}

void GlRenderer::FoldBackdrop() {
    foldedCount_ = 0;
    if (canvases_.empty() || canvases_[0]->sortingOrder >= 0) {
        return;
    }
    const Transform& root = canvases_[0]->transform();
    if (root.gameObject() == nullptr || !root.gameObject()->IsActiveInHierarchy()) {
        return;
    }
    for (const auto& comp : root.gameObject()->Components()) {
        if (dynamic_cast<const Graphic*>(comp.get()) != nullptr) {
            return; // the root draws first; keep the order exact
        }
    }
    Color top, bottom;
    for (const Transform* child : root.Children()) {
        const GameObject* go = child->gameObject();
        if (go == nullptr || foldedCount_ == kMaxFolded) {
            break;
        }
        if (!go->IsActiveInHierarchy()) {
            continue;
        }
        const auto* rt = go->GetComponent<RectTransform>();
        const Image* img = nullptr;
        int graphics = 0;
        for (const auto& comp : go->Components()) {
            if (const auto* g = dynamic_cast<const Graphic*>(comp.get())) {
                ++graphics;
                img = g->IsActiveAndEnabled() ? dynamic_cast<const Image*>(g) : nullptr;
            }
        }
        if (graphics != 1 || img == nullptr || rt == nullptr || img->type == ImageType::Filled ||
            go->GetComponent<Canvas>() != nullptr || !child->Children().empty()) {
            break;
        }
        const Rect r = rt->ScreenRect();
        if (r.x > 0.5f || r.y > 0.5f || r.x + r.width < static_cast<float>(width_) - 0.5f ||
            r.y + r.height < static_cast<float>(height_) - 0.5f) {
            break;
        }
        const SpriteLook& look = Look(img->sprite);
        if (look.shape != SpriteLook::Shape::Rect) {
            break;
        }
        const Color c = img->color.WithAlpha(img->EffectiveAlpha());
        const Color t = look.gradient ? c * look.top : c;
        const Color b = look.gradient ? c * look.bottom : c;
        if (foldedCount_ == 0) {
            if (t.a < 0.999f || b.a < 0.999f) {
                return; // the world's clear colour shows through: nothing to fold onto
            }
            top = t;
            bottom = b;
        } else if (std::abs(t.a - b.a) > 1e-4f) {
            break; // alpha varying down the screen does not fold into one gradient
        } else if (t.a > 0.002f) {
            // Source-over with straight alpha, as the blended pass would do it.
            top = Color::Lerp(top, t, t.a).WithAlpha(1);
            bottom = Color::Lerp(bottom, b, b.a).WithAlpha(1);
        }
        folded_[foldedCount_++] = img;
    }
    backdropTop_ = top;
    backdropBottom_ = bottom;
    backdropFlat_ = std::abs(top.r - bottom.r) + std::abs(top.g - bottom.g) + std::abs(top.b - bottom.b) < 1e-5f;
}

void GlRenderer::DrawCanvas(const Canvas& canvas, bool background) {
    (void)background;
    DrawUiNode(canvas.transform(), canvas.ScaleFactor());
}

void GlRenderer::DrawUiNode(const Transform& node, float scale) {
    const GameObject* go = node.gameObject();
    if (go == nullptr || !go->IsActiveInHierarchy()) {
        return;
    }
    const auto* rt = go->GetComponent<RectTransform>();
    for (const auto& comp : go->Components()) {
        const auto* g = dynamic_cast<const Graphic*>(comp.get());
        if (g == nullptr || rt == nullptr || !g->IsActiveAndEnabled()) {
            continue;
        }
        const float alpha = g->EffectiveAlpha();
        if (alpha <= 0.002f || std::find(folded_, folded_ + foldedCount_, g) != folded_ + foldedCount_) {
            continue;
        }
        const Rect r = rt->ScreenRect();
        float x = r.x, w = r.width, h = r.height;
        float yTop = static_cast<float>(height_) - (r.y + r.height);
        if (const auto* img = dynamic_cast<const Image*>(g); img != nullptr && !img->icon.empty()) {
            TextTextures::Quad q;
            if (text_.Icon(img->icon, x, yTop, w, h, q)) {
                QuadStyle s;
                s.color = img->color.WithAlpha(alpha);
                s.texture = q.texture;
                painter_.DrawRect(q.x, q.y, q.width, q.height, s);
            }
        } else if (const unsigned picture = img != nullptr ? pictures_.Texture(img->sprite) : 0; picture != 0) {
            QuadStyle s; // a mesh picture: square, as large as fits the rect
            s.color = img->color.WithAlpha(alpha);
            s.texture = picture;
            const float side = std::min(w, h);
            painter_.DrawRect(x + 0.5f * (w - side), yTop + 0.5f * (h - side), side, side, s);
        } else if (img != nullptr) {
            QuadStyle s;
            s.color = img->color.WithAlpha(alpha);
            const SpriteLook& look = Look(img->sprite);
            if (img->type == ImageType::Filled) {
                const float fill = std::clamp(img->fillAmount, 0.0f, 1.0f);
                if (fill <= 0) {
                    continue;
                }
                if (img->fillMethod == FillMethod::Horizontal) {
                    w *= fill;
                    s.uv[2] = fill;
                } else if (img->fillMethod == FillMethod::Vertical) {
                    yTop += h * (1 - fill);
                    h *= fill;
                    s.uv[1] = 1 - fill;
                    s.uv[3] = fill;
                } else if (fill < 1) {
                    s.radialFill = fill;
                }
            }
            ApplyLook(look, s, w, h);
            if (look.shape == SpriteLook::Shape::Diamond) {
                // A diamond on screen: a rotated square inscribed in the rect.
                const float side = std::min(w, h) * 0.7071f;
                Mat4 model = Mat4::TRS({x + w * 0.5f, yTop + h * 0.5f, 0}, Quaternion::Euler(0, 0, 45), {side, -side, 1});
                s.width = side;
                s.height = side;
                const Mat4 ortho = Mat4::Ortho(0, static_cast<float>(width_), static_cast<float>(height_), 0);
                painter_.SetCamera(Mat4{}, ortho, {}, {1, 0, 0}, {0, 1, 0});
                painter_.Begin2D();
                painter_.DrawQuad(model, s);
                continue;
            }
            painter_.DrawRect(x, yTop, w, h, s);
        } else if (const auto* text = dynamic_cast<const Text*>(g)) {
            TextTextures::Quad q;
            if (!text_.Label(*text, x, yTop, w, h, scale, q)) {
                continue;
            }
            QuadStyle s;
            s.color = text->color.WithAlpha(alpha);
            s.texture = q.texture;
            painter_.DrawRect(q.x, q.y, q.width, q.height, s);
        }
    }
    // A scroll view shows its content only inside its own rect.
    const bool clips = rt != nullptr && go->GetComponent<ScrollRect>() != nullptr;
    const bool hadClip = hasClip_;
    const Rect savedClip = clip_;
    if (clips) {
        Rect r = rt->ScreenRect();
        if (hasClip_) {
            const float x0 = std::max(r.x, clip_.x), y0 = std::max(r.y, clip_.y);
            const float x1 = std::min(r.x + r.width, clip_.x + clip_.width),
                        y1 = std::min(r.y + r.height, clip_.y + clip_.height);
            r = {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
        }
        SetClip(&r);
    }
    for (const Transform* child : node.Children()) {
        if (child->gameObject() != nullptr && child->gameObject()->GetComponent<Canvas>() == nullptr) {
            DrawUiNode(*child, scale);
        }
    }
    if (clips) SetClip(hadClip ? &savedClip : nullptr);
}

void GlRenderer::SetClip(const Rect* r) {
    const GlApi& gl = painter_.Gl();
    hasClip_ = r != nullptr;
    if (!r) {
        gl.Disable(GL_SCISSOR_TEST);
        return;
    }
    clip_ = *r;
    gl.Enable(GL_SCISSOR_TEST);
    gl.Scissor(static_cast<int>(std::floor(r->x)), static_cast<int>(std::floor(r->y)), static_cast<int>(std::ceil(r->width)),
               static_cast<int>(std::ceil(r->height)));
}

void GlRenderer::ReadFrame(std::vector<std::uint8_t>& rgba) {
    rgba.resize(static_cast<std::size_t>(width_) * height_ * 4);
    painter_.ReadPixels(width_, height_, rgba.data());
}

bool GlRenderer::SavePng(const std::string& path) {
    if (!ready_) {
        return false;
    }
    ReadFrame(readback_);
    if (stbi_write_png(path.c_str(), width_, height_, 4, readback_.data(), width_ * 4) == 0) {
        Log::Error("Screenshot: cannot write " + path);
        return false;
    }
    Log::Info("Screenshot: saved " + path);
    return true;
}

} // namespace pj::desktop
