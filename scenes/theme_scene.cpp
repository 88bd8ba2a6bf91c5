// Play scene builders.
#include "scenes/theme_scene.h"

#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/animator.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/text3d.h"
#include "engine/resources.h"
#include "engine/scene_manager.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "gameplay/ball_controller.h"
#include "gameplay/ball_physical_controller.h"
#include "gameplay/colletor.h"
#include "gameplay/continue_ui.h"
#include "gameplay/death_trigger.h"
#include "gameplay/diamond.h"
#include "gameplay/follow.h"
#include "gameplay/game_controller.h"
#include "gameplay/game_ui.h"
#include "gameplay/hit_shadow_anim.h"
#include "gameplay/line_break.h"
#include "gameplay/pause_ui.h"
#include "gameplay/platform_joker.h"
#include "gameplay/spawner.h"
#include "gameplay/touch_tip.h"
#include "gameplay/ui_controller.h"
#include "data/localized_text.h"
#include "scenes/results_panel.h"
#include "scenes/scene_values.h"
#include "shell/top_bar.h"

namespace pj {

static GameObject* Child(const char* name, GameObject* parent, Vector3 local = {}) {
    GameObject* o = GameObject::Create(name, parent ? &parent->transform : nullptr);
    o->transform.localPosition = local;
    return o;
}

static MeshRenderer* Mesh(GameObject* o, PrimitiveMesh m, Color c) {
    return o->AddComponent<MeshRenderer>(m, Material::Make(o->name, c));
}

static ParticleSystem* Effect(GameObject* o, Color c, float size, float life, int capacity) {
    auto* ps = o->AddComponent<ParticleSystem>();
    ps->main.playOnAwake = false;
    ps->main.loop = false;
    ps->main.duration = life;
    ps->main.startLifetime = life;
    ps->main.startSize = size;
    ps->main.startColor = c;
    ps->main.startSpeed = 2;
    ps->main.maxParticles = capacity; // reserved once here, never grown in play
    ps->emission.rateOverTime = 0;
    ps->emission.bursts.push_back({0, capacity, 1, 0.01f});
    return ps;
}

// One tile: root (motion) > "Square" (slab, trigger, colour) > effects; "Text" caption.
static GameObject* MakeTile(int theme, const SceneValues& v) {
    const ThemeValues& tv = v.themes[theme];
    GameObject* root = GameObject::Create("Tile");
    auto* pj = root->AddComponent<PlatformJoker>();
    pj->curve = v.sagCurve;
    pj->curve_moving = v.movingCurve;
    GameObject* sq = Child("Square", root, Vector3(0, v.squareY, 0));
    sq->tag = "Block";
    sq->transform.localScale = v.tileScale;
    if (!tv.objColor) {
        Mesh(sq, PrimitiveMesh::Cube, tv.tiles[0]);
    } else {
        GameObject* obj = Child("Obj", sq);
        Mesh(Child("Color", obj), PrimitiveMesh::Cube, tv.tiles[0]);
        // The outline: a light slab a little wider than the tile, just under its top, whose rim
        // shows all round, so dark tiles that touch or overlap still read as separate tiles.
        GameObject* stroke = Child("Stroke", obj, Vector3(0, 0.43f, 0));
        stroke->transform.localScale = Vector3(1.04f, 0.1f, 1.1f);
        Mesh(stroke, PrimitiveMesh::Cube, Color(1, 0.98f, 0.94f));
    }
    auto* box = sq->AddComponent<BoxCollider>();
    box->isTrigger = true;
    GameObject* ps = Child("PS", sq, Vector3(0, 0.6f, 0));
    ParticleSystem* burst = Effect(ps, Color(1, 0.95f, 0.6f), 0.25f, 0.5f, 64);
    burst->sizeOverLifetime.enabled = true;
    ps->SetActive(false);
    GameObject* perfect = Child("Perfect", sq, Vector3(0, 0.51f, 0));
    perfect->transform.SetLocalEulerAngles(Vector3(90, 0, 0));
    auto* flash = Mesh(perfect, PrimitiveMesh::Quad, Color(1, 1, 1, 0));
    flash->GetMaterial()->transparent = true;
    auto* anim = perfect->AddComponent<Animator>();
    anim->AddState({"Idle", 1, true, nullptr, ""});
    // A light pulse over the whole top: at a streak it plays on every landing, so it must not
    // wash the theme's colours out.
    anim->AddState({"FadeInOut", 0.3f, false,
                    [](GameObject& o, float t) {
                        if (auto* r = o.GetComponent<MeshRenderer>())
                            r->GetMaterial()->color.a = 0.35f * (t < 0.5f ? t * 2 : (1 - t) * 2);
                    },
                    "Idle"});
    GameObject* shadow = Child("HitShadow", sq, Vector3(0, 0.52f, 0));
    shadow->transform.SetLocalEulerAngles(Vector3(90, 0, 0));
    // A round ring on the tile: its size undoes the tile's 2.5:1 top, so it is a circle.
    auto* ring = shadow->AddComponent<SpriteRenderer>();
    ring->sprite = "ring";
    ring->size = Vector2(0.6f, 0.6f * v.tileScale.x / v.tileScale.z);
    ring->color = Color(1, 1, 1, 0.6f);
    shadow->AddComponent<HitShadowAnim>();
    shadow->SetActive(false);
    if (tv.fire) {
        GameObject* fire = Child("TOP-FIRE", sq, Vector3(0, 2.5f, 0));
        auto* sr = fire->AddComponent<SpriteRenderer>();
        sr->sprite = "fire";
        sr->size = Vector2(1, 2);
        fire->SetActive(false);
    }
    GameObject* text = Child("Text", root, Vector3(0, 1.2f, 0));
    auto* t3 = text->AddComponent<Text3D>();
    t3->characterSize = 0.12f;
    t3->fontSize = 64;
    t3->bold = true;
    auto* lb = text->AddComponent<LineBreak>();
    lb->text = t3;
    auto* tbox = text->AddComponent<BoxCollider>();
    tbox->isTrigger = true;
    tbox->size = Vector3(12, 2, 0.4f);
    text->SetActive(false);
    return root;
}

static GameObject* MakeTrees(int theme, const SceneValues& v) {
    const ThemeValues& tv = v.themes[theme];
    GameObject* root = GameObject::Create("Trees");
    for (int side = 0; side < 2; ++side) {
        GameObject* row = Child(side == 0 ? "Left" : "Right", root);
        for (int i = 0; i < 6; ++i) {
            GameObject* tree = Child("Tree", row, Vector3(side == 0 ? -9.0f : 9.0f, 1.5f, 20.0f * i + (side ? 10.0f : 0.0f)));
            tree->tag = "Tree";
            auto* sr = tree->AddComponent<SpriteRenderer>();
            sr->sprite = "tree";
            sr->size = Vector2(3, 5);
            sr->color = tv.sub[0];
            tree->AddComponent<BoxCollider>()->isTrigger = true;
        }
    }
    return root;
}

static RectTransform* Rect(GameObject* o, Vector2 anchor, Vector2 pos, Vector2 size) {
    auto* rt = o->AddComponent<RectTransform>();
    rt->anchorMin = rt->anchorMax = anchor;
    rt->anchoredPosition = pos;
    rt->sizeDelta = size;
    return rt;
}

static Text* Label(GameObject* parent, const char* name, Vector2 anchor, Vector2 pos, const std::string& s, int size) {
    GameObject* o = Child(name, parent);
    Rect(o, anchor, pos, Vector2(600, 90));
    auto* t = o->AddComponent<Text>();
    t->text = s;
    t->fontSize = size;
    return t;
}

// A label whose text is the localisation of `key`, following language changes.
static Text* KeyLabel(GameObject* parent, const char* name, Vector2 anchor, Vector2 pos, const char* key, int size) {
    Text* t = Label(parent, name, anchor, pos, "", size);
    t->overflow = TextOverflow::ShrinkToFit;
    t->minFontSize = size * 3 / 5;
    t->gameObject()->AddComponent<LocalizedText>()->SetKey(key);
    return t;
}

// A button; with a key its label is localised, without one its screen fills it.
static Button* MakeButton(GameObject* parent, const char* name, Vector2 pos, const char* key, Color c) {
    GameObject* o = Child(name, parent);
    Rect(o, Vector2(0.5f, 0.5f), pos, Vector2(420, 110));
    o->AddComponent<Image>()->color = c;
    auto* b = o->AddComponent<Button>();
    if (*key)
        KeyLabel(o, "Text", Vector2(0.5f, 0.5f), Vector2(), key, 40)->gameObject()->GetComponent<RectTransform>()->sizeDelta =
            Vector2(400, 100);
    else Label(o, "Text", Vector2(0.5f, 0.5f), Vector2(), "", 40);
    return b;
}

struct ConductorAndTrack {
    GameController* gc;
    Spawner* sp;
};

// Conductor and track first: their components register with the run in this order.
static ConductorAndTrack BuildConductorAndTrack(int theme, const SceneValues& v) {
    const ThemeValues& tv = v.themes[theme];
    GameObject* gcObj = Child("GameController", nullptr);
    auto* gc = gcObj->AddComponent<GameController>();
    GameObject* spObj = Child("Spawner", nullptr);
    auto* sp = spObj->AddComponent<Spawner>();

    // The tile template is tile 0 and is made by the tile prefab, so copies match it.
    GameObject* tile = Prefabs::Create("Prefabs/Tile" + std::to_string(theme));
    tile->transform.localPosition = Vector3(0, 0, 0);
    sp->block = tile;
    // A caption tile is full width but as deep and thick as a tile: deeper slabs would reach
    // into the neighbouring tiles' space at our spacing (one beat = 2.25 units at 120 bpm).
    sp->scaleTextSize = Vector3(16, v.tileScale.y, v.tileScale.z);
    sp->colors = tv.tiles;
    sp->colorSub = tv.sub;
    if (tv.trees) {
        GameObject* trees = Prefabs::Create("Prefabs/Trees" + std::to_string(theme));
        trees->SetActive(false);
        sp->trees = trees;
    }
    return {gc, sp};
}

// Ball: a sphere body that lands on tile triggers; trail, smoke and light ride along. Then its
// shadow and the theme's streak effect, which the conductor shows.
static GameObject* BuildBall(const SceneValues& v, const ThemeValues& tv, GameController& gc) {
    GameObject* ball = Child("Ball", nullptr, Vector3(0, v.ballY, 0));
    ball->tag = "Ball";
    ball->transform.localScale = Vector3(2 * v.ballRadius, 2 * v.ballRadius, 2 * v.ballRadius);
    Mesh(ball, PrimitiveMesh::Sphere, Color::white());
    auto* col = ball->AddComponent<SphereCollider>();
    col->radius = 0.5f;
    auto* rb = ball->AddComponent<Rigidbody>();
    rb->useGravity = false;
    auto* bc = ball->AddComponent<BallController>();
    auto* ph = ball->AddComponent<BallPhysicalController>();
    ph->rb = rb;
    GameObject* trail = Child("Trail", nullptr, Vector3(0, v.ballY, 0));
    auto* trailPs = trail->AddComponent<ParticleSystem>();
    trailPs->main.maxParticles = 128;
    trailPs->main.startLifetime = 0.4f;
    trailPs->main.startSize = 0.3f;
    trailPs->main.playOnAwake = false;
    trailPs->colorOverLifetime.enabled = true;
    GameObject* smoke = Child("Smoke", trail);
    auto* smokePs = smoke->AddComponent<ParticleSystem>();
    smokePs->main.maxParticles = 64;
    smokePs->main.playOnAwake = false;
    ph->trailParticleSystem = trailPs;
    GameObject* light = Child("RoundLight", ball);
    light->AddComponent<Light>()->range = 1.6f;
    ph->roundLight = light->GetComponent<Light>();
    GameObject* broken = Child("BrokenEffect", nullptr);
    bc->brokenEffect = Effect(broken, Color::white(), 0.2f, 0.6f, 24);
    ph->SetEnabled(false);

    GameObject* shadowBall = Child("ShadowBall", nullptr, Vector3(0, 0.05f, 0));
    shadowBall->transform.localScale = Vector3(0.6f, 0.02f, 0.6f);
    Mesh(shadowBall, PrimitiveMesh::Cylinder, Color(0, 0, 0, 0.35f))->GetMaterial()->transparent = true;
    gc.shadowBall = shadowBall;
    if (!tv.streak.empty()) {
        GameObject* streak = Child(tv.streak.c_str(), nullptr, Vector3(0, 8, 20));
        auto* ps = streak->AddComponent<ParticleSystem>();
        ps->main.playOnAwake = false;
        ps->main.maxParticles = 200;
        gc.streakPs = ps;
    }
    return ball;
}

// Camera rig: follows the ball; carries the collector and the death volume with it. The sun
// comes after it.
static GameObject* BuildCameraRig(GameObject* ball, const ThemeValues& tv, Spawner& sp) {
    GameObject* rig = Child("CameraRig", nullptr, Vector3(0, 0, -7));
    auto* follow = rig->AddComponent<Follow>();
    follow->aim = ball;
    // High enough that the top of the highest hop stays in the frame.
    GameObject* cam = Child("Main Camera", rig, Vector3(0, 8, -5));
    cam->transform.SetLocalEulerAngles(Vector3(35, 0, 0));
    auto* camera = cam->AddComponent<Camera>();
    follow->view = camera;
    camera->backgroundColor = tv.bg[0];
    GameObject* collector = Child("Collector", rig, Vector3(0, 0, 148));
    auto* crb = collector->AddComponent<Rigidbody>();
    crb->isKinematic = true;
    crb->useGravity = false;
    auto* cbox = collector->AddComponent<BoxCollider>();
    cbox->isTrigger = true;
    cbox->size = Vector3(80, 60, 300);
    collector->AddComponent<Colletor>();
    GameObject* death = Child("DeathTrigger", rig, Vector3(0, -7, 60));
    auto* dbox = death->AddComponent<BoxCollider>();
    dbox->isTrigger = true;
    dbox->size = Vector3(80, 6, 200);
    death->AddComponent<DeathTrigger>();
    sp.followCamera = follow;
    GameObject* sun = Child("Sun", nullptr, Vector3(0, 10, 0));
    sun->AddComponent<Light>()->type = LightType::Directional;
    return rig;
}

// Ground segments far below the track, leapfrogged by the collector. Each carries a solid part
// of the death volume: a slab under the lanes just above the fall volume, so a ball that misses
// a hop over the track hits it and bounces (the run ends 2 s later), while one steered off
// beyond the lanes falls past it into the volume and ends the run at once. The slabs ride the
// segments, so they stand still sideways (the rig follows the ball) and cover the track
// without a break; they draw nothing.
static void BuildGround(const SceneValues& v, const ThemeValues& tv, Spawner& sp) {
    for (int i = 0; i < v.groundParts; ++i) {
        GameObject* g = Child("Ground", nullptr, Vector3(0, -14, 0));
        g->tag = "Ground";
        g->transform.localScale = Vector3(40, 1, Spawner::groundPathLength);
        Mesh(g, PrimitiveMesh::Cube, Color::Lerp(tv.bg[0], Color::black(), 0.4f));
        g->AddComponent<BoxCollider>()->isTrigger = true;
        sp.groundParts.push_back(g);
        GameObject* solid = Child("DeathSolid", g, Vector3(0, 10.5f, 0)); // top at y -3
        solid->AddComponent<BoxCollider>()->size = Vector3(20.0f / 40, 1, 1); // 20 wide, a segment long
        solid->AddComponent<DeathTrigger>();
    }
}

// The diamond the track moves from tile to tile (the gem is what the ball touches), and the
// track's landing effects.
static void BuildDiamond(Spawner& sp) {
    GameObject* diamond = Child("Diamond", nullptr);
    GameObject* gem = Child("Gem", diamond, Vector3(0, 0.9f, 0));
    gem->transform.localScale = Vector3(0.45f, 0.45f, 0.45f);
    gem->transform.SetLocalEulerAngles(Vector3(45, 0, 45));
    auto* dg = gem->AddComponent<Diamond>();
    dg->mesh = Mesh(gem, PrimitiveMesh::Cube, Color(0.4f, 0.9f, 1));
    gem->AddComponent<SphereCollider>()->isTrigger = true;
    dg->effect = Effect(Child("Burst", gem), Color(0.4f, 0.9f, 1), 0.2f, 0.6f, 16);
    diamond->SetActive(false);
    sp.diamond = diamond;
    sp.brustEffect = Effect(Child("BrustEffect", nullptr), Color(1, 1, 1, 0.8f), 0.3f, 0.4f, 24);
    sp.burnedEffect = Effect(Child("BurnedEffect", nullptr), Color(1, 0.5f, 0.2f, 0.9f), 0.4f, 0.5f, 32);
    sp.burnedEffect->gameObject()->SetActive(false);
}

// Backgrounds behind the world (a canvas below 0 draws first).
static void BuildBackgrounds(const ThemeValues& tv, Spawner& sp) {
    GameObject* bgCanvas = Child("BackgroundCanvas", nullptr);
    bgCanvas->AddComponent<Canvas>()->sortingOrder = -10;
    bgCanvas->AddComponent<RectTransform>()->Stretch();
    for (size_t i = 0; i < tv.bg.size(); ++i) {
        GameObject* bg = Child(("Background" + std::to_string(i)).c_str(), bgCanvas);
        bg->AddComponent<RectTransform>()->Stretch();
        auto* im = bg->AddComponent<Image>();
        im->color = tv.bg[i];
        im->raycastTarget = false;
        sp.bgsIm.push_back(im);
    }
}

// The top bar: the score with its shadow, the diamond count beside a diamond, the "+n" text.
static void BuildTopBar(GameObject* canvas) {
    GameObject* topBar = Child("TopBar", canvas);
    Rect(topBar, Vector2(0.5f, 1), Vector2(0, -80), Vector2(720, 160));
    auto* tb = topBar->AddComponent<TopBar>();
    GameObject* scores = Child("Score", topBar);
    Rect(scores, Vector2(0.5f, 0.5f), Vector2(), Vector2(300, 120));
    tb->scoreContainer = scores;
    // The shadow first, so it lies under the score rather than greying it.
    tb->scoreTextBlack = Label(scores, "ScoreBlack", Vector2(0.5f, 0.5f), Vector2(3, -3), "0", 72);
    tb->scoreTextBlack->color = Color(0, 0, 0, 0.35f);
    tb->scoreTextWhite = Label(scores, "ScoreWhite", Vector2(0.5f, 0.5f), Vector2(), "0", 72);
    GameObject* dia = Child("Diamonds", topBar);
    Rect(dia, Vector2(1, 0.5f), Vector2(-110, 0), Vector2(200, 80));
    tb->diamondContainer = dia;
    // The count ends just left of a diamond, so the number says what it counts.
    GameObject* icon = Child("Icon", dia);
    Rect(icon, Vector2(0.5f, 0.5f), Vector2(60, 0), Vector2(52, 52));
    icon->AddComponent<Image>()->sprite = "diamond";
    icon->GetComponent<Image>()->color = Color(0.4f, 0.9f, 1);
    icon->GetComponent<Image>()->raycastTarget = false;
    tb->diamiondText = Label(dia, "Count", Vector2(0.5f, 0.5f), Vector2(25 - 300, 0), "0", 40);
    tb->diamiondText->alignment = TextAnchor::MiddleRight;
    tb->diamondPlusText = Label(dia, "Plus", Vector2(0.5f, 0.5f), Vector2(0, -60), "", 36);
    tb->diamondPlusText->gameObject()->SetActive(false);
}

// One image layer of the song progress: a sprite in a colour that takes no touch.
static Image* Layer(GameObject* parent, const char* name, Vector2 anchor, Vector2 pos, Vector2 size, const char* sprite,
                    Color c) {
    GameObject* o = Child(name, parent);
    Rect(o, anchor, pos, size);
    auto* im = o->AddComponent<Image>();
    im->sprite = sprite;
    im->color = c;
    im->raycastTarget = false;
    return im;
}

// Song progress: a groove (dark rim, light bed) the fill climbs, dim marks where the three
// stars are won, the stars themselves, and the pin on top. Dark and light layers together read
// on every sky.
static void BuildSongProgress(GameObject* canvas, UIController& ui) {
    GameObject* road = Child("RoadPercent", canvas);
    Rect(road, Vector2(0, 0.5f), Vector2(40, 0), Vector2(20, 290));
    ui.roadPercent = road;
    Layer(road, "Groove", Vector2(0.5f, 0.5f), Vector2(), Vector2(18, 302), "round", Color(0, 0, 0, 0.35f));
    Layer(road, "Bed", Vector2(0.5f, 0.5f), Vector2(), Vector2(10, 290), "round", Color(1, 1, 1, 0.3f));
    ui.roadPercentFill = Layer(road, "Fill", Vector2(0.5f, 0.5f), Vector2(), Vector2(10, 290), "round", Color::white());
    ui.roadPercentFill->type = ImageType::Filled;
    ui.roadPercentFill->fillMethod = FillMethod::Vertical;
    for (int i = 0; i < 3; ++i) {
        const Vector2 at(30, 80.0f * (i + 1));
        GameObject* mark = Child(("StarMark" + std::to_string(i + 1)).c_str(), road);
        Rect(mark, Vector2(0.5f, 0), at, Vector2(40, 40));
        Layer(mark, "Rim", Vector2(0.5f, 0.5f), Vector2(), Vector2(40, 40), "star", Color(0, 0, 0, 0.35f));
        Layer(mark, "Bed", Vector2(0.5f, 0.5f), Vector2(), Vector2(28, 28), "star", Color(1, 1, 1, 0.35f));
        Image* star = Layer(road, ("Star" + std::to_string(i + 1)).c_str(), Vector2(0.5f, 0), at, Vector2(40, 40), "star",
                            Color(1, 0.82f, 0.2f));
        ui.roadPercentStars[i] = star->gameObject();
    }
    GameObject* pin = Child("Pin", road);
    ui.roadPercentPin = Rect(pin, Vector2(0.5f, 0), Vector2(), Vector2(30, 30));
    pin->AddComponent<Image>()->sprite = "dot";
    pin->GetComponent<Image>()->color = Color(0, 0, 0, 0.45f);
    Layer(pin, "Face", Vector2(0.5f, 0.5f), Vector2(), Vector2(20, 20), "dot", Color::white());
}

// The start panel and its hint: a soft sparkle either side of the ball's first tile, showing
// which way a drag steers. The sparkles are in the world on the rig, which a preparation puts
// 7 units behind the ball.
static void BuildStartPanel(GameObject* canvas, UIController& ui, GameObject* rig) {
    GameObject* gameui = Child("GameUI", canvas);
    Rect(gameui, Vector2(0.5f, 0.5f), Vector2(0, -300), Vector2(600, 200));
    auto* startPanel = gameui->AddComponent<GameUI>();
    KeyLabel(gameui, "Hint", Vector2(0.5f, 0.5f), Vector2(), "TAP_TO_START", 48);
    ui.gameui = gameui;
    for (int side = 0; side < 2; ++side) {
        GameObject* hand = Child(side == 0 ? "HandLeft" : "HandRight", rig, Vector3(side == 0 ? -1.4f : 1.4f, 0.5f, 7));
        ParticleSystem* ps = Effect(hand, Color(1, 1, 1, 0.7f), 0.16f, 0.7f, 16);
        ps->main.loop = true;
        ps->main.startSpeed = 0.8f;
        ps->emission.bursts.clear();
        ps->emission.rateOverTime = 10;
        (side == 0 ? startPanel->handEffect.left : startPanel->handEffect.right) = ps;
    }
}

// The touch tip: a hint card that fades in and gives way to the run-over panel.
static void BuildTouchTip(GameObject* canvas) {
    GameObject* tip = Child("TouchTip", canvas);
    tip->AddComponent<RectTransform>()->Stretch();
    auto* touchTip = tip->AddComponent<TouchTip>();
    touchTip->overlay = tip->AddComponent<Image>();
    touchTip->overlay->color = Color(0, 0, 0, 0.6f);
    touchTip->title = KeyLabel(tip, "Title", Vector2(0.5f, 0.6f), Vector2(), "HOLD_AND_DRAG", 64);
    touchTip->text = KeyLabel(tip, "Text", Vector2(0.5f, 0.52f), Vector2(), "STEER_EVERY_TILE", 36);
    tip->SetActive(false);
}

// The results screen (the run-over panel), then the revive offer with its countdown and
// three buttons.
static void BuildRunOverAndRevive(GameObject* canvas, UIController& ui) {
    BuildResultsPanel(canvas, ui);

    GameObject* cont = Child("ContinueUI", canvas);
    cont->AddComponent<RectTransform>()->Stretch();
    cont->AddComponent<Image>()->color = Color(0, 0, 0, 0.6f);
    auto* cu = cont->AddComponent<ContinueUI>();
    cu->continueText = Label(cont, "Message", Vector2(0.5f, 0.7f), Vector2(), "", 40);
    cu->countDownText = Label(cont, "CountDown", Vector2(0.5f, 0.6f), Vector2(), "3", 96);
    cu->continueButton = MakeButton(cont, "Video", Vector2(0, -40), "CONTINUE", Color(0.2f, 0.7f, 0.3f));
    cu->continueButtonDiamond = MakeButton(cont, "Diamond", Vector2(0, -180), "", Color(0.2f, 0.5f, 0.9f));
    cu->priceText = cu->continueButtonDiamond->gameObject()->Find("Text")->GetComponent<Text>();
    cu->cancelButton = MakeButton(cont, "Cancel", Vector2(0, -320), "NO_THANKS", Color(0.4f, 0.4f, 0.4f));
    cont->SetActive(false);
    ui.continueui = cu;
}

// The pause overlay and its resume countdown.
static void BuildPause(GameObject* canvas, UIController& ui) {
    GameObject* pause = Child("PauseUI", canvas);
    pause->AddComponent<RectTransform>()->Stretch();
    auto* pu = pause->AddComponent<PauseUI>();
    GameObject* dim = Child("Overlay", pause);
    dim->AddComponent<RectTransform>()->Stretch();
    pu->overlay = dim->AddComponent<Image>();
    pu->overlay->color = Color(0, 0, 0, 0.5f);
    pu->pauseText = KeyLabel(pause, "Paused", Vector2(0.5f, 0.6f), Vector2(), "PAUSED", 64)->gameObject();
    pu->countDownText = Label(pause, "CountDown", Vector2(0.5f, 0.6f), Vector2(), "", 96);
    MakeButton(pause, "Resume", Vector2(0, -200), "RESUME", Color(0.2f, 0.7f, 0.3f))->onClick.AddListener([pu] {
        pu->CountDown();
    });
    pause->SetActive(false);
    ui.pauseui = pu;
}

// Panels: the play screen's canvas, in drawing order.
static void BuildPanels(GameObject* rig) {
    GameObject* canvas = Child("Canvas", nullptr);
    canvas->AddComponent<Canvas>()->sortingOrder = 10;
    canvas->AddComponent<RectTransform>()->Stretch();
    auto* ui = canvas->AddComponent<UIController>();
    BuildTopBar(canvas);
    BuildSongProgress(canvas, *ui);
    BuildStartPanel(canvas, *ui, rig);
    BuildTouchTip(canvas);
    BuildRunOverAndRevive(canvas, *ui);
    BuildPause(canvas, *ui);
}

// Objects are made in this order, which is the order their components update and subscribe.
void BuildThemeScene(int theme, const std::string& assetsFolder) {
    const SceneValues& v = SceneValues::Get(assetsFolder);
    const ThemeValues& tv = v.themes[theme];
    ConductorAndTrack run = BuildConductorAndTrack(theme, v);
    GameObject* ball = BuildBall(v, tv, *run.gc);
    GameObject* rig = BuildCameraRig(ball, tv, *run.sp);
    BuildGround(v, tv, *run.sp);
    BuildDiamond(*run.sp);
    BuildBackgrounds(tv, *run.sp);
    BuildPanels(rig);
}

void RegisterPlayScenes(const std::string& assetsFolder) {
    RegisterResultsRoutes();
    for (int theme = 0; theme < 8; ++theme) {
        std::string n = std::to_string(theme);
        Prefabs::Register("Prefabs/Tile" + n, [theme, assetsFolder] { return MakeTile(theme, SceneValues::Get(assetsFolder)); });
        Prefabs::Register("Prefabs/Trees" + n,
                          [theme, assetsFolder] { return MakeTrees(theme, SceneValues::Get(assetsFolder)); });
        SceneManager::Register("Theme" + n, [theme, assetsFolder] { BuildThemeScene(theme, assetsFolder); });
    }
}

} // namespace pj
