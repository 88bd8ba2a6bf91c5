// Demo play field: palettes, tiles, ball, particles, caption, UI.
#include "demo_scene.h"

#include "engine/engine_all.h"

#include <cmath>
#include <string>

namespace pj::desktop::testing {

namespace {

// One theme's colours. The two strings are hex colours spliced into a gradient sprite name, while
// the others are used directly: tile also colours the burst, and ball also colours the trail and
// the ball's own glow.
struct Palette {
    const char* top;
    const char* bottom;
    Color tile, ball, light;
};

// The count of 8 is repeated as a literal in the index arithmetic of BuildDemoScene, so adding or
// removing a row means changing it there too.
const Palette kPalettes[8] = {
    {"#1b2a6b", "#5fb0e8", {0.95f, 0.55f, 0.25f}, {1.0f, 0.95f, 0.85f}, {1.0f, 0.8f, 0.5f}},
    {"#3b0f4f", "#e2557a", {0.30f, 0.85f, 0.90f}, {1.0f, 1.0f, 1.0f}, {0.6f, 0.9f, 1.0f}},
    {"#0d3b2e", "#8fd694", {0.98f, 0.90f, 0.40f}, {0.95f, 0.40f, 0.35f}, {1.0f, 0.6f, 0.4f}},
    {"#2b1d0e", "#f0a04b", {0.55f, 0.35f, 0.85f}, {0.95f, 0.95f, 0.6f}, {1.0f, 0.9f, 0.5f}},
    {"#10141f", "#394867", {0.20f, 0.95f, 0.60f}, {0.85f, 0.3f, 0.95f}, {0.8f, 0.4f, 1.0f}},
    {"#5a0f14", "#f6d186", {0.95f, 0.95f, 0.95f}, {0.2f, 0.6f, 1.0f}, {0.4f, 0.7f, 1.0f}},
    {"#05202e", "#1ca7a8", {1.00f, 0.45f, 0.55f}, {1.0f, 0.85f, 0.2f}, {1.0f, 0.8f, 0.3f}},
    {"#202020", "#9a9a9a", {0.15f, 0.15f, 0.15f}, {1.0f, 0.35f, 0.1f}, {1.0f, 0.5f, 0.2f}},
};

GameObject* Cube(const std::string& name, Vector3 pos, Vector3 scale, Color c, Transform* parent = nullptr) {
    GameObject* g = GameObject::Create(name, parent);
    g->transform.localPosition = pos;
    g->transform.localScale = scale;
    g->AddComponent<MeshRenderer>(PrimitiveMesh::Cube, Material::Make(name, c));
    return g;
}

// Both anchors sit on one point, so the box keeps a fixed size and does not stretch with its
// parent, and sizeDelta is simply its width and height. An anchor of {0.5, 1} with a position of
// {0, -110} hangs the box 110 units below the middle of the top edge.
RectTransform* UiBox(const std::string& name, Transform* parent, Vector2 anchor, Vector2 pos, Vector2 size) {
    GameObject* g = GameObject::Create(name, parent);
    auto* rt = g->AddComponent<RectTransform>();
    rt->anchorMin = anchor;
    rt->anchorMax = anchor;
    rt->anchoredPosition = pos;
    rt->sizeDelta = size;
    return rt;
}

} // namespace

// Builds in layers and returns early twice: after the ball in simple mode, and after the backdrop
// when ui is off. The camera, first tile and ball come before the first return, so the pointers
// AnimateDemo needs are set on each path.
DemoScene BuildDemoScene(const DemoOptions& o) {
    const Palette& pal = kPalettes[((o.theme % 8) + 8) % 8];
    DemoScene scene;

    GameObject* cam = GameObject::Create("Main Camera");
    // From 6 units up, a 35 degree downward pitch meets the ground 6 / tan(35°), about 8.6 units,
    // ahead. The view is therefore centred near z = 1.6, just past the first tile.
    cam->transform.localPosition = {0, 6, -7};
    cam->transform.localRotation = Quaternion::Euler(35, 0, 0);
    auto* camera = cam->AddComponent<Camera>();
    camera->fieldOfView = 60;
    camera->farClipPlane = 200;
    // Simple mode ignores the theme and uses a mostly green background, a mostly blue tile and a
    // mostly red ball, which keeps the three easy to tell apart in a rendered image.
    camera->backgroundColor = o.simple ? Color(0.1f, 0.6f, 0.2f) : Color(0.3f, 0.5f, 0.8f);
    scene.camera = cam;

    GameObject* sun = GameObject::Create("Sun");
    sun->transform.localRotation = Quaternion::Euler(50, -30, 0);
    auto* sunLight = sun->AddComponent<Light>();
    sunLight->type = LightType::Directional;
    sunLight->intensity = 0.8f;

    const Color tileColor = o.simple ? Color(0.15f, 0.3f, 0.95f) : pal.tile;
    const int tiles = o.simple ? 1 : o.tiles;
    for (int i = 0; i < tiles; ++i) {
        // The first three tiles lie straight ahead and later ones swing up to 2.5 units sideways.
        // The sine makes the layout identical on every run: tile 3 lands at x of about -2.3, z =
        // 12.
        const float x = i < 3 ? 0.0f : std::sin(static_cast<float>(i) * 1.7f) * 2.5f;
        GameObject* t = Cube(std::to_string(i), {x, 0, static_cast<float>(i) * 4.0f}, {1.8f, 0.3f, 1.8f}, tileColor);
        if (i == 0) {
            scene.firstTile = t;
        }
    }

    GameObject* ball = GameObject::Create("Ball");
    ball->tag = "Ball";
    ball->transform.localPosition = {0, 1.2f, 0};
    ball->transform.localScale = {0.7f, 0.7f, 0.7f};
    auto mat = Material::Make("ball", o.simple ? Color(0.95f, 0.15f, 0.1f) : pal.ball);
    mat->emissionColor = o.simple ? Color(0.3f, 0.05f, 0.0f) : pal.ball * 0.35f;
    ball->AddComponent<MeshRenderer>(PrimitiveMesh::Sphere, mat);
    scene.ball = ball;
    // A child of the ball, so the light follows it although AnimateDemo moves only the ball
    // itself.
    GameObject* glow = GameObject::Create("RoundLight", &ball->transform);
    auto* light = glow->AddComponent<Light>();
    light->type = LightType::Point;
    light->color = o.simple ? Color(1, 1, 1) : pal.light;
    // Turning the light off sets its range to zero and keeps the object, so the hierarchy is the
    // same either way.
    light->range = o.pointLight ? 2.2f : 0.0f;
    light->intensity = 1.6f;

    if (o.simple) {
        return scene;
    }

    // Trail: particles left behind as the ball moves, fading and shrinking.
    GameObject* trail = GameObject::Create("Trail", &ball->transform);
    auto* ps = trail->AddComponent<ParticleSystem>();
    ps->main.startLifetime = 0.5f;
    ps->main.startSize = 0.45f;
    ps->main.startColor = pal.ball.WithAlpha(0.8f);
    ps->main.maxParticles = 200;
    // 60 particles a second living 0.5 s make about 30 at once, well below the limit of 200.
    ps->emission.rateOverTime = 60;
    ps->shape.radius = 0.05f;
    ps->sizeOverLifetime.enabled = true;
    ps->sizeOverLifetime.size = AnimationCurve::Linear(0, 1, 1, 0.1f);
    ps->colorOverLifetime.enabled = true;
    // The colour keys stay white so the ball's tint is kept, and only alpha falls from 1 to 0.
    // With the start colour's 0.8, a particle fades from 0.8 to nothing.
    ps->colorOverLifetime.color.SetKeys({{Color::white(), 0}, {Color::white(), 1}}, {{1, 0}, {0, 1}});
    ps->Play();

    // Parented to tile 0, so the tile loop must already have run and made at least one tile.
    GameObject* burst = GameObject::Create("PS", &scene.firstTile->transform);
    burst->transform.localPosition = {0, 1, 0};
    auto* bps = burst->AddComponent<ParticleSystem>();
    bps->main.startLifetime = 1.5f;
    bps->main.startSpeed = 2.5f;
    bps->main.startSize = 0.25f;
    bps->main.startColor = pal.tile;
    bps->main.loop = true;
    bps->emission.rateOverTime = 30;
    bps->shape.radius = 0.5f;
    bps->Play();

    GameObject* caption = GameObject::Create("Text");
    // z = 16 places the caption above tile 4, at 4 units per tile.
    caption->transform.localPosition = {0, 1.5f, 16};
    auto* t3 = caption->AddComponent<Text3D>();
    t3->text = "NEW HIGHSCORE";
    t3->characterSize = 0.9f;
    t3->fontSize = 64;
    t3->bold = true;

    // Backdrop: two gradients, the second fading in over the first.
    GameObject* back = GameObject::Create("Backdrop");
    // A lower sorting order than the UI canvas, which uses 0, keeps the gradients behind the score
    // and buttons.
    back->AddComponent<Canvas>()->sortingOrder = -10;
    back->AddComponent<RectTransform>()->Stretch();
    for (int k = 0; k < 2; ++k) {
        GameObject* bg = GameObject::Create(k == 0 ? "BG0" : "BG1", &back->transform);
        bg->AddComponent<RectTransform>()->Stretch();
        auto* img = bg->AddComponent<Image>();
        const Palette& p = kPalettes[(o.theme + k) % 8];
        // Palette 0 gives "gradient:#1b2a6b:#5fb0e8", so a change to this format must match
        // whatever resolves sprite names.
        img->sprite = std::string("gradient:") + p.top + ":" + p.bottom;
        // The second gradient stays at 35 percent, a cross-fade frozen partway, because
        // AnimateDemo does not touch it.
        img->color = Color::white().WithAlpha(k == 0 ? 1.0f : 0.35f);
    }

    if (!o.ui) {
        return scene;
    }
    GameObject* ui = GameObject::Create("Canvas");
    ui->AddComponent<Canvas>()->sortingOrder = 0;
    ui->AddComponent<RectTransform>()->Stretch();
    auto* score = UiBox("Score", &ui->transform, {0.5f, 1}, {0, -110}, {400, 120})->gameObject()->AddComponent<Text>();
    score->text = "128";
    score->fontSize = 96;
    score->bold = true;
    RectTransform* barBack = UiBox("Progress", &ui->transform, {0.5f, 1}, {0, -40}, {560, 18});
    barBack->gameObject()->AddComponent<Image>()->color = Color(1, 1, 1, 0.3f);
    // As large as its track, since fillAmount does the cutting: 0.42 of 560 shows about 235 units.
    RectTransform* bar = UiBox("Fill", &barBack->gameObject()->transform, {0.5f, 0.5f}, {0, 0}, {560, 18});
    auto* fill = bar->gameObject()->AddComponent<Image>();
    fill->type = ImageType::Filled;
    fill->fillAmount = 0.42f;
    fill->color = Color(1, 0.85f, 0.2f);
    auto* ring = UiBox("Countdown", &ui->transform, {1, 1}, {-70, -110}, {80, 80})->gameObject()->AddComponent<Image>();
    ring->sprite = "circle";
    ring->type = ImageType::Filled;
    ring->fillMethod = FillMethod::Radial360;
    // 0.7 of a full turn leaves a 252 degree sector of the circle.
    ring->fillAmount = 0.7f;
    ring->color = Color(1, 1, 1, 0.9f);
    RectTransform* button = UiBox("Button", &ui->transform, {0.5f, 0}, {0, 200}, {360, 110});
    button->gameObject()->AddComponent<Image>()->sprite = "button";
    button->gameObject()->GetComponent<Image>()->color = Color(0.1f, 0.8f, 0.5f);
    button->gameObject()->AddComponent<Button>();
    auto* label =
        UiBox("Label", &button->gameObject()->transform, {0.5f, 0.5f}, {0, 0}, {360, 110})->gameObject()->AddComponent<Text>();
    label->text = "PLAY";
    label->fontSize = 52;
    label->bold = true;
    // Each line mixes four scripts, and the second puts right-to-left Arabic and Hebrew between
    // left-to-right Thai and Devanagari, so one label exercises both font fallback and text
    // direction.
    const char* lines[] = {"Привет · こんにちは · 안녕 · 你好", "สวัสดี · مرحبا · שלום · नमस्ते"};
    for (int k = 0; k < 2; ++k) {
        auto* t =
            UiBox("Hello" + std::to_string(k), &ui->transform, {0.5f, 0}, {0, 80.0f - 50.0f * static_cast<float>(k)}, {680, 50})
                ->gameObject()
                ->AddComponent<Text>();
        t->text = lines[k];
        t->fontSize = 30;
    }
    return scene;
}

// Positions depend on seconds alone and not on the previous frame, so a screenshot can jump
// straight to any moment. At 1.25 s the phase is 0.5, giving y = 2.5 and z = 10, the top of the
// hop between tiles 2 and 3.
void AnimateDemo(const DemoScene& scene, double seconds) {
    // Hops of half a second from tile to tile, 4 units apart, along a parabola.
    const double hop = 0.5;
    const double phase = std::fmod(seconds, hop) / hop;
    const auto z = static_cast<float>(seconds / hop * 4.0);
    // The parabola is 0 at both ends of a hop and 2 in the middle, so y runs from 0.5 on landing
    // to 2.5.
    const auto y = static_cast<float>(0.5 + 4.0 * phase * (1 - phase) * 2.0);
    // Wraps after 80 units, or 10 s. That is exactly 20 hops, so the jump back to the start
    // happens on a landing and not in mid-air. x stays 0 even where the tiles swing aside.
    scene.ball->transform.localPosition = {0, y, std::fmod(z, 80.0f)};
    // Keeps the camera's starting offset of 7 units behind the ball, and follows z only, so the
    // view does not bob with the hops.
    scene.camera->transform.localPosition = {0, 6, scene.ball->transform.localPosition.z - 7};
}

} // namespace pj::desktop::testing
