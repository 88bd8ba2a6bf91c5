// Rendered pixels of real frames: the ball and the tile under it appear where the camera's own
// projection puts them, in their colours; the ball's point light brightens the tile; UI fills
// cut where they should; texts put ink inside their rects.
#include "demo_scene.h"
#include "engine/engine_all.h"
#include "gl_fixture.h"
#include "platform/desktop/gl_text_rim.h"

#include <cmath>

namespace pj::desktop::testing {
namespace {

class RenderPixels : public GlFixture {};

// Screen pixel (top-left origin) of a world point, from the engine camera.
std::pair<int, int> ScreenOf(GameObject* cam, Vector3 world, int h) {
    const Vector3 s = cam->GetComponent<Camera>()->WorldToScreenPoint(world);
    return {static_cast<int>(std::lround(s.x)), h - 1 - static_cast<int>(std::lround(s.y))};
}

TEST_F(RenderPixels, BallAndTileWhereTheCameraPutsThem) {
    DemoScene scene = BuildDemoScene({.simple = true});
    Frame();
    ASSERT_EQ(W(), 540);
    ASSERT_EQ(H(), 960);
    // The ball (red) at its centre.
    auto [bx, by] = ScreenOf(scene.camera, scene.ball->transform.Position(), H());
    Rgb ball = At(bx, by);
    EXPECT_GT(ball.r, 150) << bx << "," << by;
    EXPECT_LT(ball.g, ball.r / 2);
    EXPECT_LT(ball.b, ball.r / 2);
    // The tile (blue) on its top face in front of the ball, and under the ball's shadow side.
    auto [tx, ty] = ScreenOf(scene.camera, {0.0f, 0.15f, -0.7f}, H());
    Rgb tile = At(tx, ty);
    EXPECT_GT(tile.b, 120) << tx << "," << ty;
    EXPECT_GT(tile.b, tile.r + 40);
    EXPECT_GT(tile.b, tile.g + 20);
    // Sky (the camera's clear colour, green) above both, and beside the tile.
    Rgb sky = At(W() / 2, 40);
    EXPECT_NEAR(sky.r, 26, 3);
    EXPECT_NEAR(sky.g, 153, 3);
    EXPECT_NEAR(sky.b, 51, 3);
    auto [sx, sy] = ScreenOf(scene.camera, {3.0f, 0.15f, 0.0f}, H());
    Rgb side = At(sx, sy);
    EXPECT_GT(side.g, side.b);
    // Just outside the ball's silhouette the tile or sky shows, not the ball.
    const Vector3 edge = scene.ball->transform.Position() + Vector3{0.6f, 0, 0};
    auto [ex, ey] = ScreenOf(scene.camera, edge, H());
    EXPECT_LT(At(ex, ey).r, 120);
}

TEST_F(RenderPixels, ThePointLightBrightensTheTileUnderTheBall) {
    DemoScene scene = BuildDemoScene({.simple = true});
    auto [tx, ty] = ScreenOf(scene.camera, {0.0f, 0.15f, -0.6f}, H());
    Frame();
    const Rgb lit = At(tx, ty);
    scene.ball->GetComponentInChildren<Light>()->range = 0; // how the game switches it off
    Frame();
    const Rgb dark = At(tx, ty);
    EXPECT_GT(lit.r + lit.g + lit.b, dark.r + dark.g + dark.b + 30);
}

TEST_F(RenderPixels, ImageFillsAndTexts) {
    GameObject* cam = GameObject::Create("Main Camera");
    cam->AddComponent<Camera>()->backgroundColor = Color::black();
    GameObject* root = GameObject::Create("Canvas");
    root->AddComponent<Canvas>();
    root->AddComponent<RectTransform>()->Stretch();
    auto box = [&](const char* name, Vector2 pos, Vector2 size) {
        GameObject* g = GameObject::Create(name, &root->transform);
        auto* rt = g->AddComponent<RectTransform>();
        rt->anchorMin = rt->anchorMax = {0, 1};
        rt->pivot = {0, 1};
        rt->anchoredPosition = pos;
        rt->sizeDelta = size;
        return g;
    };
    const float k = static_cast<float>(H()) / 1280.0f; // canvas scale: reference 720x1280
    auto* bar = box("Bar", {40, -40}, {400, 40})->AddComponent<Image>();
    bar->type = ImageType::Filled;
    bar->fillAmount = 0.5f;
    bar->color = Color(1, 0, 0);
    auto* up = box("Up", {40, -140}, {100, 200})->AddComponent<Image>();
    up->type = ImageType::Filled;
    up->fillMethod = FillMethod::Vertical;
    up->fillAmount = 0.25f;
    up->color = Color(0, 1, 0);
    auto* text = box("Text", {40, -400}, {600, 120})->AddComponent<Text>();
    text->text = "Pondjump 分数";
    text->fontSize = 60;
    text->color = Color(1, 1, 1);
    Frame();
    auto px = [&](float x, float y) { return At(static_cast<int>(x * k), static_cast<int>(y * k)); };
    EXPECT_GT(px(40 + 100, 60).r, 200); // inside the filled half
    EXPECT_LT(px(40 + 300, 60).r, 30); // the empty half
    EXPECT_GT(px(90, 140 + 180).g, 200); // the bottom quarter of the vertical fill
    EXPECT_LT(px(90, 140 + 100).g, 30);
    int ink = 0;
    for (int y = static_cast<int>(400 * k); y < static_cast<int>(520 * k); ++y) {
        for (int x = static_cast<int>(40 * k); x < static_cast<int>(640 * k); ++x) {
            const Rgb p = At(x, y);
            ink += (p.r > 128 && p.g > 128 && p.b > 128) ? 1 : 0;
        }
    }
    EXPECT_GT(ink, 300); // Latin and Han glyphs both drew
}

// The backdrop canvas: a cross-fade over an opaque image blends as the two passes would, a
// smaller image over them covers only its rect, and particles show in front of it all.
TEST_F(RenderPixels, BackdropCrossFadeAndParticles) {
    GameObject* cam = GameObject::Create("Main Camera");
    cam->AddComponent<Camera>()->backgroundColor = Color::black();
    cam->transform.SetPosition({0, 0, -10});
    GameObject* back = GameObject::Create("Backdrop");
    back->AddComponent<Canvas>()->sortingOrder = -10;
    back->AddComponent<RectTransform>()->Stretch();
    auto layer = [&](const char* name, Color c) {
        GameObject* g = GameObject::Create(name, &back->transform);
        auto* rt = g->AddComponent<RectTransform>();
        rt->Stretch();
        g->AddComponent<Image>()->color = c;
        return rt;
    };
    layer("Under", Color(1, 0, 0));
    layer("Over", Color(0, 0, 1, 0.5f));
    RectTransform* patch = layer("Patch", Color(0, 1, 0));
    patch->anchorMin = patch->anchorMax = {0, 1};
    patch->pivot = {0, 1};
    patch->anchoredPosition = {0, 0};
    patch->sizeDelta = {100, 100};
    GameObject* sparks = GameObject::Create("Sparks");
    auto* ps = sparks->AddComponent<ParticleSystem>();
    ps->main.playOnAwake = false;
    ps->main.startLifetime = 10;
    ps->main.startSize = 2;
    ps->shape.radius = 0;
    ps->Emit(1);
    Frame();
    const Rgb mixed = At(W() - 20, H() - 20);
    EXPECT_NEAR(mixed.r, 128, 3);
    EXPECT_NEAR(mixed.g, 0, 3);
    EXPECT_NEAR(mixed.b, 128, 3);
    const Rgb green = At(10, 10);
    EXPECT_GT(green.g, 200);
    EXPECT_LT(green.r, 30);
    auto [px, py] = ScreenOf(cam, sparks->transform.Position(), H());
    const Rgb spark = At(px, py);
    EXPECT_GT(spark.g, 200) << px << "," << py; // white over the purple backdrop
    EXPECT_GT(spark.r, 200);
}

// A glow sitting on a surface fades into it instead of being cut by a straight line where its
// billboard passes into the surface, and a glow behind a solid box stays hidden.
TEST_F(RenderPixels, GlowsMeetGeometryInASoftSeamAndStayHiddenBehindIt) {
    GameObject* cam = GameObject::Create("Main Camera");
    cam->AddComponent<Camera>()->backgroundColor = Color::black();
    cam->transform.SetPosition({0, 4, -6});
    cam->transform.SetLocalEulerAngles({35, 0, 0});
    GameObject* floor = GameObject::Create("Floor");
    floor->transform.SetPosition({0, -0.1f, 4});
    floor->transform.localScale = {30, 0.2f, 30};
    floor->AddComponent<MeshRenderer>(PrimitiveMesh::Cube, Material::Make("floor", Color(0.2f, 0.2f, 0.25f)));
    GameObject* wall = GameObject::Create("Wall");
    wall->transform.SetPosition({3, 1, 2});
    wall->transform.localScale = {1.5f, 2, 0.5f};
    wall->AddComponent<MeshRenderer>(PrimitiveMesh::Cube, Material::Make("wall", Color(0.1f, 0.6f, 0.1f)));
    auto glow = [](const char* name, Vector3 at, float size) {
        GameObject* o = GameObject::Create(name);
        o->transform.SetPosition(at);
        auto* ps = o->AddComponent<ParticleSystem>();
        ps->main.playOnAwake = false;
        ps->main.startLifetime = 10;
        ps->main.startSize = size;
        ps->main.startSpeed = 0;
        ps->shape.radius = 0;
        ps->Emit(1);
        return o;
    };
    GameObject* onFloor = glow("OnFloor", {0, 0, 0}, 2.0f);
    GameObject* hidden = glow("Hidden", {3, 1, 4}, 0.8f);
    Frame();
    // Down the glow's middle, across where its billboard enters the floor: no step anywhere.
    auto [gx, gy] = ScreenOf(cam, onFloor->transform.Position(), H());
    auto [tx, topY] = ScreenOf(cam, onFloor->transform.Position() + Vector3{0, 1.2f, 0}, H());
    (void)tx;
    int worst = 0, brightest = 0;
    for (int y = topY; y < gy + (gy - topY); ++y) {
        const Rgb a = At(gx, y), b = At(gx, y + 1);
        worst = std::max(worst, std::abs((a.r + a.g + a.b) - (b.r + b.g + b.b)) / 3);
        brightest = std::max(brightest, (a.r + a.g + a.b) / 3);
    }
    EXPECT_GT(brightest, 180) << "the glow itself shows";
    EXPECT_LT(worst, 24) << "a hard seam where the glow meets the floor";
    // The one behind the wall: the wall's green, untouched.
    auto [hx, hy] = ScreenOf(cam, hidden->transform.Position(), H());
    const Rgb w = At(hx, hy);
    EXPECT_GT(w.g, 60) << hx << "," << hy;
    EXPECT_LT(w.r, 40);
    EXPECT_LT(w.b, 40);
}

// A flat quad laid on a tile's top (turned a quarter about x under the tile's uneven scale)
// covers the whole top, front to back, not a thin band across it.
TEST_F(RenderPixels, AQuadTurnedOnAScaledTileCoversItsTop) {
    GameObject* cam = GameObject::Create("Main Camera");
    cam->AddComponent<Camera>()->backgroundColor = Color::black();
    cam->transform.SetPosition({0, 5, -5});
    cam->transform.SetLocalEulerAngles({45, 0, 0});
    GameObject* tile = GameObject::Create("Tile");
    tile->transform.localScale = {4, 0.2f, 2};
    tile->AddComponent<MeshRenderer>(PrimitiveMesh::Cube, Material::Make("tile", Color(0.2f, 0.2f, 0.8f)));
    GameObject* flash = GameObject::Create("Flash", &tile->transform);
    flash->transform.localPosition = {0, 0.51f, 0};
    flash->transform.SetLocalEulerAngles({90, 0, 0});
    flash->AddComponent<MeshRenderer>(PrimitiveMesh::Quad, Material::Make("flash", Color(1, 0.1f, 0.1f)));
    Frame();
    for (float z : {-0.7f, 0.0f, 0.7f}) {
        auto [x, y] = ScreenOf(cam, {1.2f, 0.1f, z}, H());
        const Rgb p = At(x, y);
        EXPECT_GT(p.r, 150) << "z " << z;
        EXPECT_LT(p.b, 100) << "z " << z;
    }
}

// The rim round light text: the image grows by the rim on every side, the ink stays white
// and opaque, the rim is dark and reaches exactly `rim` pixels out, nothing lies beyond.
TEST(TextRim, DarkRimReachesRimPixelsRoundTheInk) {
    TextBitmap dot;
    dot.width = dot.height = 5;
    dot.rgba.assign(5 * 5 * 4, 255);
    for (std::size_t i = 0; i < 25; ++i) {
        dot.rgba[i * 4 + 3] = i == 12 ? 255 : 0; // one pixel of ink in the middle
    }
    TextBitmap out;
    TextRimScratch scratch;
    for (int rim : {2, 3}) {
        AddTextRim(dot, rim, out, scratch);
        ASSERT_EQ(out.width, 5 + 2 * rim);
        ASSERT_EQ(out.height, 5 + 2 * rim);
        auto px = [&](int x, int y) { return &out.rgba[(static_cast<std::size_t>(y) * out.width + x) * 4]; };
        const int c = 2 + rim;
        EXPECT_EQ(px(c, c)[3], 255);
        EXPECT_EQ(px(c, c)[0], 255);
        for (int d = 1; d <= rim; ++d) {
            EXPECT_NEAR(px(c + d, c)[3], 153, 1) << rim << " " << d; // 0.6 of full
            EXPECT_LT(px(c, c - d)[0], 40);
        }
        EXPECT_EQ(px(c + rim + 1, c)[3], 0);
        EXPECT_EQ(px(c, c + rim + 1)[3], 0);
    }
}

TEST_F(RenderPixels, TheSameFrameTwiceIsByteIdentical) {
    BuildDemoScene({.theme = 2, .ui = true});
    Frame();
    const std::vector<std::uint8_t> first = pixels_;
    // Particles move; compare two fresh frames of a still scene instead.
    engine_.reset();
    engine_ = std::make_unique<Engine>(EnginePlatform{nullptr, &renderer_, input_.get(), nullptr, nullptr});
    DemoScene still = BuildDemoScene({.simple = true});
    (void)still;
    Frame();
    const std::vector<std::uint8_t> a = pixels_;
    Frame();
    EXPECT_EQ(a, pixels_);
    EXPECT_NE(first, a);
}

} // namespace
} // namespace pj::desktop::testing
