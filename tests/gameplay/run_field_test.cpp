// The play field of the built scenes in play: the ground segments leapfrog without gap or
// overlap, a missed hop meets the death volume's solid part (bounce, then the end 2 s later)
// or falls past it, the glow shows on the character, decoys shatter in their own colour,
// the start hint plays, and the touch tip and the pause overlay fade to the scene's alpha; the
// ball's glow without a trail and its schedule restarting in endless mode; the small actors:
// the pick-up diamond's burst, the caption's fly-away, the landing ring and a fall into the
// death volume.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "data/configuration.h"
#include "data/core_data.h"
#include "engine/render/mesh_picture.h"
#include "engine/engine.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/time.h"
#include "engine/ui/graphic.h"
#include "gameplay/ball_controller.h"
#include "gameplay/ball_physical_controller.h"
#include "gameplay/continue_ui.h"
#include "gameplay/follow.h"
#include "gameplay/game_controller.h"
#include "gameplay/game_ui.h"
#include "gameplay/spawner.h"
#include "gameplay/touch_tip.h"
#include "gameplay/ui_controller.h"
#include "scenes/ball_catalogue.h"
#include "tests/gameplay/game_fixture.h"
#include "audio/superpowered_sdk.h"
#include "data/core_data.h"
#include "engine/log.h"
#include "gameplay/death_trigger.h"
#include "gameplay/diamond.h"
#include "gameplay/hit_shadow_anim.h"
#include "gameplay/line_break.h"

