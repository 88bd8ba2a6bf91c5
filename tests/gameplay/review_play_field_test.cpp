// The ball's glow without a trail, entering endless mode, and the small play-field actors on the built scene: the
// pick-up diamond's burst, the caption's fly-away, the landing ring and a fall into the death
// volume.
#include <gtest/gtest.h>

#include "audio/superpowered_sdk.h"
#include "data/core_data.h"
#include "engine/log.h"
#include "engine/engine.h"
#include "engine/physics/collider.h"
#include "engine/render/mesh_renderer.h"
#include "engine/time.h"
#include "gameplay/ball_controller.h"
#include "gameplay/ball_physical_controller.h"
#include "gameplay/death_trigger.h"
#include "gameplay/diamond.h"
#include "gameplay/game_controller.h"
#include "gameplay/hit_shadow_anim.h"
#include "gameplay/line_break.h"
#include "gameplay/spawner.h"
#include "gameplay/ui_controller.h"
#include "tests/gameplay/game_fixture.h"

namespace pj::test {
namespace {

// These tests call gameplay methods directly, then step a headless engine to see what the timed
// effects leave behind. Most run on the full scene through Field, which waits on SceneUp until the
// four scene singletons exist; the glow and ring tests build just the objects they need between
// two ResetProcessState calls. Collisions are simulated by passing the ball's collider to
// OnTriggerEnter, so results do not depend on real contact.
bool SceneUp() { return GameController::controller && Spawner::Intance && BallController::instance && UIController::ui; }

struct Field : Game {
    Field() : Game("short", 1.0 / 60, true, true, "OPEN", false) {
        // EXPECT is used because gtest's ASSERT macros cannot return from a constructor. If the
        // scene never comes up, the failure is recorded but the test body still runs.
        EXPECT_TRUE(hb->StepUntil(SceneUp, 10));
        hb->StepFrames(2);
    }
    // Needs a live ball that has a Collider, since both pointers are dereferenced unchecked.
    Collider& BallCollider() { return *BallController::instance->GetComponent<Collider>(); }
};

TEST(BallGlow, ABallWithoutATrailStillGlowsInItsGradient) {
    ResetProcessState();
    HeadlessBackend hb;
    CoreData* core = GameObject::Create("CoreData")->AddComponent<CoreData>();
    const Color last(0.2f, 0.4f, 1.0f);
    // Set before the ball's components are added: the gradient is checked below without a frame
    // being stepped in between.
    core->ballGradient = {Gradient({{Color::white(), 0}, {last, 1}}, {{1, 0}, {1, 1}})};
    GameObject* ball = GameObject::Create("Ball");
    ball->AddComponent<MeshRenderer>(PrimitiveMesh::Sphere);
    BallController* bc = ball->AddComponent<BallController>();
    BallPhysicalController* ph = ball->AddComponent<BallPhysicalController>();
    ASSERT_EQ(ph->trailParticleSystem, nullptr);
    ASSERT_EQ(ph->trailGradient.colorKeys.size(), 2u) << "the selected ball's gradient is taken without a trail too";
    ph->UpTrailerEffect(0.5f);
    Color e = bc->mr->GetMaterial()->emissionColor;
    // The expected glow is the gradient's end colour times the 0.5 passed in: (0.2, 0.4, 1.0)
    // becomes (0.1, 0.2, 0.5). Sampling the gradient halfway would give (0.6, 0.7, 1.0) instead.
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
    // Values a fresh run would not hold, so that each reset or carry-over below is visible.
    ph->timeScale = 1.07f;
    ph->speedUpTime = 2;
    ph->trustTime = 3;
    const float before = SuperpoweredSDK::instance->GetPosition();
    ASSERT_GT(before, 0.3f);
    LogCapture cap;
    ph->SetEndlessMode();
    // The log shows the mode before it is raised, hence 0 here and 1 in the field.
    EXPECT_TRUE(cap.Contains("Pondjump Physics2.SetEndlessMode endlessMode:0"));
    EXPECT_EQ(ph->endlessMode, 1);
    EXPECT_EQ(ph->trustTime, 0.0f);
    EXPECT_EQ(ph->speedUpTime, 0.0f);
    EXPECT_FLOAT_EQ(ph->timeScaleRoot, 1.07f) << "the next lap ramps from the speed reached";
    // Compared before any further frame, because Time::time moves on with each step.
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
    // The burst hides the diamond's parent, so that object is watched; a diamond without a parent
    // stands in for itself.
    GameObject* parent = dObj->transform.Parent() ? dObj->transform.Parent()->gameObject() : dObj;
    GameController* gc = GameController::controller;
    int before = gc->diamond;
    d->OnTriggerEnter(f.BallCollider());
    d->OnTriggerEnter(f.BallCollider()); // within the burst: the mesh is hidden
    EXPECT_EQ(gc->diamond, before + 1);
    EXPECT_FALSE(d->mesh->IsEnabled());
    f.hb->StepFor(0.5);
    EXPECT_TRUE(parent->IsActiveSelf()) << "the burst lasts 0.6 s";
    // Brings the total to 0.7 s, past the burst's end; the mesh is shown again so the diamond can
    // be reused.
    f.hb->StepFor(0.2);
    EXPECT_TRUE(d->mesh->IsEnabled());
    EXPECT_FALSE(parent->IsActiveSelf());

    // Hidden during a burst (a new run is prepared), then placed again: whole, and it stays.
    parent->SetActive(true);
    d->OnTriggerEnter(f.BallCollider());
    f.hb->StepFor(0.2);
    parent->SetActive(false);
    parent->SetActive(true);
    EXPECT_TRUE(d->mesh->IsEnabled());
    // Only 0.4 s of the cut burst remained, so a timer that survived the hiding would have fired
    // by now.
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
    // A quarter second gives 5 units; the tolerance is two frames of travel, about 0.67.
    EXPECT_NEAR(flown, 20 * 0.25f, 20 * 2.0f / 60) << "20 units per second backwards";
    lb->StartHide(); // already flying: no restart
    f.hb->StepFor(0.2);
    // A restart from home would have covered only about 4 units in 0.2 s, less than the 5 already
    // flown.
    EXPECT_GT(home.z - lb->transform().localPosition.z, flown);
    f.hb->StepFor(0.15);
    EXPECT_FALSE(lb->gameObject()->IsActiveSelf());
    EXPECT_EQ(lb->transform().localPosition.z, home.z);
    lb->gameObject()->SetActive(true);
    EXPECT_FALSE(lb->isHiding) << "showing it again clears the flight";

    // A flight cut short by hiding the caption leaves it at its place for the next showing.
    lb->StartHide();
    f.hb->StepFor(0.2);
    // Proves the caption really left its place; otherwise the position check after hiding would
    // pass trivially.
    ASSERT_LT(lb->transform().localPosition.z, home.z);
    lb->gameObject()->SetActive(false);
    lb->gameObject()->SetActive(true);
    EXPECT_EQ(lb->transform().localPosition.z, home.z);
    EXPECT_FALSE(lb->isHiding);
}

TEST(PlayFieldActors, LandingRingWidensInATenthOfASecondThenStays) {
    ResetProcessState();
    HeadlessBackend hb;
    GameObject* ring = GameObject::Create("HitShadow");
    HitShadowAnim* a = ring->AddComponent<HitShadowAnim>();
    // Hidden first, so ActiveAnim has to show the ring itself.
    ring->SetActive(false);
    a->ActiveAnim();
    EXPECT_TRUE(ring->IsActiveSelf());
    EXPECT_FLOAT_EQ(ring->transform.localScale.x, 0.3f);
    hb.StepFor(0.05);
    EXPECT_GT(ring->transform.localScale.x, 0.3f);
    EXPECT_LT(ring->transform.localScale.x, 0.57f);
    // At 0.25 s in total the widening is long over, so the exact 0.57 shows the scale stops there
    // instead of growing on.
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
    // The same contact is made twice with only the status changed, so the status alone decides the
    // outcome. No frame is stepped, so the run must end inside the call.
    gc->game = GameStatus::P_DIE;
    dt->OnTriggerEnter(f.BallCollider());
    EXPECT_EQ(gc->game, GameStatus::P_DIE) << "not LIVE: no stop";
    gc->game = GameStatus::LIVE;
    dt->OnTriggerEnter(f.BallCollider());
    EXPECT_EQ(gc->game, GameStatus::DIE);
}

} // namespace
} // namespace pj::test