namespace pj::test {
namespace {

// Used as a StepUntil condition: the tests dereference these four pointers without further checks,
// so nothing may touch them until this has returned true.
bool SceneUp() { return GameController::controller && Spawner::Intance && BallController::instance && UIController::ui; }
// A run ends on one of two panels, the plain game over or the revive offer, so either counts. It
// reads UIController::ui unchecked and is for use after SceneUp has held.
bool RunEndShown() {
    return UIController::ui->gameover->IsActiveSelf() || UIController::ui->continueui->gameObject()->IsActiveSelf();
}

// A prepared scene of `theme` (-1: the drawn one), no bot.
struct Field : Game {
    // The steps are in order: the decoys are stored and the theme forced before the wait for the
    // full scene, so that the scene is built with both. The checks are EXPECT because gtest's
    // ASSERT macros return from the function, which a constructor does not allow.
    explicit Field(int theme = -1, const std::string& type = "OPEN", bool decoys = false, int ball = -1)
        : Game("short", 1.0 / 60, true, true, type, false, 777, ball) {
        if (decoys) StoreNewChallenge();
        if (theme >= 0) {
            // The theme can be forced as soon as Configuration exists, which is earlier than the
            // spawner that reads it. Waiting for SceneUp first would come too late to choose the
            // look.
            EXPECT_TRUE(hb->StepUntil([] { return Configuration::instance != nullptr; }, 1));
            Configuration::instance->forceTheme = theme;
        }
        EXPECT_TRUE(hb->StepUntil(SceneUp, 10));
        hb->StepFrames(2);
    }
    // A failed ASSERT in here returns from this helper alone; the calling test goes on, so tests
    // that depend on the run being live see the failure but are not stopped by it.
    void Start() {
        hb->Tap(360, 500);
        hb->StepFrames(2);
        ASSERT_EQ(GameController::controller->game, GameStatus::LIVE);
    }
    // Handed straight to the actors' OnTriggerEnter, so a test can stage a contact without
    // steering the ball into it.
    Collider& BallCollider() { return *BallController::instance->GetComponent<Collider>(); }
};

// Plays up to 3600 frames with the bot and keeps the worst value seen of each measure, so one bad
// frame anywhere in the run fails the checks at the end.
TEST(Ground, SegmentsLeapfrogWithoutGapOrOverlapOverALongRun) {
    Game g("long");
    ASSERT_TRUE(g.hb->StepUntil(SceneUp, 10));
    // A landing limit far beyond what this run can reach, so the bot keeps playing for the whole
    // loop.
    g.bot->stopAfterLandings = 1 << 30;
    ASSERT_TRUE(g.hb->StepUntil([] { return GameController::controller->game == GameStatus::LIVE; }, 5));
    Spawner* sp = Spawner::Intance;
    const auto& parts = sp->groundParts;
    ASSERT_GE(parts.size(), 2u);
    const float len = Spawner::groundPathLength;
    std::vector<float> z(parts.size()), was(parts.size());
    // Seeded with the starting places, so the first frame counts as a move only for a segment that
    // really moved.
    for (size_t i = 0; i < parts.size(); ++i) was[i] = parts[i]->transform.Position().z;
    int moves = 0;
    float worstSpacing = 0, worstRear = -1e9f, worstAhead = 1e9f;
    for (int frame = 0; frame < 60 * 60 && GameController::controller->game == GameStatus::LIVE; ++frame) {
        g.hb->Step();
        for (size_t i = 0; i < parts.size(); ++i) {
            z[i] = parts[i]->transform.Position().z;
            // Adds one for each segment whose z changed in this frame. The exact comparison works
            // because a segment that is left alone keeps the very same float.
            moves += z[i] != was[i];
            was[i] = z[i];
        }
        // Sorting puts neighbours side by side but loses which segment is which, so it has to
        // follow the comparison with `was`, which goes by index. The next frame refills z in the
        // order of the parts.
        std::sort(z.begin(), z.end());
        // Gap and overlap both show as a distance from one length: with a length of 50, centres at
        // 0, 50 and 101 give a worst value of 1.
        for (size_t i = 1; i < z.size(); ++i) worstSpacing = std::max(worstSpacing, std::fabs(z[i] - z[i - 1] - len));
        // Ground from behind the camera rig to well ahead of the ball.
        worstRear = std::max(worstRear, z.front() - len / 2 - sp->followCamera->transform().Position().z);
        worstAhead = std::min(worstAhead, z.back() + len / 2 - BallController::instance->cTransform->Position().z);
    }
    // The loop also ends when the run does, so this tells a fallen bot apart from a full run
    // before the measures are judged.
    EXPECT_EQ(GameController::controller->game, GameStatus::LIVE) << "the bot fell before the minute was over";
    EXPECT_GE(moves, 5) << "the run passed too few segments to show the leapfrog";
    EXPECT_LT(worstSpacing, 1e-3f) << "segments must stand exactly one length apart";
    EXPECT_LE(worstRear, 0.0f);
    EXPECT_GE(worstAhead, 100.0f);
}

// Each case builds its own scene. The first eight go over themes 0 to 7 with a miss that lands on
// the solid part; the last two send the ball 16 units out, beyond it.
TEST(DeathVolume, AMissedHopOverTheLanesBouncesOffTheSolidPartAndAFallBesideThemEndsAtOnce) {
    // The ball is sent to `x` after the start, so it misses tile 1 (tiles 0-2 stand on the
    // centre line). Every theme has the solid part under its lanes.
    struct Case {
        int theme;
        float x;
        bool bounce;
    } cases[] = {{0, 4, true},  {1, -4, true}, {2, 4, true}, {3, 6, true},   {4, 4, true},
                 {5, -6, true}, {6, 4, true},  {7, 4, true}, {0, 16, false}, {7, -16, false}};
    for (const Case& c : cases) {
        Field f(c.theme);
        // Confirms the forced theme took hold; otherwise the case would be testing some other
        // theme's volume.
        ASSERT_EQ(Spawner::Intance->themeId, c.theme);
        f.Start();
        GameController* gc = GameController::controller;
        gc->score = 12; // above ten: the revive offer is what shows at the end
        gc->destination = c.x;
        Rigidbody* rb = BallController::instance->ph->rb;
        ASSERT_TRUE(f.hb->StepUntil([&] { return gc->game != GameStatus::LIVE; }, 5)) << c.theme;
        // Read in the frame the run left LIVE, before another step can carry the ball away from
        // the contact.
        const Vector3 at = BallController::instance->cTransform->Position();
        EXPECT_NEAR(at.x, c.x, 0.5f) << c.theme;
        if (!c.bounce) {
            EXPECT_EQ(gc->game, GameStatus::DIE) << c.theme << ": a fall into the volume ends the run at once";
            EXPECT_TRUE(RunEndShown()) << c.theme;
            continue;
        }
        // A bounce goes through P_DIE first and reaches DIE when the panel shows, while a fall
        // past the solid part goes from LIVE to DIE directly.
        EXPECT_EQ(gc->game, GameStatus::P_DIE) << c.theme;
        EXPECT_GT(rb->velocity.y, 0.0f) << c.theme << ": the ball bounces back up";
        EXPECT_LT(at.y, -2.0f) << c.theme;
        EXPECT_FALSE(RunEndShown()) << c.theme;
        // Taken after the step in which the state changed, so the measured wait can be off by a
        // frame or so; the 0.05 s allowed below is three frames at 1/60.
        const double hit = Time::timeAsDouble;
        ASSERT_TRUE(f.hb->StepUntil(RunEndShown, 3)) << c.theme;
        EXPECT_NEAR(Time::timeAsDouble - hit, 2.0, 0.05) << c.theme;
        EXPECT_EQ(gc->game, GameStatus::DIE) << c.theme;
        EXPECT_TRUE(UIController::ui->continueui->gameObject()->IsActiveSelf()) << c.theme;
    }
}

// Every visible part of the character glows: the plain ball's one body, and the rocket's body,
// flame and sparkle, which each have a material (and the flame a glow) of their own.
TEST(BallGlow, TheCharacterThePlayerSeesGlowsAndAPreparationDimsItBack) {
    for (int ball : {0, 10}) {
        Field f(-1, "OPEN", false, ball);
        BallController* bc = BallController::instance;
        std::vector<MeshRenderer*> meshes;
        bc->gameObject()->GetComponentsInChildren<MeshRenderer>(meshes);
        // Drops the ball's own renderer and whatever is not visible, leaving the parts of the
        // character on screen.
        std::erase_if(meshes, [bc](MeshRenderer* m) { return m == bc->mr || !m->IsVisible(); });
        ASSERT_EQ(meshes.size(), ball == 0 ? 1u : 3u) << "ball " << ball << ": the character's parts";
        std::vector<Color> base;
        // Copies of the colours before any glow, by index alongside `meshes`; both the glow and
        // the dimming are measured against them.
        for (MeshRenderer* m : meshes) base.push_back(m->SharedMaterial()->emissionColor);
        const auto& keys = bc->ph->trailGradient.colorKeys;
        ASSERT_FALSE(keys.empty());
        // The last key is the gradient's end colour, which a glow of full strength should reach.
        const Color full = keys.back().color;
        bc->ph->UpTrailerEffect(1);
        for (std::size_t i = 0; i < meshes.size(); ++i) {
            const Color seen = meshes[i]->SharedMaterial()->emissionColor, b = base[i];
            const std::string part = meshes[i]->gameObject()->name;
            // The brighter value wins in each channel: a base of 0.3 against a glow of 0.2 stays
            // 0.3, and a base of 0.1 rises to 0.2. A part with its own light is therefore not
            // dimmed by the glow.
            EXPECT_NEAR(seen.r, std::fmax(b.r, full.r), 1e-4f) << ball << " " << part;
            EXPECT_NEAR(seen.g, std::fmax(b.g, full.g), 1e-4f) << ball << " " << part;
            EXPECT_NEAR(seen.b, std::fmax(b.b, full.b), 1e-4f) << ball << " " << part;
            if (part == "Body") {
                // Asked of the body alone, since a part that is already bright may pass the checks
                // above without changing at all.
                EXPECT_GT(seen.r + seen.g + seen.b - b.r - b.g - b.b, 0.1f)
                    << "the end-of-song glow must show on what the player sees";
            }
        }
        GameController::controller->GamePrepare();
        // Compared exactly, without a tolerance: the preparation has to put the old colours back,
        // not fade towards them.
        for (std::size_t i = 0; i < meshes.size(); ++i) EXPECT_EQ(meshes[i]->SharedMaterial()->emissionColor, base[i]) << ball;
    }
}

// The run shows the chosen ball's own character (its own mesh, shared with its picture), hung
// half a ball below the ball's centre so that its middle is the ball's.
TEST(BallCharacter, TheRunShowsTheChosenBall) {
    for (int ball : {3, 19}) {
        Field f(-1, "OPEN", false, ball);
        EXPECT_EQ(CoreData::GetSelectedBall(), ball);
        BallController* bc = BallController::instance;
        GameObject* character = bc->gameObject()->Find("BallCharacter");
        ASSERT_TRUE(character) << ball;
        EXPECT_TRUE(character->IsActiveInHierarchy());
        EXPECT_EQ(character->transform.localPosition, Vector3(0, -0.5f, 0));
        auto* body = character->Find("Body") ? character->Find("Body")->GetComponent<MeshRenderer>() : nullptr;
        ASSERT_TRUE(body && body->sharedMesh) << ball;
        const MeshPicture* pic = MeshPictures::Find(BallPictureName(ball));
        ASSERT_TRUE(pic);
        // Compares the pointers, so an equal copy of the mesh would fail. It also relies on the
        // body being the first part of the picture.
        EXPECT_EQ(body->sharedMesh, pic->parts[0].mesh) << "the character is the ball's own model";
        f.Start();
        f.hb->StepFor(0.5);
        EXPECT_TRUE(body->IsVisible()) << "still shown once the run is under way";
    }
}

// Forces LIVE by hand and calls the ball's trigger handler directly, so the burst's colour can be
// read at once without playing up to a decoy.
TEST(DecoyRows, AShatteredCopyBurstsInItsOwnColourInEveryLook) {
    // Theme 7 keeps the colour on the slab's "Obj/Color" child, the others on the slab.
    for (int theme : {0, 7}) {
        Field f(theme, "VIDEO", true);
        Spawner* sp = Spawner::Intance;
        ASSERT_FALSE(sp->cloneList.empty());
        Block& copy = sp->cloneList[0];
        // Three different channel values, so that a swapped channel or a default colour cannot
        // pass.
        const Color own(0.2f, 0.5f, 0.9f);
        copy.SetColor(own);
        copy.obj->SetActive(true);
        GameController::controller->game = GameStatus::LIVE;
        BallController::instance->OnTriggerEnter(*copy.sq->GetComponent<Collider>());
        // The burst is the copy's colour taken 60% of the way to white: 0.2, 0.5 and 0.9 become
        // 0.68, 0.8 and 0.96.
        const Color want = Color::Lerp(own, Color::white(), 0.6f);
        const Color got = BallController::instance->brokenEffect->main.startColor;
        EXPECT_NEAR(got.r, want.r, 1e-4f) << theme;
        EXPECT_NEAR(got.g, want.g, 1e-4f) << theme;
        EXPECT_NEAR(got.b, want.b, 1e-4f) << theme;
        GameController::controller->game = GameStatus::DIE;
    }
}

TEST(StartPanel, TheHintPlaysWhileThePanelWaitsAndStopsAtTheTap) {
    Field f;
    GameUI* panel = UIController::ui->gameui->GetComponent<GameUI>();
    ASSERT_TRUE(panel && panel->handEffect.left && panel->handEffect.right) << "the scene gives the hint";
    f.hb->StepFor(0.12);
    EXPECT_TRUE(panel->handEffect.left->IsEmitting());
    EXPECT_TRUE(panel->handEffect.right->IsEmitting());
    f.Start();
    // Start steps two frames after the tap, so the hint has to stop within those.
    EXPECT_FALSE(panel->handEffect.left->IsEmitting());
    EXPECT_FALSE(panel->handEffect.right->IsEmitting());
}

TEST(TouchTip, FadesInToTheScenesAlphaThenGivesWayToTheRunOverPanel) {
    Field f;
    GameObject* tipObj = UIController::ui->gameObject()->Find("TouchTip");
    ASSERT_NE(tipObj, nullptr) << "the scene places the tip";
    TouchTip* tip = tipObj->GetComponent<TouchTip>();
    ASSERT_TRUE(tip && tip->overlay && tip->title && tip->text);
    // The scene's alpha must be read before the tip is activated, because activation sets it to
    // zero.
    const float dim = tip->overlay->color.a;
    ASSERT_LT(dim, 1.0f);
    tipObj->SetActive(true);
    // No frame has been stepped since SetActive, so the zero comes from the activation itself and
    // the overlay does not flash at full strength first.
    EXPECT_EQ(tip->overlay->color.a, 0.0f);
    f.hb->StepFor(1.0);
    // The bounds scale with the scene's alpha: for 0.7 they are 0.14 and 0.56. Halfway through,
    // the fade must be clearly under way and clearly unfinished.
    EXPECT_GT(tip->overlay->color.a, 0.2f * dim);
    EXPECT_LT(tip->overlay->color.a, 0.8f * dim);
    f.hb->StepFor(1.1);
    EXPECT_NEAR(tip->overlay->color.a, dim, 1e-3f) << "a dimming overlay stays see-through";
    EXPECT_NEAR(tip->title->color.a, 1.0f, 1e-3f);
    EXPECT_FALSE(UIController::ui->gameover->IsActiveSelf());
    f.hb->StepFor(1.0);
    EXPECT_TRUE(UIController::ui->gameover->IsActiveSelf());
    // The tip is gone from here on, so `tip` and `tipObj` must not be used below this point.
    EXPECT_EQ(UIController::ui->gameObject()->Find("TouchTip"), nullptr) << "the tip removes itself";
}

TEST(BallGlow, ABallWithoutATrailStillGlowsInItsGradient) {
    // This test builds its few objects by hand instead of through Game, so it clears the
    // process-wide state itself, before and after.
    ResetProcessState();
    HeadlessBackend hb;
    // Has to exist before the ball's components: the gradient is checked right after they are
    // added, with no frame in between.
    CoreData* core = GameObject::Create("CoreData")->AddComponent<CoreData>();
    const Color last(0.2f, 0.4f, 1.0f);
    core->ballGradient = {Gradient({{Color::white(), 0}, {last, 1}}, {{1, 0}, {1, 1}})};
    GameObject* ball = GameObject::Create("Ball");
    ball->AddComponent<MeshRenderer>(PrimitiveMesh::Sphere);
    BallController* bc = ball->AddComponent<BallController>();
    BallPhysicalController* ph = ball->AddComponent<BallPhysicalController>();
    ASSERT_EQ(ph->trailParticleSystem, nullptr);
    ASSERT_EQ(ph->trailGradient.colorKeys.size(), 2u) << "the selected ball's gradient is taken without a trail too";
    ph->UpTrailerEffect(0.5f);
    Color e = bc->mr->GetMaterial()->emissionColor;
    // Half strength gives half of the end colour, (0.1, 0.2, 0.5), and not the gradient's
    // midpoint, which would be (0.6, 0.7, 1.0).
    EXPECT_NEAR(e.r, 0.1f, 1e-4f);
    EXPECT_NEAR(e.g, 0.2f, 1e-4f);
    EXPECT_NEAR(e.b, 0.5f, 1e-4f);
    hb.StepFrames(1);
    ResetProcessState();
}

TEST(BallEndless, EnteringEndlessModeRestartsTheScheduleAndKeepsTheSpeed) {
    Field f;
    f.hb->Tap(360, 500);
    f.hb->StepFor(0.8);
    ASSERT_EQ(GameController::controller->game, GameStatus::LIVE);
    BallPhysicalController* ph = BallController::instance->ph;
    // Values a fresh schedule would not have, so the resets and the kept speed below show as real
    // changes.
    ph->timeScale = 1.07f;
    ph->speedUpTime = 2;
    ph->trustTime = 3;
    const float before = SuperpoweredSDK::instance->GetPosition();
    // Makes sure the song has moved on; near zero, the later check for a smaller position would
    // prove little.
    ASSERT_GT(before, 0.3f);
    LogCapture cap;
    ph->SetEndlessMode();
    // The line carries the count from before the switch, 0, while the field reads 1 afterwards.
    EXPECT_TRUE(cap.Contains("Pondjump Physics2.SetEndlessMode endlessMode:0"));
    EXPECT_EQ(ph->endlessMode, 1);
    EXPECT_EQ(ph->trustTime, 0.0f);
    EXPECT_EQ(ph->speedUpTime, 0.0f);
    EXPECT_FLOAT_EQ(ph->timeScaleRoot, 1.07f) << "the next lap ramps from the speed reached";
    EXPECT_FLOAT_EQ(ph->beginTime, Time::time);
    f.hb->StepFrames(2);
    EXPECT_LT(SuperpoweredSDK::instance->GetPosition(), before) << "the song starts again";
    GameController::controller->game = GameStatus::DIE;
}

TEST(PlayFieldActors, DiamondCountsOncePerBurstThenHidesItsParent) {
    Field f;
    GameObject* holder = Spawner::Intance->diamond;
    ASSERT_NE(holder, nullptr);
    holder->SetActive(true);
    Diamond* d = holder->GetComponentInChildren<Diamond>(true);
    ASSERT_TRUE(d && d->mesh);
    d->gameObject()->SetActive(true);
    GameObject* dObj = d->gameObject();
    // The burst hides the diamond's parent, or the diamond itself if it has none, so the checks
    // follow the same choice.
    GameObject* parent = dObj->transform.Parent() ? dObj->transform.Parent()->gameObject() : dObj;
    GameController* gc = GameController::controller;
    int before = gc->diamond;
    d->OnTriggerEnter(f.BallCollider());
    d->OnTriggerEnter(f.BallCollider()); // within the burst: the mesh is hidden
    EXPECT_EQ(gc->diamond, before + 1);
    EXPECT_FALSE(d->mesh->IsEnabled());
    f.hb->StepFor(0.5);
    EXPECT_TRUE(parent->IsActiveSelf()) << "the burst lasts 0.6 s";
    f.hb->StepFor(0.2);
    // 0.7 s after the contact the burst is over: the mesh is enabled again while the parent is
    // hidden, ready for the next placement.
    EXPECT_TRUE(d->mesh->IsEnabled());
    EXPECT_FALSE(parent->IsActiveSelf());

    // Hidden during a burst (a new run is prepared), then placed again: whole, and it stays.
    parent->SetActive(true);
    d->OnTriggerEnter(f.BallCollider());
    f.hb->StepFor(0.2);
    parent->SetActive(false);
    parent->SetActive(true);
    EXPECT_TRUE(d->mesh->IsEnabled());
    // The cut burst had 0.4 s left, so a full second would reveal a leftover timer hiding the
    // parent.
    f.hb->StepFor(1.0);
    EXPECT_TRUE(parent->IsActiveSelf()) << "the cut burst does not hide the new placement";
    EXPECT_EQ(gc->diamond, before + 2);
}

TEST(PlayFieldActors, CaptionFliesBackOnceThenReturnsHidden) {
    Field f;
    LineBreak* lb = nullptr;
    for (Block& b : Spawner::Intance->blockList)
        if (b.text) {
            lb = b.text;
            break;
        }
    ASSERT_NE(lb, nullptr);
    lb->gameObject()->SetActive(true);
    EXPECT_FALSE(lb->isHiding);
    Vector3 home = lb->originalPosition;
    lb->transform().localPosition = home;
    lb->OnTriggerEnter(f.BallCollider());
    EXPECT_TRUE(lb->isHiding);
    f.hb->StepFor(0.25);
    float flown = home.z - lb->transform().localPosition.z;
    // A quarter of a second should cover 5 units; the tolerance is two frames of travel, about
    // 0.67.
    EXPECT_NEAR(flown, 20 * 0.25f, 20 * 2.0f / 60) << "20 units per second backwards";
    lb->StartHide(); // already flying: no restart
    f.hb->StepFor(0.2);
    EXPECT_GT(home.z - lb->transform().localPosition.z, flown);
    f.hb->StepFor(0.15);
    EXPECT_FALSE(lb->gameObject()->IsActiveSelf());
    // Hiding also puts the caption back exactly, so repeated showings do not drift backwards.
    EXPECT_EQ(lb->transform().localPosition.z, home.z);
    lb->gameObject()->SetActive(true);
    EXPECT_FALSE(lb->isHiding) << "showing it again clears the flight";

    // A flight cut short by hiding the caption leaves it at its place for the next showing.
    lb->StartHide();
    f.hb->StepFor(0.2);
    ASSERT_LT(lb->transform().localPosition.z, home.z);
    lb->gameObject()->SetActive(false);
    lb->gameObject()->SetActive(true);
    EXPECT_EQ(lb->transform().localPosition.z, home.z);
    EXPECT_FALSE(lb->isHiding);
}

// Reads the scale at the start, in the middle and well after the 0.1 s: 0.3, something between,
// then 0.57.
TEST(PlayFieldActors, LandingRingWidensInATenthOfASecondThenStays) {
    ResetProcessState();
    HeadlessBackend hb;
    GameObject* ring = GameObject::Create("HitShadow");
    HitShadowAnim* a = ring->AddComponent<HitShadowAnim>();
    // Hidden first, to show that ActiveAnim turns the ring on by itself.
    ring->SetActive(false);
    a->ActiveAnim();
    EXPECT_TRUE(ring->IsActiveSelf());
    EXPECT_FLOAT_EQ(ring->transform.localScale.x, 0.3f);
    hb.StepFor(0.05);
    EXPECT_GT(ring->transform.localScale.x, 0.3f);
    EXPECT_LT(ring->transform.localScale.x, 0.57f);
    hb.StepFor(0.2);
    EXPECT_FLOAT_EQ(ring->transform.localScale.x, 0.57f);
    EXPECT_FLOAT_EQ(ring->transform.localScale.z, 1.0f);
    ResetProcessState();
}

TEST(PlayFieldActors, FallIntoTheDeathVolumeEndsTheRunAtOnceOnlyWhileLive) {
    Field f;
    DeathTrigger* dt = Engine::FindObjectOfType<DeathTrigger>();
    ASSERT_NE(dt, nullptr);
    GameController* gc = GameController::controller;
    // P_DIE is the state after a bounce, when the delayed end is already on its way; touching the
    // volume then must not end the run early.
    gc->game = GameStatus::P_DIE;
    dt->OnTriggerEnter(f.BallCollider());
    EXPECT_EQ(gc->game, GameStatus::P_DIE) << "not LIVE: no stop";
    gc->game = GameStatus::LIVE;
    dt->OnTriggerEnter(f.BallCollider());
    EXPECT_EQ(gc->game, GameStatus::DIE);
}

} // namespace
} // namespace pj::test
